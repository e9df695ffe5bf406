/*
 * Fills the search index tables of a catalogue from its MARC records. The constructor first loads
 * the headings and subdivisions already in the database, so that ids go on from there and known
 * texts are reused. IndexRecord then splits a record into a shared field list, and the method for
 * its kind turns those fields into normalized and display forms and inserts the rows. Two maps,
 * from a text's key to its id, keep a heading or subdivision from being inserted twice. Finish
 * computes the heading counts, so it belongs after the last record.
 */
#include "catalogue_loader/catalogue_index.h"

#include <sql.h>

#include <algorithm>
#include <array>

#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::tools {
namespace {

// Limits for the two kinds of text the index stores. The normalized form is also part of the map
// key, so texts that differ only beyond this limit share one heading.
constexpr size_t kNormalLimit = 300;
constexpr size_t kDisplayLimit = 1000;
constexpr char kDelimiter = '\x1f';

// `codes` is a set of subfield codes, one character each, not a string to be matched as a whole:
// "ayz" covers subfields a, y and z.
struct NumberCodes {
  std::string_view tag;
  std::string_view codes;
};

// Bibliographic standard numbers: the subfields each tag's index covers.
constexpr std::array<NumberCodes, 7> kBibNumbers = {{
    {"010", "az"}, {"019", "a"}, {"020", "az"}, {"022", "ayz"}, {"024", "az"}, {"028", "a"}, {"035", "az9"},
}};

// These lists are searched by TagIn, which needs three-character tags with exactly one blank
// between them. A tag may stand in several lists: 130 is both a title code and a name heading, and
// gets a row for each.
constexpr std::string_view kHeadingCodeTags =
    "100 110 111 400 410 411 600 610 611 630 651 654 655 700 710 711 800 810 811";
constexpr std::string_view kTitleCodeTags =
    "130 210 211 212 214 222 240 245 246 247 440 730 740 760 762 767 772 773 780 785 830";
constexpr std::string_view kNameHeadingTags = "100 110 111 130 700 710 711 730 800 810 811 830";
constexpr std::string_view kSubjectHeadingTags = "600 610 611 630 648 650 651 654 655 656 657 662";

struct CallNumberCode {
  std::string_view tag, index_code, type;
};
constexpr std::array<CallNumberCode, 4> kCallNumbers = {{
    {"050", "0500", "0"}, {"082", "0820", "1"}, {"060", "0600", "2"}, {"070", "0700", "3"},
}};

// Steps four characters at a time, so a tag is compared only with whole entries: in "100 110",
// offsets 0 and 4 are tried. A tag that is not three characters long never matches.
bool TagIn(std::string_view list, std::string_view tag) {
  for (size_t at = 0; at + 3 <= list.size(); at += 4) {
    if (list.substr(at, 3) == tag) return true;
  }
  return false;
}

// A bibliographic subject field's second indicator as a subject system.
char SubjectSystem(char indicator) {
  constexpr std::string_view kSystems = "abcdnkvz";
  // The digit is the position in the string: '0' gives 'a', '2' gives 'c' and '7' gives 'z'. A
  // blank or any other character falls through to 'z' as well.
  if (indicator >= '0' && indicator <= '7') return kSystems[static_cast<size_t>(indicator - '0')];
  return 'z';
}

// The subfields of a field's text; text before the first delimiter is
// passed over.
std::vector<std::pair<char, std::string_view>> SubfieldsOf(std::string_view text) {
  // The pieces are views into `text`, so the string behind it must outlive the result. Subfields
  // keep their order and may repeat.
  std::vector<std::pair<char, std::string_view>> out;
  size_t pos = text.find(kDelimiter);
  while (pos != std::string_view::npos) {
    const size_t next = text.find(kDelimiter, pos + 1);
    const size_t end = next == std::string_view::npos ? text.size() : next;
    // A delimiter without a code holds no subfield.
    if (end >= pos + 2) out.emplace_back(text[pos + 1], text.substr(pos + 2, end - pos - 2));
    pos = next;
  }
  return out;
}

std::string Cut(std::string_view text, size_t limit) { return std::string(ilsreader::CutAtCharacter(text, limit)); }

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Two codes of one character each and a delimiter stand before the text, so different combinations
// cannot give the same key. A subject heading of system 'a' starts with "Sa", a name heading with
// "Nn".
std::string Key(char a, char b, const std::string& normal) { return std::string{a, b, kDelimiter} + normal; }

}  // namespace

CatalogueIndexer::CatalogueIndexer(CatalogueLoader& loader, ilsreader::QuorleDllClass6& db)
    : loader_(loader),
      db_(db),
      reader_(std::make_unique<marc::Utf8MarcRecordClass>(context_)),
      forms_(std::make_unique<marc::Utf8MarcRecordClass>(context_)) {
  // The index holds the texts as stored.
  reader_->DisableUtf8Decomposition(true);
  forms_->NormalizationScheme("V");
  // A catalogue indexed before keeps its rows; new ones continue them.
  db_.SQLString("SELECT HEADING_ID, INDEX_TYPE, HEADING_TYPE, NORMAL_HEADING FROM HEADING");
  db_.ExecuteSQL(0);
  // An empty first column marks the end of the rows.
  for (db_.GetNextRow(-1); !db_.CurrentRow(1).empty(); db_.GetNextRow(-1)) {
    const std::int64_t heading = ilsreader::RecordId(db_.CurrentRow(1)).value_or(0);
    // The added blank gives an empty column a first character to use as its code.
    const std::string type = db_.CurrentRow(2) + " ", system = db_.CurrentRow(3) + " ";
    headings_[Key(type[0], system[0], db_.CurrentRow(4))] = heading;
    // One above the highest id seen: after rows 5 and 9 the next heading gets 10.
    next_heading_ = std::max(next_heading_, heading + 1);
  }
  db_.SQLString("SELECT SUBDIV_ID, SUBDIV_TYPE, HEADING_TYPE, NORMAL_SUBDIV, AUTHORIZED FROM SUBDIVISION");
  db_.ExecuteSQL(-1);
  for (db_.GetNextRow(-1); !db_.CurrentRow(1).empty(); db_.GetNextRow(-1)) {
    const std::int64_t subdivision = ilsreader::RecordId(db_.CurrentRow(1)).value_or(0);
    const std::string code = db_.CurrentRow(2) + " ", system = db_.CurrentRow(3) + " ";
    subdivisions_[Key(code[0], system[0], db_.CurrentRow(4))] = {subdivision, db_.CurrentRow(5) == "Y"};
    next_subdivision_ = std::max(next_subdivision_, subdivision + 1);
  }
}

CatalogueIndexer::~CatalogueIndexer() = default;

// Nothing is written to the index when the record cannot be read. The fields are copied out first
// because the kinds go over them several times, and authority records need facts from later fields
// before the first heading is stored.
bool CatalogueIndexer::IndexRecord(RecordKind kind, std::int64_t id, std::string_view record, std::string& error) {
  reader_->MarcRecordIn(record);
  if (reader_->MarcRecordIn().empty()) {
    error = "record " + std::to_string(id) + " cannot be read for the index: " + reader_->IsMarcErrorText();
    return false;
  }
  fields_.clear();
  for (bool more = reader_->FldMoveTop() && reader_->FldMoveNext(); more; more = reader_->FldMoveNext()) {
    Field f;
    reader_->FldLoadInfo(f.tag, f.indicators, f.text);
    // Padded so that the methods below can read both indicators without a length check; a control
    // field gets two blanks.
    if (f.indicators.size() < 2) f.indicators.resize(2, ' ');
    fields_.push_back(std::move(f));
  }
  switch (kind) {
    case RecordKind::kBibliographic:
      IndexBibliographic(id);
      break;
    case RecordKind::kAuthority:
      IndexAuthority(id);
      break;
    case RecordKind::kHoldings:
      IndexHoldings(id);
      break;
  }
  return true;
}

// Takes the part of the field that the normalization reported as contributing to the heading, so
// display and normalized form cover the same subfields. Delimiters and codes go, and the trimmed
// texts are joined by one blank: "France " and "Paris" give "France Paris". Empty subfields are
// passed over so that no double blank appears.
std::string CatalogueIndexer::DisplayForm(const std::string& contributing) const {
  std::string display;
  for (const auto& [code, text] : SubfieldsOf(contributing)) {
    const std::string_view t = common::Trim(text);
    if (t.empty()) continue;
    if (!display.empty()) display += ' ';
    display += t;
  }
  return Cut(display, kDisplayLimit);
}

std::string CatalogueIndexer::SubdivisionForm(std::string_view text) const {
  std::string raw;
  // The same tag and indicators are passed whatever field the subdivision comes from, so its
  // origin plays no part in the form. What the call returns in `raw` is not used.
  return Cut(forms_->NormalizeWholeField("V", "A", "100", "10", text, raw), kNormalLimit);
}

// Returns the id of a known heading or inserts a new one with counts of 0, which Finish later
// replaces. The map entry is made only after the insert, so an insert that throws leaves no id in
// the map without its row.
std::int64_t CatalogueIndexer::HeadingId(char index_type, char heading_type, const std::string& normal) {
  const std::string key = Key(index_type, heading_type, normal);
  if (const auto found = headings_.find(key); found != headings_.end()) return found->second;
  const std::int64_t heading = next_heading_++;
  loader_.Execute(
      "INSERT INTO HEADING (HEADING_ID, INDEX_TYPE, HEADING_TYPE, NORMAL_HEADING, OPACBIBS, STAFFBIBS) "
      "VALUES (?, ?, ?, ?, 0, 0)",
      {heading, std::string(1, index_type), std::string(1, heading_type), normal});
  headings_.emplace(key, heading);
  return heading;
}

std::int64_t CatalogueIndexer::SubdivisionId(char code, char heading_type, const std::string& normal,
                                             bool authorized) {
  const std::string key = Key(code, heading_type, normal);
  if (const auto found = subdivisions_.find(key); found != subdivisions_.end()) {
    auto& [subdivision, known_authorized] = found->second;
    // The mark only moves from 'N' to 'Y'. A subdivision first met in a bibliographic record is
    // raised once an authority's 1XX field has it, and the remembered flag saves repeating the
    // update.
    if (authorized && !known_authorized) {
      loader_.Execute("UPDATE SUBDIVISION SET AUTHORIZED = 'Y' WHERE SUBDIV_ID = ?", {subdivision});
      known_authorized = true;
    }
    return subdivision;
  }
  const std::int64_t subdivision = next_subdivision_++;
  loader_.Execute(
      "INSERT INTO SUBDIVISION (SUBDIV_ID, SUBDIV_TYPE, NORMAL_SUBDIV, AUTHORIZED, HEADING_TYPE) VALUES (?, ?, ?, ?, ?)",
      {subdivision, std::string(1, code), normal, std::string(authorized ? "Y" : "N"), std::string(1, heading_type)});
  subdivisions_.emplace(key, std::make_pair(subdivision, authorized));
  return subdivision;
}

void CatalogueIndexer::IndexSubdivisions(const Field& f, char heading_type, std::int64_t heading_id,
                                         std::int64_t record_id, bool authority, const char* reference_type,
                                         bool authorized) {
  for (const auto& [code, text] : SubfieldsOf(f.text)) {
    // Only these four codes are subdivisions; they also become the stored SUBDIV_TYPE, so 'x' and
    // 'z' with the same text are two subdivisions.
    if (code != 'v' && code != 'x' && code != 'y' && code != 'z') continue;
    const std::string normal = SubdivisionForm(text);
    if (normal.empty()) continue;
    const std::int64_t subdivision = SubdivisionId(code, heading_type, normal, authorized);
    const std::string display = Cut(common::Trim(text), kDisplayLimit);
    if (authority) {
      loader_.Execute(
          "INSERT INTO AUTH_SUBDIVISION (AUTH_ID, SUBDIV_ID_POINTER, REFERENCE_TYPE, DISPLAY_SUBDIV) VALUES (?, ?, ?, ?)",
          {record_id, subdivision, std::string(reference_type), display});
    } else {
      loader_.Execute("INSERT INTO BIB_SUBDIVISION (BIB_ID, SUBDIV_ID, DISPLAY_SUBDIV) VALUES (?, ?, ?)",
                      {record_id, subdivision, display});
    }
    // A heading_id of 0 means the field has no heading to link to. The set tells whether the pair
    // is new to this indexer, so the same heading in a second record adds no second link.
    if (heading_id > 0 && heading_subdivisions_.emplace(heading_id, subdivision).second) {
      loader_.Execute("INSERT INTO HEADING_SUBDIVISION (HEADING_ID, SUBDIV_ID) VALUES (?, ?)", {heading_id, subdivision});
    }
  }
}

void CatalogueIndexer::IndexBibliographic(std::int64_t id) {
  const std::string insert = "INSERT INTO BIB_INDEX (BIB_ID, INDEX_CODE, NORMAL_HEADING, DISPLAY_HEADING) VALUES (?, ?, ?, ?)";
  for (const Field& f : fields_) {
    for (const NumberCodes& n : kBibNumbers) {
      if (f.tag != n.tag) continue;
      for (const auto& [code, text] : SubfieldsOf(f.text)) {
        if (n.codes.find(code) == std::string_view::npos) continue;
        const std::string normal = Cut(forms_->NormalizeStandardNumber(f.tag, text), kNormalLimit);
        if (normal.empty()) continue;
        // The index code is the tag and the subfield code in upper case: 020 subfield a gives
        // "020A", 035 subfield 9 gives "0359".
        loader_.Execute(insert, {id, f.tag + common::AsciiUpper(std::string_view(&code, 1)), normal,
                                 Cut(text, kDisplayLimit)});
      }
    }
    for (const CallNumberCode& c : kCallNumbers) {
      if (f.tag != c.tag) continue;
      std::string a, b;
      for (const auto& [code, text] : SubfieldsOf(f.text)) {
        // The first subfield of each code that is not blank counts; later ones are ignored. "QA76"
        // and "B3" give the display form "QA76 B3".
        if (code == 'a' && a.empty()) a = common::Trim(text);
        if (code == 'b' && b.empty()) b = common::Trim(text);
      }
      const std::string display = b.empty() ? a : a + " " + b;
      const std::string normal = WithoutTrailingBlanks(Cut(forms_->NormalizeCallNumber(display, c.type), kNormalLimit));
      if (!normal.empty()) loader_.Execute(insert, {id, std::string(c.index_code), normal, Cut(display, kDisplayLimit)});
    }
    const bool heading_code = TagIn(kHeadingCodeTags, f.tag);
    const bool title_code = TagIn(kTitleCodeTags, f.tag);
    // 650 is in neither code list, because its index code ends in the second indicator. Without a
    // digit there it gets no BIB_INDEX row, but still its subject heading.
    const bool subject_650 = f.tag == "650" && common::IsAsciiDigit(static_cast<unsigned char>(f.indicators[1]));
    const bool name_heading = TagIn(kNameHeadingTags, f.tag);
    const bool subject_heading = TagIn(kSubjectHeadingTags, f.tag);
    if (!heading_code && !title_code && !subject_650 && !name_heading && !subject_heading) continue;
    std::string contributing;
    const std::string normal =
        Cut(forms_->NormalizeWholeField("V", "B", f.tag, f.indicators, f.text, contributing), kNormalLimit);
    // A field that normalizes to nothing cannot be searched for, so it gets neither an index row
    // nor a heading.
    if (normal.empty()) continue;
    const std::string display = DisplayForm(contributing);
    if (heading_code || title_code || subject_650) {
      // The last character depends on the list the tag is in: a 100 gives "100H", a 245 gives
      // "2450", and a 650 with second indicator 2 gives "6502".
      const std::string code = f.tag + (heading_code ? "H" : title_code ? "0" : std::string(1, f.indicators[1]));
      loader_.Execute(insert, {id, code, normal, display});
    }
    if (!name_heading && !subject_heading) continue;
    // Names all share the type 'n'. Subject headings are kept apart by system, so one text under
    // indicators 0 and 2 becomes two headings.
    const char heading_type = subject_heading ? SubjectSystem(f.indicators[1]) : 'n';
    const std::int64_t heading = HeadingId(subject_heading ? 'S' : 'N', heading_type, normal);
    loader_.Execute("INSERT INTO BIB_HEADING (BIB_ID, HEADING_ID, DISPLAY_HEADING) VALUES (?, ?, ?)",
                    {id, heading, display});
    if (subject_heading) IndexSubdivisions(f, heading_type, heading, id, false, "", false);
  }
  IndexLinks(id, "B");
}

void CatalogueIndexer::IndexAuthority(std::int64_t id) {
  char subject_system = 'z';
  bool scope_note = false;
  // A pass of its own, because a 680 stands after the heading fields, whose rows already need to
  // say whether a scope note is present.
  for (const Field& f : fields_) {
    // The size test protects the read at position 11. Without a letter there the subject system
    // stays 'z'.
    if (f.tag == "008" && f.text.size() > 11 && common::IsAsciiLetter(static_cast<unsigned char>(f.text[11]))) {
      subject_system = f.text[11];
    }
    if (f.tag == "680") scope_note = true;
  }
  const std::string insert = "INSERT INTO AUTH_INDEX (AUTH_ID, INDEX_CODE, NORMAL_HEADING, DISPLAY_HEADING) VALUES (?, ?, ?, ?)";
  std::int64_t main_heading = 0;
  for (const Field& f : fields_) {
    if (f.tag == "010" || f.tag == "035") {
      for (const auto& [code, text] : SubfieldsOf(f.text)) {
        if (!(code == 'a' || (code == 'z' && f.tag == "010"))) continue;
        const std::string normal = Cut(forms_->NormalizeStandardNumber(f.tag, text), kNormalLimit);
        if (normal.empty()) continue;
        // The first digit of the tag gives way to an "A": 010 subfield z gives "A10Z". For 035
        // only subfield a is indexed.
        loader_.Execute(insert, {id, "A" + f.tag.substr(1) + common::AsciiUpper(std::string_view(&code, 1)), normal,
                                 Cut(text, kDisplayLimit)});
      }
      continue;
    }
    const char group = f.tag.empty() ? ' ' : f.tag[0];
    if ((group != '1' && group != '4' && group != '5') || f.tag.size() != 3) continue;
    // The last two digits give the kind of heading whether the field is a heading or a reference:
    // 151, 451 and 551 are all "51". Kinds outside the two lists below are skipped.
    const std::string kind = f.tag.substr(1);
    const bool name = kind == "00" || kind == "10" || kind == "11" || kind == "30";
    if (!name && !(kind == "48" || kind == "50" || kind == "51" || kind == "55" || kind == "62" || kind[0] == '8')) {
      continue;
    }
    std::string contributing;
    const std::string normal =
        Cut(forms_->NormalizeWholeField("V", "A", f.tag, f.indicators, f.text, contributing), kNormalLimit);
    const char heading_type = name ? 'n' : subject_system;
    // A marks the heading itself (1XX), S a 4XX and X a 5XX reference.
    const char* reference = group == '1' ? "A" : group == '4' ? "S" : "X";
    // A subdivision record (18X) has no heading of its own, only subdivisions.
    std::int64_t heading = 0;
    if (!normal.empty() && kind[0] != '8') {
      heading = HeadingId(name ? 'N' : 'S', heading_type, normal);
      const std::string display = DisplayForm(contributing);
      const std::string note = scope_note ? "Y" : "N";
      if (group == '1') {
        // Remembered for the references that follow, which store it as the heading they point to;
        // the heading's own row has NULL there. The fields must therefore be taken in record
        // order.
        main_heading = heading;
        loader_.Execute(
            "INSERT INTO AUTH_HEADING (AUTH_ID, HEADING_ID_POINTER, HEADING_ID_POINTEE, REFERENCE_TYPE, "
            "SCOPE_NOTE_PRESENT, DISPLAY_HEADING) VALUES (?, ?, NULL, ?, ?, ?)",
            {id, heading, std::string(reference), note, display});
      } else {
        loader_.Execute(
            "INSERT INTO AUTH_HEADING (AUTH_ID, HEADING_ID_POINTER, HEADING_ID_POINTEE, REFERENCE_TYPE, "
            "SCOPE_NOTE_PRESENT, DISPLAY_HEADING) VALUES (?, ?, ?, ?, ?, ?)",
            {id, heading, main_heading, std::string(reference), note, display});
      }
    }
    // Runs even when no heading was stored, so that an 18X record still gets its subdivisions,
    // with a heading id of 0. Subdivisions of the 1XX field count as authorized, those of a 4XX do
    // not.
    if (!name && group != '5') IndexSubdivisions(f, heading_type, heading, id, true, reference, group == '1');
  }
  IndexLinks(id, "A");
}

void CatalogueIndexer::IndexHoldings(std::int64_t id) {
  for (const Field& f : fields_) {
    if (f.tag != "852") continue;
    std::string h, i;
    for (const auto& [code, text] : SubfieldsOf(f.text)) {
      if (code == 'h' && h.empty()) h = common::Trim(text);
      if (code == 'i' && i.empty()) i = common::Trim(text);
    }
    const std::string display = i.empty() ? h : h + " " + i;
    // The first indicator says which scheme the call number follows; it is stored and also steers
    // the normalization.
    const std::string type(1, f.indicators[0]);
    const std::string normal =
        WithoutTrailingBlanks(Cut(forms_->NormalizeCallNumber(display, type), kNormalLimit));
    // An update, not an insert: the MFHD_MASTER row must already be there when the holdings record
    // is indexed, or nothing is stored.
    loader_.Execute(
        "UPDATE MFHD_MASTER SET CALL_NO_TYPE = ?, NORMALIZED_CALL_NO = ?, DISPLAY_CALL_NO = ? WHERE MFHD_ID = ?",
        {type, normal, Cut(display, kNormalLimit), id});
    // Only the first 852 counts, as the master row has room for one call number.
    break;
  }
  IndexLinks(id, "M");
}

// Shared by the three kinds of record, with `record_type` telling their ids apart in the one
// table. Each 856 subfield u that is not blank gets a row, so a field with two links gives two.
void CatalogueIndexer::IndexLinks(std::int64_t id, const char* record_type) {
  for (const Field& f : fields_) {
    if (f.tag != "856") continue;
    for (const auto& [code, text] : SubfieldsOf(f.text)) {
      if (code != 'u' || common::Trim(text).empty()) continue;
      loader_.Execute("INSERT INTO ELINK_INDEX (RECORD_ID, RECORD_TYPE, LINK) VALUES (?, ?, ?)",
                      {id, std::string(record_type), Cut(common::Trim(text), kDisplayLimit)});
    }
  }
}

// Counts anew from the stored rows for the whole HEADING table, so it can be run again after more
// records. DISTINCT makes a record that carries a heading twice count once. OPACBIBS leaves out
// suppressed records, and STAFFREFS is NULL, not 0, for a heading without authority rows.
void CatalogueIndexer::Finish() {
  loader_.Execute(
      "UPDATE HEADING SET "
      "STAFFBIBS = (SELECT COUNT(DISTINCT B.BIB_ID) FROM BIB_HEADING B WHERE B.HEADING_ID = HEADING.HEADING_ID), "
      "OPACBIBS = (SELECT COUNT(DISTINCT B.BIB_ID) FROM BIB_HEADING B, BIB_MASTER M "
      "WHERE B.HEADING_ID = HEADING.HEADING_ID AND M.BIB_ID = B.BIB_ID AND M.SUPPRESS_IN_OPAC = 'N'), "
      "STAFFREFS = (SELECT NULLIF(COUNT(*), 0) FROM AUTH_HEADING A WHERE A.HEADING_ID_POINTER = HEADING.HEADING_ID)");
}

}  // namespace quillmend::tools
