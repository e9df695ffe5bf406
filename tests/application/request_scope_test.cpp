// What a request reaches, through the program in test mode on a catalogue
// of real-shaped records: the thesaurus a source code names, the control
// number the request gives, and the records the candidate search finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "marc/utf8_marc_record.h"
#include "run_test_support.h"

namespace quillmend::application {
namespace {

using ilsreader::testing::Engine;
using testing::CatalogueProgram;

using Lines = std::vector<std::string>;

// "$" for the delimiter, as the cases write fields.
std::string Marc(std::string text) {
  // The replacement takes in every "$", so a case cannot write a literal dollar sign in the text
  // of a field.
  for (char& c : text)
    if (c == '$') c = '\x1F';
  return text;
}

// The inverse of Marc, so that expected lines can be written and printed in readable form. A
// dollar sign already in the text would come out looking like a delimiter.
std::string Dollars(std::string text) {
  for (char& c : text)
    if (c == '\x1F') c = '$';
  return text;
}

// An e-book record as a vendor's load gives it: the vendor's 001 and 003,
// 005, 006, 007, a 40-octet 008, ISBN, OCLC number, an RDA 040, the 33X
// fields, `fields` ("TAG" and "II$a..."), and an 856.
std::string EbookRecord(std::int64_t id, const std::vector<std::pair<std::string, std::string>>& fields) {
  marc::Utf8MarcRecordClass record;
  record.NewRecord("a", "m");
  record.Leader("00000cam a2200000Ii 4500");
  // Tags compare as strings, so "001" to "009" sort before "010" and are added with their body
  // whole and no indicators. For other tags the first two characters of the body are the
  // indicators: "10$aWorking" gives "10" and the text "$aWorking". A body shorter than two
  // characters would make substr(2) throw.
  const auto add = [&](const std::string& tag, const std::string& body) {
    if (tag < "010") {
      record.FldAddGeneric(tag, "", body, 0);
    } else {
      record.FldAddGeneric(tag, body.substr(0, 2), Marc(body.substr(2)), 0);
    }
  };
  add("001", std::to_string(id));
  add("003", "CaPaEBR");
  add("005", "20180423120114.0");
  add("006", "m     o  d        ");
  add("007", "cr cn|||||||||");
  add("008", "180423s2018    nyu     o     000 0 eng d");
  // With a four-digit id the number comes to 13 digits, the length of an ISBN: 5001 gives
  // 9781450010001.
  add("020", "  $a97814" + std::to_string(id) + "0001$q(electronic bk.)");
  add("035", "  $a(OCoLC)10" + std::to_string(id) + "77");
  add("040", "  $aCaPaEBR$beng$erda$cCaPaEBR");
  add("245", "10$aWorking with data" + std::to_string(id) + " /$cJane Smith.");
  add("264", " 1$aNew York :$bExample Press,$c2018.");
  add("300", "  $a1 online resource (xii, 240 pages)");
  add("336", "  $atext$btxt$2rdacontent");
  add("337", "  $acomputer$bc$2rdamedia");
  add("338", "  $aonline resource$bcr$2rdacarrier");
  // The fields of the case go in between the fixed 338 and the 856, in the order given; a tag may
  // occur more than once.
  for (const auto& [tag, body] : fields) add(tag, body);
  add("856", "40$uhttps://ebookcentral.example.org/lib/detail.action?docID=" + std::to_string(id));
  return record.MarcRecordOut();
}

// The data fields of a record, each "TAG II TEXT" with "$" for the
// delimiter, of the tags listed.
Lines FieldsOf(const std::string& exchange, const std::set<std::string>& tags) {
  // Parses the exchange form anew and walks it field by field. The columns of a line are fixed and
  // other code here cuts by them: the tag at 0, the indicators at 4, the text from 7, as in "655
  // 7 $aMaps".
  marc::Utf8MarcRecordClass record;
  record.MarcRecordIn(exchange);
  Lines lines;
  if (record.FldMoveTop()) {
    while (record.FldMoveNext(true)) {
      std::string tag, indicators, text;
      record.FldLoadInfo(tag, indicators, text);
      // Fields of other tags are dropped. The rest keep the order in which the record gives them,
      // and a repeated field gives a repeated line.
      if (tags.count(tag) > 0) lines.push_back(tag + " " + indicators + " " + Dollars(text));
    }
  }
  return lines;
}

// The records of the last run's Changed.mrc, by their 001.
std::map<std::string, std::string> ChangedRecords(const CatalogueProgram& p) {
  std::map<std::string, std::string> out;
  const std::string all = p.Report("Changed.mrc");
  marc::Utf8MarcRecordClass record;
  // The file is one run of records with nothing between them. The first five characters of a MARC
  // leader are the record's length in octets, its terminator included, so a record that begins
  // "00912" puts the next one 912 octets further on. The loop ends when fewer than five octets are
  // left.
  for (std::size_t at = 0, length = 0; at + 5 <= all.size(); at += length) {
    length = std::stoul(all.substr(at, 5));
    record.MarcRecordIn(all.substr(at, length));
    // A record without a 001 is filed under the empty string, and of two records with the same 001
    // the later one stays.
    out[record.FldFindFirst("001") ? record.FldText() : ""] = all.substr(at, length);
  }
  return out;
}

// The records the run looked at, from its details.
std::set<std::string> LookedAt(const CatalogueProgram& p) {
  std::set<std::string> ids;
  // The pattern has to fit the whole line, so an id is taken from a record's own header line and
  // not from a number that stands elsewhere in the details. The set takes a record once however
  // often it is reported.
  const std::regex header("Vuzoder (\\d+) at: .*");
  for (const std::string& line : p.ReportLines("Details.txt")) {
    std::smatch m;
    if (std::regex_match(line, m, header)) ids.insert(m[1]);
  }
  return ids;
}

// Stores and indexes `records` and writes the settings of test mode.
void MakeCatalogue(CatalogueProgram& p, const std::map<std::int64_t, std::string>& records) {
  // The records have to be stored before Index is called, so that the indexes cover them. The
  // false given to WriteSettings is test mode; a test that goes on to production calls
  // WriteSettings(true) itself.
  for (const auto& [id, record] : records) p.Store(id, record);
  p.Index();
  p.WriteSettings(false);
}

// A run of `request` alone, with the reports of no earlier run and no
// request an earlier run left in the queue (test mode leaves the catalogue
// and the queue as they were); the exit status.
int RunAlone(CatalogueProgram& p, const CorrectionRequest& request) {
  // Without this a second run would work the request of the first again, and the readers of
  // Changed.mrc and Details.txt could find the reports of an earlier run. The folder and the name
  // are joined as they are, so both folder strings have to end in a separator.
  for (const std::string& folder : {p.queue, p.reports})
    for (const std::string& name : testing::FilesIn(folder)) std::filesystem::remove(folder + name);
  p.Queue(request);
  return p.Run();
}

// A request of `action` from `old_field` to `new_field` ("$" for the
// delimiter), both of `tag` and `indicators`, in UTF-8.
CorrectionRequest HeadingRequest(std::int16_t action, const std::string& tag, const std::string& old_field,
                                 const std::string& new_field, const std::string& indicators = "  ") {
  // SampleRequest fills the keys that are not set here. Old and new side share tag and indicators,
  // so a test that needs another value, such as a subject system code, sets it on the result. For
  // a deletion new_field is empty.
  CorrectionRequest r = testing::SampleRequest("", "");
  r.ActionType = action;
  r.OldTag = r.NewTag = tag;
  r.OldIndicators = r.NewIndicators = indicators;
  r.OldField = Marc(old_field);
  r.NewField = Marc(new_field);
  return r;
}

// --- The thesaurus a source code names ---

// Genre and topical headings of one term in several thesauri, as real
// catalogues hold them side by side.
std::map<std::int64_t, std::string> GenreRecords() {
  // The place of a row decides its record number, from 5001 for the first to 5012 for the last,
  // and the expected lines of the tests name these numbers. A new row belongs at the end, since
  // one in the middle would renumber those after it.
  const std::vector<std::vector<std::pair<std::string, std::string>>> fields = {
      {{"655", " 7$aElectronic books.$2local"}},
      {{"655", " 7$aElectronic books.$2local"}},
      {{"655", " 7$aElectronic books.$2local."}},
      {{"655", " 7$aElectronic books.$2local"}, {"655", " 0$aElectronic books."}},
      {{"655", " 0$aElectronic books."}},
      {{"655", " 4$aElectronic books."}},
      {{"655", " 7$aElectronic books.$2fast$0(OCoLC)fst01910196"}},
      {{"650", " 0$aElectronic books."}, {"655", " 7$aElectronic books.$2lcgft"}},
      {{"655", " 7$aFeature films.$2lcgft"}},
      {{"655", " 0$aFeature films."}},
      {{"655", " 7$aFeature films.$2lcgft"}, {"655", " 7$aFeature films.$2local"}},
      {{"655", " 7$aElectronic books.$2local$0http://vocab.library.example.edu/genre/117"}},
  };
  std::map<std::int64_t, std::string> records;
  std::int64_t id = 5000;
  for (const auto& f : fields) {
    ++id;
    records[id] = EbookRecord(id, f);
  }
  return records;
}

// The 650 and 655 lines a run took out of each record and put in, "ID LINE".
struct Difference {
  // As sets, the lines do not show how often one of them occurs in a record.
  std::set<std::string> removed, added;
};

// Walks the records of `after`, so a record the run did not write adds nothing to either set.
// Lines are matched by their content and not by position: a field that moved within its record is
// no difference, and a changed field shows twice, its old line in `removed` and its new line in
// `added`. An id that `before` does not hold makes at() throw.
Difference SubjectDifference(const std::map<std::int64_t, std::string>& before,
                             const std::map<std::string, std::string>& after) {
  Difference d;
  for (const auto& [number, record] : after) {
    const Lines old_lines = FieldsOf(before.at(std::stoll(number)), {"650", "655"});
    const Lines new_lines = FieldsOf(record, {"650", "655"});
    for (const std::string& line : old_lines)
      if (std::find(new_lines.begin(), new_lines.end(), line) == new_lines.end()) d.removed.insert(number + " " + line);
    for (const std::string& line : new_lines)
      if (std::find(old_lines.begin(), old_lines.end(), line) == old_lines.end()) d.added.insert(number + " " + line);
  }
  return d;
}

TEST(NamedSources, ARequestChangesOnlyTheHeadingsOfTheThesaurusItNamesInEveryMode) {
  // The 655s with $2local, including 5003, whose $2 ends in a full stop, and 5012, where a $0
  // follows the $2. The local heading of 5011 is missing here because its term is another one.
  const std::set<std::string> local = {"5001 655  7 $aElectronic books.$2local", "5002 655  7 $aElectronic books.$2local",
                                        "5003 655  7 $aElectronic books.$2local.",
                                        "5004 655  7 $aElectronic books.$2local",
                                        "5012 655  7 $aElectronic books.$2local$0http://vocab.library.example.edu/genre/117"};
  // The headings with second indicator 0 for this term. The 655 of 5006 has second indicator 4 and
  // is not among them, and neither is the 655 of 5008, which names lcgft.
  const std::set<std::string> lcsh = {"5004 655  0 $aElectronic books.", "5005 655  0 $aElectronic books.",
                                       "5008 650  0 $aElectronic books."};
  struct Row {
    const char* old_tag;
    const char* code;
    bool subjects_only, form_genre_as_topical;
    std::set<std::string> removed;
    std::string refused = "";  // a fragment of the NotWorked line
  };
  const std::string unknown = "is no subject system code: one of a, b, c, d, k, n, r, s, v, * (any), or z followed by "
                              "a source code (zlcgft)";
  // With "zlocal" the tag 155 reaches the 655s whatever the two flags are. The tag 150 reaches
  // them just when form_genre_as_topical is set; otherwise nothing goes, as no 650 here is local.
  // With "a" the tag 150 also takes the 650 of 5008, which 155 leaves alone. The last two rows are
  // refused and must leave the records as they were.
  const Row rows[] = {
      {"155", "zlocal", false, false, local},
      {"155", "zlocal", true, false, local},
      {"155", "zlocal", false, true, local},
      {"155", "zlocal", true, true, local},
      {"150", "zlocal", false, true, local},
      {"150", "zlocal", true, true, local},
      {"150", "zlocal", false, false, {}},
      {"150", "zlocal", true, false, {}},
      {"150", "a", true, true, lcsh},
      {"155", "a", true, true, {"5004 655  0 $aElectronic books.", "5005 655  0 $aElectronic books."}},
      {"150", "local", false, true, {}, "[Codes] OldAuthoritySubjectSystemCode \"local\" " + unknown},
      {"150", "q", true, true, {}, "[Codes] OldAuthoritySubjectSystemCode \"q\" " + unknown},
  };
  // One catalogue serves all the rows and the runs after them, because test mode does not write
  // the corrected records back.
  CatalogueProgram p(Engine::kSqlite);
  if (!p.Available()) GTEST_SKIP() << "SQLite is not available";
  const std::map<std::int64_t, std::string> records = GenreRecords();
  MakeCatalogue(p, records);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.old_tag) + " " + row.code + (row.subjects_only ? " SubjectsOnly" : "") +
                 (row.form_genre_as_topical ? " TreatFormGenreAsTopical" : ""));
    // A deletion, with no new heading. The pattern has no final full stop, yet it has to match
    // "Electronic books." in the records.
    CorrectionRequest r = HeadingRequest(2, row.old_tag, "$aElectronic books", "");
    r.OldAuthoritySubjectSystemCode = row.code;
    r.SubjectsOnly = row.subjects_only;
    r.TreatFormGenreAsTopical = row.form_genre_as_topical;
    // A refused request also ends with status 0: the refusal shows in the NotWorked lines and not
    // in the exit status.
    ASSERT_EQ(RunAlone(p, r), 0) << ::testing::PrintToString(p.ui.boxes);
    const Difference d = SubjectDifference(records, ChangedRecords(p));
    EXPECT_EQ(d.removed, row.removed);
    EXPECT_TRUE(d.added.empty()) << ::testing::PrintToString(d.added);
    if (!row.refused.empty()) {
      // This has to be an ASSERT, since the next line reads element 0.
      ASSERT_EQ(p.NotWorkedLines().size(), 1u) << ::testing::PrintToString(p.NotWorkedLines());
      EXPECT_NE(p.NotWorkedLines()[0].find(row.refused), std::string::npos) << p.NotWorkedLines()[0];
    }
  }
  // A change keeps to the named thesaurus too, with SubjectsOnly or without.
  for (const bool subjects_only : {true, false}) {
    SCOPED_TRACE(subjects_only ? "a change, SubjectsOnly" : "a change");
    // Three records hold this term. 5010 has it with second indicator 0, and 5011 has it under
    // both lcgft and local, so the run may change one of the two 655s in 5011 and nothing in 5010.
    CorrectionRequest r = HeadingRequest(0, "155", "$aFeature films", "$aFiction films");
    r.OldAuthoritySubjectSystemCode = "zlcgft";
    r.SubjectsOnly = subjects_only;
    ASSERT_EQ(RunAlone(p, r), 0) << ::testing::PrintToString(p.ui.boxes);
    const Difference d = SubjectDifference(records, ChangedRecords(p));
    EXPECT_EQ(d.removed, (std::set<std::string>{"5009 655  7 $aFeature films.$2lcgft",
                                                "5011 655  7 $aFeature films.$2lcgft"}));
    // The new lines keep the full stop and the $2 of the old ones; the heading text alone differs.
    EXPECT_EQ(d.added, (std::set<std::string>{"5009 655  7 $aFiction films.$2lcgft",
                                              "5011 655  7 $aFiction films.$2lcgft"}));
  }
  // A move to another thesaurus takes every local heading, whatever
  // follows its $2.
  CorrectionRequest r = HeadingRequest(0, "155", "$aElectronic books", "$aElectronic books");
  // Old and new heading are the same text, so what changes is the $2. The "local." of 5003 becomes
  // a plain "lcgft", and the $0 of 5012 stays behind the new $2. The 655 of 5004 with second
  // indicator 0 is not touched.
  r.OldAuthoritySubjectSystemCode = "zlocal";
  r.NewAuthoritySubjectSystemCode = "zlcgft";
  r.ChangeSubjCode = true;
  ASSERT_EQ(RunAlone(p, r), 0) << ::testing::PrintToString(p.ui.boxes);
  const Difference d = SubjectDifference(records, ChangedRecords(p));
  EXPECT_EQ(d.removed, local);
  EXPECT_EQ(d.added, (std::set<std::string>{
                         "5001 655  7 $aElectronic books.$2lcgft", "5002 655  7 $aElectronic books.$2lcgft",
                         "5003 655  7 $aElectronic books.$2lcgft", "5004 655  7 $aElectronic books.$2lcgft",
                         "5012 655  7 $aElectronic books.$2lcgft$0http://vocab.library.example.edu/genre/117"}));
}

// --- The thesaurus of every request ---

// A book on Québec as a Canadian library holds it (LCSH beside the French
// RVM, MeSH, uncontrolled and FAST headings), an e-book with genre terms of
// four thesauri, and a book by a man with identifiers in his name fields.
std::map<std::int64_t, std::string> ThesaurusRecords() {
  // The literal is split because a hex escape takes in as many hex digits as follow it: "b", "e"
  // and "c" are hex digits and would become part of \xA9. The "r" after \xA8 in the next string is
  // none, so that one needs no split.
  const std::string quebec = "Qu\xC3\xA9" "bec (Province)";
  const std::string ministry = ".$bMinist\xC3\xA8re de la culture et des communications";
  const std::string kulka = "$0http://id.loc.gov/authorities/names/n87933518$1http://www.wikidata.org/entity/Q99999902";
  return {
      {7001, EbookRecord(7001, {{"043", "  $an-cn-qu"},
                                {"110", "1 $a" + quebec + ministry + ",$eauteur."},
                                {"610", "10$a" + quebec + ministry + "$xHistory."},
                                {"610", "16$a" + quebec + ministry + "$xHistoire."},
                                {"610", "26$a\xC3\x89glise catholique$z" + quebec + "$xHistoire."},
                                {"650", " 0$aCultural property$z" + quebec + "$xHistory."},
                                {"650", " 6$aBiens culturels$z" + quebec + "$xHistoire."},
                                {"651", " 0$a" + quebec + "$xCivilization."},
                                {"651", " 6$a" + quebec + "$xCivilisation."},
                                {"651", " 2$a" + quebec},
                                {"651", " 4$a" + quebec + "$xPolitique culturelle."},
                                {"651", " 7$a" + quebec + "$2fast$0(OCoLC)fst01204476"}})},
      {7002, EbookRecord(7002, {{"100", "1 $aJemisin, N. K.,$eauthor."},
                                {"650", " 0$aFantasy fiction."},
                                {"655", " 0$aFantasy fiction."},
                                {"655", " 7$aFantasy fiction.$2lcsh"},
                                {"655", " 4$aFantasy fiction."},
                                {"655", " 7$aFantasy fiction.$2lcgft"}})},
      {7003, EbookRecord(7003, {{"100", "1 $aKulka, Otto Dov,$eauthor." + kulka},
                                {"600", "10$aKulka, Otto Dov." + kulka},
                                {"600", "17$aKulka, Otto Dov.$2fast$0(OCoLC)fst01832544"}})},
  };
}

// The data fields of each record that a run changed or deleted, as "ID TAG
// II"; and each changed record's fields of `shown`, as "ID TAG II TEXT".
struct Touched {
  // Two fields of one record with the same tag and indicators share one entry. "7002 655  7"
  // therefore says that at least one of the two such 655s was touched, not which.
  std::set<std::string> fields;
  std::set<std::string> shown;
};

Touched TouchedFields(const std::map<std::int64_t, std::string>& before,
                      const std::map<std::int64_t, std::string>& after, const std::set<std::string>& shown) {
  // The tags "010" to "999", padded to three digits. Control fields stay out of the comparison, so
  // a difference in one of them does not count as a touched field.
  std::set<std::string> data_tags;
  for (int tag = 10; tag < 1000; ++tag) data_tags.insert(std::string(tag < 100 ? "0" : "") + std::to_string(tag));
  Touched t;
  for (const auto& [id, record] : after) {
    const Lines old_lines = FieldsOf(before.at(id), data_tags);
    const Lines new_lines = FieldsOf(record, data_tags);
    // The first six characters are the tag, a blank and the indicators, as in "650  0". An old
    // line that is missing from the new record counts as touched, whether its field was changed or
    // deleted.
    for (const std::string& line : old_lines)
      if (std::find(new_lines.begin(), new_lines.end(), line) == new_lines.end())
        t.fields.insert(std::to_string(id) + " " + line.substr(0, 6));
    // After a production run `after` holds all records of the catalogue, the unchanged ones too.
    // Without this line their `shown` fields would be listed as well, and the two modes could not
    // be held to the same expectation.
    if (old_lines == new_lines) continue;
    for (const std::string& line : FieldsOf(record, shown)) t.shown.insert(std::to_string(id) + " " + line);
  }
  return t;
}

// The parameter is the database engine, so the same rows run on each engine of the instantiation
// below.
class Thesauri : public ::testing::TestWithParam<Engine> {};

// Each row on a catalogue of its own, in test mode (the records of
// Changed.mrc) and then in production (the records the catalogue holds).
TEST_P(Thesauri, EveryFormOfARequestChangesOnlyTheSubjectHeadingsOfItsThesaurus) {
  const std::string kulka_id = "$0http://id.loc.gov/authorities/names/n87933518";
  const std::string kulka_rwo = "$1http://www.wikidata.org/entity/Q99999902";
  struct Row {
    const char* what;
    CorrectionRequest request;
    std::set<std::string> touched;
    std::set<std::string> shown = {};  // the 600s of a changed 7003
  };
  // The pair asks for two things at once: the heading in $a of name and geographic fields, and the
  // same place as $z under a topical heading. The rows "151 alone" and "181" each ask for one of
  // them.
  CorrectionRequest pair = HeadingRequest(0, "151", "$aQu\xC3\xA9" "bec (Province)", "$aQuebec (Province)");
  pair.OldGeographicSubdivision = Marc("$zQu\xC3\xA9" "bec (Province)");
  pair.NewGeographicSubdivision = Marc("$zQuebec (Province)");
  CorrectionRequest kulka = HeadingRequest(0, "100", "$aKulka, Otto Dov", "$aKulka, Otto Dov,$d1933-2021", "1 ");
  CorrectionRequest same_number = kulka;
  // The bare number is the last part of the URI in the $0 of the fields. It has to count as the
  // same identifier, so that the $0 stays a URI and the $1 beside it stays too.
  same_number.HeadingControlNumber = "n87933518";
  CorrectionRequest same_uri = kulka;
  same_uri.HeadingControlNumber = "http://id.loc.gov/authorities/names/n87933518";
  CorrectionRequest other_number = kulka;
  // A different number takes the place of the old $0, and the $1, which belonged to the old
  // identifier, goes with it.
  other_number.HeadingControlNumber = "n2001012345";
  const std::set<std::string> kulka_fields = {"7003 100 1 ", "7003 600 10"};
  const std::string fast = "7003 600 17 $aKulka, Otto Dov.$2fast$0(OCoLC)fst01832544";
  // In 7001 the headings with second indicator 2, 4, 6 or 7 are missing from each set, although
  // they hold the same place name. The 110 is there because it is no subject field. "151 alone"
  // leaves the $z of the 650 as it is, and "181" changes nothing but that. The 600 with $2fast
  // appears unchanged in `shown`, beside the changed one.
  const Row rows[] = {
      {"151 with a geographic pair", pair, {"7001 110 1 ", "7001 610 10", "7001 650  0", "7001 651  0"}},
      {"151 alone",
       HeadingRequest(0, "151", "$aQu\xC3\xA9" "bec (Province)", "$aQuebec (Province)"),
       {"7001 110 1 ", "7001 610 10", "7001 651  0"}},
      {"181", HeadingRequest(0, "181", "$zQu\xC3\xA9" "bec (Province)", "$zQuebec (Province)"), {"7001 650  0"}},
      {"155 deleted", HeadingRequest(2, "155", "$aFantasy fiction", ""), {"7002 655  0", "7002 655  7"}},
      {"100 with the identifier its fields hold", same_number, kulka_fields,
       {"7003 600 10 $aKulka, Otto Dov,$d1933-2021." + kulka_id + kulka_rwo, fast}},
      {"100 with that identifier's URI", same_uri, kulka_fields,
       {"7003 600 10 $aKulka, Otto Dov,$d1933-2021." + kulka_id + kulka_rwo, fast}},
      {"100 with another number", other_number, kulka_fields,
       {"7003 600 10 $aKulka, Otto Dov,$d1933-2021.$0n2001012345", fast}},
  };
  const std::map<std::int64_t, std::string> records = ThesaurusRecords();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new catalogue for each row, because the production run below writes its changes into it.
    CatalogueProgram p(GetParam());
    // The skip leaves the whole test, so the remaining rows are not tried on an engine that is not
    // there.
    if (!p.Available()) GTEST_SKIP() << ilsreader::testing::EngineName(GetParam()) << " is not available";
    MakeCatalogue(p, records);
    ASSERT_EQ(RunAlone(p, row.request), 0) << ::testing::PrintToString(p.ui.boxes);
    std::map<std::int64_t, std::string> changed;
    // The keys become numbers here, so that both modes can go through TouchedFields.
    for (const auto& [number, record] : ChangedRecords(p)) changed[std::stoll(number)] = record;
    Touched t = TouchedFields(records, changed, {"600"});
    EXPECT_EQ(t.fields, row.touched);
    EXPECT_EQ(t.shown, row.shown);

    // The order matters: the test-mode run comes first and leaves the catalogue as stored, so the
    // production run begins from the same records. RunAlone removes the request and the reports of
    // the first run.
    p.WriteSettings(true);
    ASSERT_EQ(RunAlone(p, row.request), 0) << ::testing::PrintToString(p.ui.boxes);
    std::map<std::int64_t, std::string> stored;
    // This reads back each record and not just the changed ones, which would also reveal a change
    // to a record the request should not reach.
    for (const auto& [id, record] : records) stored[id] = p.ReadRecord(id);
    t = TouchedFields(records, stored, {"600"});
    EXPECT_EQ(t.fields, row.touched);
    EXPECT_EQ(t.shown, row.shown);
  }
}

// The engine's name becomes part of the test name, so a failure or a skip shows which engine it
// belongs to.
INSTANTIATE_TEST_SUITE_P(Engines, Thesauri, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) { return ilsreader::testing::EngineName(info.param); });

// --- The control number the request gives ---

TEST(ControlNumbers, AChangedHeadingTakesTheRequestsNumberInPlaceOfTheOldOnesOfItsVocabulary) {
  CatalogueProgram p(Engine::kSqlite);
  if (!p.Available()) GTEST_SKIP() << "SQLite is not available";
  const std::string old_uri = "http://id.loc.gov/authorities/names/no2007088509";
  const std::string new_uri = "http://id.loc.gov/authorities/names/n2002032432";
  struct Case {
    const char* what;
    Lines before, after;  // the 710s and 880s
  };
  // The old identifiers give way to one new $0, in the place of the first: "$0(DLC)..." and the
  // URI of the same number, with the $1 after them, leave a single $0. It follows a relator term
  // and precedes a $0 of another vocabulary. The 880 keeps its text in the other script and takes
  // the new $0 only.
  const Case cases[] = {
      {"a $0 of the old heading",
       {"710 2  $aebrary, Inc.$0" + old_uri},
       {"710 2  $aProQuest (Firm)$0" + new_uri}},
      {"a relator term before it",
       {"710 2  $aebrary, Inc.,$edistributor.$0" + old_uri},
       {"710 2  $aProQuest (Firm),$edistributor.$0" + new_uri}},
      {"the old heading's number in two forms, and its real-world object",
       {"710 2  $aebrary, Inc.$0(DLC)no2007088509$0" + old_uri + "$1http://id.loc.gov/rwo/agents/no2007088509"},
       {"710 2  $aProQuest (Firm)$0" + new_uri}},
      {"a number of another vocabulary stays",
       {"710 2  $aebrary, Inc.$0" + old_uri + "$0(OCoLC)fst00527367"},
       {"710 2  $aProQuest (Firm)$0" + new_uri + "$0(OCoLC)fst00527367"}},
      {"no $0 yet",
       {"710 2  $aebrary, Inc."},
       {"710 2  $aProQuest (Firm)$0" + new_uri}},
      {"an 880 partner follows",
       {"710 2  $6880-01$aebrary, Inc.$0" + old_uri, "880 2  $6710-01/(3/r$a\xD8\xA5\xD9\x8A\xD8\xA8\xD8\xB1\xD9\x8A$0" + old_uri},
       {"710 2  $6880-01$aProQuest (Firm)$0" + new_uri,
        "880 2  $6710-01/(3/r$a\xD8\xA5\xD9\x8A\xD8\xA8\xD8\xB1\xD9\x8A$0" + new_uri}},
  };
  std::map<std::int64_t, std::string> records;
  std::int64_t id = 3100;
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> fields = {{"100", "1 $aSmith, Jane,$eauthor."}};
    // Cuts a line in the form FieldsOf returns back into a tag and a body: "710 2  $aX" gives
    // "710" and "2 $aX", leaving out the blanks at 3 and 6.
    for (const std::string& line : c.before) fields.emplace_back(line.substr(0, 3), line.substr(4, 2) + line.substr(7));
    ++id;
    records[id] = EbookRecord(id, fields);
  }
  // A heading tag of 110 reaches the 710s of the records; the 100 of each record is there as a
  // field it does not concern.
  CorrectionRequest request = HeadingRequest(0, "110", "$aebrary, Inc.", "$aProQuest (Firm)", "2 ");
  request.HeadingControlNumber = new_uri;
  MakeCatalogue(p, records);
  ASSERT_EQ(RunAlone(p, request), 0) << ::testing::PrintToString(p.ui.boxes);
  const std::map<std::string, std::string> changed = ChangedRecords(p);
  // The counter starts over so that the cases meet the numbers they were stored under, 3101 for
  // the first.
  id = 3100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = changed.find(std::to_string(++id));
    // Each case expects a change, so a record that is missing from Changed.mrc ends the test
    // before it is read.
    ASSERT_NE(found, changed.end());
    EXPECT_EQ(FieldsOf(found->second, {"710", "880"}), c.after);
  }
}

// --- The records the candidate search finds ---

TEST(CandidateSearches, EachFindsEveryRecordTheEngineChanges) {
  struct Case {
    const char* what;
    CorrectionRequest request;
    std::vector<std::vector<std::pair<std::string, std::string>>> records;
  };
  // Tag 151 with a pattern that begins with $z. The records hold the place both as $z under a
  // topical heading and as the $a of a 651.
  const CorrectionRequest soviet = HeadingRequest(0, "151", "$zSoviet Union", "$zFormer Soviet republics");
  // The records of this case have no, one or two $z between the heading and "$xBiography", so a
  // search that expects the two side by side would miss some of them.
  const CorrectionRequest jazz =
      HeadingRequest(0, "150", "$aJazz musicians$*Az0+$*x=Biography", "$aJazz musicians$*Az0+$vBiography");
  CorrectionRequest local = HeadingRequest(0, "150", "$vJuvenile fiction", "$vJuvenile literature");
  local.OldAuthoritySubjectSystemCode = "zlocal";
  // No case says which of its records should change. That is worked out below by putting each
  // record through the engine on its own, without a search.
  const Case cases[] = {
      {"a subdivision of the thesaurus a source code names",
       local,
       {{{"650", " 7$aDogs$vJuvenile fiction.$2local"}},
        {{"650", " 7$aCats$vJuvenile fiction.$2local"}, {"650", " 0$aCats$vJuvenile fiction."}},
        {{"650", " 7$aHorses$vJuvenile fiction.$2local"}},
        {{"650", " 0$aDogs$vJuvenile fiction."}}}},
      {"a subdivision alone, as a heading would be changed",
       soviet,
       {{{"650", " 0$aAgriculture$zSoviet Union."}},
        {{"650", " 0$aWomen$zSoviet Union$xSocial conditions."}},
        {{"650", " 0$aPolitical purges$zSoviet Union$xHistory."},
         {"651", " 0$aSoviet Union$xPolitics and government$y1936-1953."}},
        {{"651", " 0$aSoviet Union$xHistory$y1925-1953."}},
        {{"650", " 0$aArt, Russian$y20th century."}},
        {{"650", " 7$aAgriculture.$2fast$0(OCoLC)fst00801355"}, {"651", " 7$aSoviet Union.$2fast"}}}},
      {"an equality after another piece of the pattern",
       jazz,
       {{{"650", " 0$aJazz musicians$xBiography."}},
        {{"650", " 0$aJazz musicians$zUnited States$xBiography."}},
        {{"650", " 0$aJazz musicians$zLouisiana$zNew Orleans$xBiography."}},
        {{"650", " 0$aJazz musicians$xInterviews."}},
        {{"650", " 0$aJazz musicians$zFrance$xBiography."}, {"600", "10$aBechet, Sidney,$d1897-1959."}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CatalogueProgram p(Engine::kSqlite);
    if (!p.Available()) GTEST_SKIP() << "SQLite is not available";
    std::map<std::int64_t, std::string> records;
    std::set<std::string> changes;
    std::int64_t id = 4000;
    for (const auto& fields : c.records) {
      ++id;
      records[id] = EbookRecord(id, fields);
      // The corrected record is compared octet for octet with the one built, before anything is
      // stored, so this result does not depend on the indexes or the candidate search.
      if (p.Corrected(c.request, records[id]) != records[id]) changes.insert(std::to_string(id));
    }
    // Guards against an empty comparison: if the pattern changed nothing, the checks below would
    // hold without showing anything.
    ASSERT_GE(changes.size(), 3u);
    MakeCatalogue(p, records);
    ASSERT_EQ(RunAlone(p, c.request), 0) << ::testing::PrintToString(p.ui.boxes);
    const std::set<std::string> looked_at = LookedAt(p);
    // The search may find more records than the engine changes, but must not miss one.
    // std::includes needs both ranges in the same order, which two sets of strings give.
    EXPECT_TRUE(std::includes(looked_at.begin(), looked_at.end(), changes.begin(), changes.end()))
        << ::testing::PrintToString(looked_at) << " of " << ::testing::PrintToString(changes);
    std::set<std::string> changed;
    for (const auto& [number, record] : ChangedRecords(p)) changed.insert(number);
    // Here the sets must be equal: a candidate that the engine leaves alone must not turn up in
    // Changed.mrc.
    EXPECT_EQ(changed, changes);
  }
}

}  // namespace
}  // namespace quillmend::application
