/*
 * Turns bibliographic, authority and holdings records into the rows that searches read: numbers,
 * headings, subdivisions and links. IndexRecord loads a record's fields, hands them to the method
 * for its kind, which gathers rows in the batches of Statements, and then writes the batches
 * through the runner. Headings and subdivisions are shared between records, so their numbers are
 * kept in maps that outlive a record; kCache fills these maps at the start, kStatement asks the
 * database as it goes. What the maps gain is noted until KeepRecords accepts it or ForgetRecords
 * takes it back after a failure. Finish recounts the records of the headings at the end.
 */
#include "catalogue_index/catalogue_index.h"

#include <algorithm>
#include <array>
#include <optional>

#include "catalogue_index/row_batch.h"
#include "common/ascii.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::catalogue_index {
namespace {

// Normal forms are cut to this before they serve as a key, a look-up value or a column, so that a
// long heading finds its own row again.
constexpr size_t kNormalLimit = 300;
constexpr size_t kDisplayLimit = 1000;
constexpr char kDelimiter = '\x1f';

struct NumberCodes {
  std::string_view tag;
  std::string_view codes;
};

// Bibliographic standard numbers: the subfields each tag's index covers.
constexpr std::array<NumberCodes, 7> kBibNumbers = {{
    {"010", "az"}, {"019", "a"}, {"020", "az"}, {"022", "ayz"}, {"024", "az"}, {"028", "a"}, {"035", "az9"},
}};

// In this list and the next three each tag takes three digits and one blank; MakeTagKinds steps
// through them four characters at a time, so a second blank would shift all the tags after it.
constexpr std::string_view kHeadingCodeTags =
    "100 110 111 400 410 411 600 610 611 630 651 654 655 700 710 711 800 810 811";
constexpr std::string_view kTitleCodeTags =
    "130 210 211 212 214 222 240 245 246 247 440 730 740 760 762 767 772 773 780 785 830";
constexpr std::string_view kNameHeadingTags = "100 110 111 130 440 700 710 711 730 800 810 811 830";
constexpr std::string_view kSubjectHeadingTags = "600 610 611 630 648 650 651 654 655 656 657 662";

struct CallNumberCode {
  std::string_view tag, index_code, type;
};
constexpr std::array<CallNumberCode, 4> kCallNumbers = {{
    {"050", "0500", "0"}, {"082", "0820", "1"}, {"060", "0600", "2"}, {"070", "0700", "3"},
}};

// Which of the lists above name a tag, as bits, by the tag's number: each
// field is looked up once, not in every list.
enum TagKind : std::uint8_t {
  kHeadingCode = 1,
  kTitleCode = 2,
  kNameHeading = 4,
  kSubjectHeading = 8,
};

// Worked out at compile time. A tag in two lists gets both bits: 100 is a heading code and a name
// heading, 1 + 4 = 5, and 630 is a heading code and a subject heading, 1 + 8 = 9.
constexpr std::array<std::uint8_t, 1000> MakeTagKinds() {
  std::array<std::uint8_t, 1000> kinds{};
  const auto mark = [&kinds](std::string_view list, std::uint8_t kind) {
    for (size_t at = 0; at + 3 <= list.size(); at += 4)
      kinds[static_cast<size_t>((list[at] - '0') * 100 + (list[at + 1] - '0') * 10 + (list[at + 2] - '0'))] |= kind;
  };
  mark(kHeadingCodeTags, kHeadingCode);
  mark(kTitleCodeTags, kTitleCode);
  mark(kNameHeadingTags, kNameHeading);
  mark(kSubjectHeadingTags, kSubjectHeading);
  return kinds;
}
constexpr std::array<std::uint8_t, 1000> kTagKinds = MakeTagKinds();

// The lists that name `tag`; none for a tag that is not three digits.
std::uint8_t KindsOf(std::string_view tag) {
  // The digits are checked before the arithmetic, which keeps the index within 0 to 999.
  if (tag.size() != 3 || !common::IsAsciiDigit(static_cast<unsigned char>(tag[0])) ||
      !common::IsAsciiDigit(static_cast<unsigned char>(tag[1])) ||
      !common::IsAsciiDigit(static_cast<unsigned char>(tag[2])))
    return 0;
  return kTagKinds[static_cast<size_t>((tag[0] - '0') * 100 + (tag[1] - '0') * 10 + (tag[2] - '0'))];
}

// A bibliographic subject field's second indicator as a subject system.
char SubjectSystem(char indicator) {
  // The indicator is the position in this list: '0' gives 'a', '2' gives 'c'. A blank, '8' or '9'
  // falls to 'z', as '7' does. '4' gives 'n', the letter names use as well; the index type 'S' or
  // 'N' in the key keeps the two apart.
  constexpr std::string_view kSystems = "abcdnkvz";
  if (indicator >= '0' && indicator <= '7') return kSystems[static_cast<size_t>(indicator - '0')];
  return 'z';
}

// The subfields of a field's text; text before the first delimiter is
// passed over.
std::vector<std::pair<char, std::string_view>> SubfieldsOf(std::string_view text) {
  // The views point into `text`, which must outlive them. With | for the delimiter,
  // "|aSmith||d1900" gives a "Smith" and d "1900": the second delimiter is followed at once by the
  // third and yields nothing. A code with no text after it does come out, as an empty subfield, so
  // callers test for blanks themselves.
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

// Applied after a cut, since the cut itself may leave a blank at the end.
std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The key of the heading and subdivision maps. The two codes have a fixed place in front, so
// headings with the same normal form but another type or subject system stay separate: 'N' and 'n'
// for a name, 'S' and 'a' for a subject. Rows read from the database and look-ups must build it in
// the same way, or known headings would be added twice.
std::string Key(char a, char b, const std::string& normal) { return std::string{a, b, kDelimiter} + normal; }

std::string One(char c) { return std::string(1, c); }

std::string Text(const std::optional<std::string>& column) { return column.value_or(""); }

// NULL, or a text RecordId finds no number in, comes out as 0.
std::int64_t Number(const std::optional<std::string>& column) {
  return ilsreader::RecordId(column.value_or("")).value_or(0);
}

}  // namespace

// Every statement's text, made once with the table prefix, so that a
// runner that prepares each text once prepares each of these once; and the
// rows a record adds, written together when it has been indexed.
struct CatalogueIndexer::Statements {
  explicit Statements(std::string_view prefix) : p(prefix) {}
  std::string T(std::string_view table) const { return p + std::string(table); }
  // Inserts first, then the changes of rows they may have added.
  void Write(StatementRunner& runner) {
    // Headings and subdivisions go in first, then the pairs that join them, then the records' rows
    // that name their numbers.
    for (RowBatch* batch : {&headings, &subdivisions, &heading_subdivisions, &bib_index, &bib_headings,
                            &bib_subdivisions, &auth_index, &auth_main_headings, &auth_references,
                            &auth_subdivisions, &links}) {
      batch->Write(runner);
    }
    for (auto& [sql, values] : updates) {
      // The texts are bound as views into `updates`, so the list is emptied only after the last
      // statement has run.
      std::vector<Value> bound;
      for (const OwnedValue& v : values) {
        if (const auto* n = std::get_if<std::int64_t>(&v)) {
          bound.emplace_back(*n);
        } else {
          bound.emplace_back(std::string_view(std::get<std::string>(v)));
        }
      }
      runner.Run(*sql, bound);
    }
    updates.clear();
  }
  // Called from a destructor while an exception may be on its way, hence noexcept.
  void Clear() noexcept {
    for (RowBatch* batch : {&headings, &subdivisions, &heading_subdivisions, &bib_index, &bib_headings,
                            &bib_subdivisions, &auth_index, &auth_main_headings, &auth_references,
                            &auth_subdivisions, &links}) {
      batch->Clear();
    }
    updates.clear();
  }

  // Has to stay the first member: members are initialised in the order they are declared, and T()
  // reads this prefix for the statements and batches below.
  const std::string p;
  const std::string read_headings =
      "SELECT HEADING_ID, INDEX_TYPE, HEADING_TYPE, NORMAL_HEADING FROM " + T("HEADING");
  const std::string read_subdivisions =
      "SELECT SUBDIV_ID, SUBDIV_TYPE, HEADING_TYPE, NORMAL_SUBDIV, AUTHORIZED FROM " + T("SUBDIVISION");
  const std::string read_heading_subdivisions = "SELECT HEADING_ID, SUBDIV_ID FROM " + T("HEADING_SUBDIVISION");
  const std::string find_heading = "SELECT HEADING_ID FROM " + T("HEADING") +
                                   " WHERE INDEX_TYPE = ? AND HEADING_TYPE = ? AND NORMAL_HEADING = ?";
  // An empty table gives 0 + 1, so the first heading is number 1.
  const std::string next_heading = "SELECT COALESCE(MAX(HEADING_ID), 0) + 1 FROM " + T("HEADING");
  const std::string find_subdivision = "SELECT SUBDIV_ID, AUTHORIZED FROM " + T("SUBDIVISION") +
                                       " WHERE SUBDIV_TYPE = ? AND HEADING_TYPE = ? AND NORMAL_SUBDIV = ?";
  const std::string next_subdivision = "SELECT COALESCE(MAX(SUBDIV_ID), 0) + 1 FROM " + T("SUBDIVISION");
  // Ends at WHERE on purpose; AddMissingLinks appends one bracketed pair of conditions for each
  // link it asks about.
  const std::string find_heading_subdivisions =
      "SELECT HEADING_ID, SUBDIV_ID FROM " + T("HEADING_SUBDIVISION") + " WHERE ";
  // The rows a bibliographic record has now, with their headings and
  // subdivisions, which a writer beside others need not look up one by one.
  // Rows whose heading or subdivision is missing are rows all the same.
  const std::string record_headings =
      "SELECT B.HEADING_ID, B.DISPLAY_HEADING, H.INDEX_TYPE, H.HEADING_TYPE, H.NORMAL_HEADING FROM " +
      T("BIB_HEADING") + " B LEFT JOIN " + T("HEADING") + " H ON H.HEADING_ID = B.HEADING_ID WHERE B.BIB_ID = ?";
  // As in the query for headings, the first two columns are the record's own row and the rest
  // describe what it points to. KnowRecordRows relies on this: it reads the later columns, takes a
  // NULL third column as a missing subdivision, and then cuts the row to two.
  const std::string record_subdivisions =
      "SELECT B.SUBDIV_ID, B.DISPLAY_SUBDIV, S.SUBDIV_TYPE, S.HEADING_TYPE, S.NORMAL_SUBDIV, S.AUTHORIZED FROM " +
      T("BIB_SUBDIVISION") + " B LEFT JOIN " + T("SUBDIVISION") +
      " S ON S.SUBDIV_ID = B.SUBDIV_ID WHERE B.BIB_ID = ?";
  const std::string authorize_subdivision = "UPDATE " + T("SUBDIVISION") + " SET AUTHORIZED = 'Y' WHERE SUBDIV_ID = ?";
  const std::string set_call_number =
      "UPDATE " + T("MFHD_MASTER") +
      " SET CALL_NO_TYPE = ?, NORMALIZED_CALL_NO = ?, DISPLAY_CALL_NO = ? WHERE MFHD_ID = ?";
  // Runs over the whole heading table. DISTINCT matters because a record may carry the same
  // heading in several fields and still counts once. OPACBIBS leaves out suppressed records, and
  // STAFFREFS is NULL rather than 0 for a heading no authority row points to.
  const std::string count_all =
      "UPDATE " + T("HEADING") +
      " SET "
      "STAFFBIBS = (SELECT COUNT(DISTINCT B.BIB_ID) FROM " + T("BIB_HEADING") +
      " B WHERE B.HEADING_ID = " + T("HEADING") + ".HEADING_ID), "
      "OPACBIBS = (SELECT COUNT(DISTINCT B.BIB_ID) FROM " + T("BIB_HEADING") + " B, " + T("BIB_MASTER") +
      " M WHERE B.HEADING_ID = " + T("HEADING") + ".HEADING_ID AND M.BIB_ID = B.BIB_ID AND M.SUPPRESS_IN_OPAC = 'N'), "
      "STAFFREFS = (SELECT NULLIF(COUNT(*), 0) FROM " + T("AUTH_HEADING") +
      " A WHERE A.HEADING_ID_POINTER = " + T("HEADING") + ".HEADING_ID)";

  RowBatch headings{T("HEADING"), "HEADING_ID, INDEX_TYPE, HEADING_TYPE, NORMAL_HEADING, OPACBIBS, STAFFBIBS"};
  // The values given to Add must follow the column list. Here the normal form stands before the
  // heading type, while find_subdivision binds them the other way round.
  RowBatch subdivisions{T("SUBDIVISION"), "SUBDIV_ID, SUBDIV_TYPE, NORMAL_SUBDIV, AUTHORIZED, HEADING_TYPE"};
  RowBatch heading_subdivisions{T("HEADING_SUBDIVISION"), "HEADING_ID, SUBDIV_ID"};
  RowBatch bib_index{T("BIB_INDEX"), "BIB_ID, INDEX_CODE, NORMAL_HEADING, DISPLAY_HEADING"};
  RowBatch bib_headings{T("BIB_HEADING"), "BIB_ID, HEADING_ID, DISPLAY_HEADING"};
  RowBatch bib_subdivisions{T("BIB_SUBDIVISION"), "BIB_ID, SUBDIV_ID, DISPLAY_SUBDIV"};
  RowBatch auth_index{T("AUTH_INDEX"), "AUTH_ID, INDEX_CODE, NORMAL_HEADING, DISPLAY_HEADING"};
  // The 1XX points to no other heading: HEADING_ID_POINTEE stays NULL.
  RowBatch auth_main_headings{T("AUTH_HEADING"),
                              "AUTH_ID, HEADING_ID_POINTER, REFERENCE_TYPE, SCOPE_NOTE_PRESENT, DISPLAY_HEADING"};
  // For 4XX and 5XX fields. The pointer is the field's own heading and the pointee the record's
  // 1XX heading; the extra column is why these rows need a batch apart from the main headings.
  RowBatch auth_references{
      T("AUTH_HEADING"),
      "AUTH_ID, HEADING_ID_POINTER, HEADING_ID_POINTEE, REFERENCE_TYPE, SCOPE_NOTE_PRESENT, DISPLAY_HEADING"};
  RowBatch auth_subdivisions{T("AUTH_SUBDIVISION"), "AUTH_ID, SUBDIV_ID_POINTER, REFERENCE_TYPE, DISPLAY_SUBDIV"};
  RowBatch links{T("ELINK_INDEX"), "RECORD_ID, RECORD_TYPE, LINK"};
  // A writer beside others adds a heading or subdivision at once.
  const std::string headings_one =
      "INSERT INTO " + T("HEADING") +
      " (HEADING_ID, INDEX_TYPE, HEADING_TYPE, NORMAL_HEADING, OPACBIBS, STAFFBIBS) VALUES (?, ?, ?, ?, ?, ?)";
  const std::string subdivisions_one =
      "INSERT INTO " + T("SUBDIVISION") +
      " (SUBDIV_ID, SUBDIV_TYPE, NORMAL_SUBDIV, AUTHORIZED, HEADING_TYPE) VALUES (?, ?, ?, ?, ?)";
  // Each change points to its statement's text in this same object, so the object must stay where
  // it is while changes wait; the indexer holds it through a unique_ptr.
  std::vector<std::pair<const std::string*, std::vector<OwnedValue>>> updates;
};

CatalogueIndexer::CatalogueIndexer(StatementRunner& runner, LookUp look_up, std::string_view table_prefix)
    : runner_(runner),
      look_up_(look_up),
      sql_(std::make_unique<Statements>(table_prefix)),
      reader_(std::make_unique<marc::Utf8MarcRecordClass>(context_)),
      forms_(std::make_unique<marc::Utf8MarcRecordClass>(context_)) {
  // The index holds a UTF-8 record's texts decomposed, as a record object
  // holds them, whichever form its writer hands it (the loader a file's
  // text, mostly precomposed; BatchCat the text of a run's record object,
  // decomposed): a record's rows follow from its text alone, so that a
  // write-back rewrites only the rows of the headings it changed. The
  // normal forms the searches compare are the same in either form.
  reader_->DisableUtf8Decomposition(false);
  forms_->NormalizationScheme("V");
  // Needs the statement texts, so it comes after sql_ is made. With kStatement the maps start
  // empty and are filled by the look-ups.
  if (look_up_ == LookUp::kCache) ReadCache();
}

void CatalogueIndexer::ReadCache() {
  // A catalogue indexed before keeps its rows; new ones continue them.
  for (const Row& row : runner_.Run(sql_->read_headings)) {
    const std::int64_t heading = Number(row[0]);
    // The added blank gives type[0] and system[0] something to read when the column is NULL or
    // empty.
    const std::string type = Text(row[1]) + " ", system = Text(row[2]) + " ";
    headings_[Key(type[0], system[0], Text(row[3]))] = heading;
    // New numbers start past the greatest one read: after rows 4, 9 and 7 the next heading is at
    // least 10.
    next_heading_ = std::max(next_heading_, heading + 1);
  }
  for (const Row& row : runner_.Run(sql_->read_subdivisions)) {
    const std::int64_t subdivision = Number(row[0]);
    const std::string code = Text(row[1]) + " ", system = Text(row[2]) + " ";
    // The flag beside the number tells whether the subdivision is authorized already, so that no
    // needless change is sent for it later.
    subdivisions_[Key(code[0], system[0], Text(row[3]))] = {subdivision, Text(row[4]) == "Y"};
    next_subdivision_ = std::max(next_subdivision_, subdivision + 1);
  }
  for (const Row& row : runner_.Run(sql_->read_heading_subdivisions)) {
    heading_subdivisions_.emplace(Number(row[0]), Number(row[1]));
  }
}

CatalogueIndexer::~CatalogueIndexer() = default;

// Returns false, with `error` set and nothing gathered, when the record cannot be read. A failed
// statement leaves as the runner's exception instead: the waiting rows are dropped, but the
// numbers learned for this record stay in the maps until the caller runs ForgetRecords. After
// success the caller runs KeepRecords to accept them.
bool CatalogueIndexer::IndexRecord(RecordKind kind, std::int64_t id, std::string_view record, std::string& error) {
  reader_->MarcRecordIn(record);
  if (reader_->MarcRecordIn().empty()) {
    error = "record " + std::to_string(id) + " cannot be read for the index: " + reader_->IsMarcErrorText();
    return false;
  }
  // Rows of a record whose indexing failed half way never go in with the
  // next record's.
  struct Unwritten {
    Statements& rows;
    bool written = false;
    ~Unwritten() {
      if (!written) rows.Clear();
    }
  } unwritten{*sql_};
  // Also called for authority and holdings records, with 0, so that the rows known of an earlier
  // bibliographic record do not linger.
  if (look_up_ == LookUp::kStatement) KnowRecordRows(kind == RecordKind::kBibliographic ? id : 0);
  fields_.clear();
  for (bool more = reader_->FldMoveTop() && reader_->FldMoveNext(); more; more = reader_->FldMoveNext()) {
    Field f;
    reader_->FldLoadInfo(f.tag, f.indicators, f.text);
    // Later code reads both indicators without a length check. Control fields such as 008 have
    // none, and a short pair is filled with blanks.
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
  // The mapping may have left links it could not vouch for. They are settled here, before Write,
  // because the missing ones go into a batch that Write sends.
  AddMissingLinks();
  sql_->Write(runner_);
  unwritten.written = true;
  return true;
}

// Drops the codes and joins the non-blank subfields with single blanks: $a "Smith, John," and $d
// "1900-" become "Smith, John, 1900-". Text before the first delimiter is lost, so a caller with
// bare text must put a $a in front.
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

// A subdivision is normalised as if it were the text of an authority's 100 field. Bibliographic
// and authority records both come through here, so the same words meet in one SUBDIVISION row. The
// contributing text is not needed.
std::string CatalogueIndexer::SubdivisionForm(std::string_view text) const {
  std::string raw;
  return Cut(forms_->NormalizeWholeField("V", "A", "100", "10", text, raw), kNormalLimit);
}

std::int64_t CatalogueIndexer::NextId(const std::string& sql) {
  const std::vector<Row> rows = runner_.Run(sql);
  return rows.empty() || rows[0].empty() ? 1 : std::max<std::int64_t>(Number(rows[0][0]), 1);
}

// Gives the heading's number, adding the heading if it is new. The search goes from the cheapest
// source outward: the map, the rows this record had before, and with kStatement a query. With
// kCache the map holds what the table held at the start plus what was added since, so a miss there
// means a new heading.
std::int64_t CatalogueIndexer::HeadingId(char index_type, char heading_type, const std::string& normal) {
  const std::string type = One(index_type), system = One(heading_type);
  const std::string key = Key(index_type, heading_type, normal);
  if (const auto found = headings_.find(key); found != headings_.end()) return found->second;
  // Not copied into headings_: this map is replaced with the next record, and the number costs no
  // query while it lasts.
  if (const auto own = record_headings_.find(key); own != record_headings_.end()) return own->second;
  std::int64_t heading = 0;
  if (look_up_ == LookUp::kStatement) {
    if (const std::vector<Row> rows = runner_.Run(sql_->find_heading, {type, system, normal}); !rows.empty()) {
      heading = Number(rows[0][0]);
    } else {
      // Written at once: the next look-up, and the next number, see it.
      heading = NextId(sql_->next_heading);
      runner_.Run(sql_->headings_one, {heading, type, system, normal, 0, 0});
    }
  } else {
    // The number comes from a counter, with no query, and the row waits in the batch. This holds
    // as long as no one else adds headings meanwhile. Both counts start at 0 and get their values
    // from Finish.
    heading = next_heading_++;
    sql_->headings.Add({heading, type, system, normal, 0, 0});
  }
  headings_.emplace(key, heading);
  // Noted for headings found by a query too, not just for added ones, so that after ForgetRecords
  // either kind is looked up afresh.
  gains_.headings.push_back(key);
  return heading;
}

// Works as HeadingId does, with one thing more: the authorized flag, which goes from N to Y and is
// not set back by a later unauthorized use. A subdivision first met in a bibliographic record is
// added with N; when an authority's 1XX field brings it, the row is changed to Y.
std::int64_t CatalogueIndexer::SubdivisionId(char code, char heading_type, const std::string& normal,
                                             bool authorized) {
  const std::string type = One(code), system = One(heading_type);
  const std::string key = Key(code, heading_type, normal);
  auto found = subdivisions_.find(key);
  // What the record's rows or a query tell is put into the map first, so that the block below
  // treats it like a subdivision known all along, flag included.
  if (found == subdivisions_.end() && look_up_ == LookUp::kStatement) {
    std::optional<std::pair<std::int64_t, bool>> known;
    if (const auto own = record_subdivisions_.find(key); own != record_subdivisions_.end()) {
      known = own->second;
    } else if (const std::vector<Row> rows = runner_.Run(sql_->find_subdivision, {type, system, normal});
               !rows.empty()) {
      known = std::make_pair(Number(rows[0][0]), Text(rows[0][1]) == "Y");
    }
    if (known) {
      found = subdivisions_.emplace(key, *known).first;
      gains_.subdivisions.push_back(key);
    }
  }
  if (found != subdivisions_.end()) {
    auto& [subdivision, known_authorized] = found->second;
    if (authorized && !known_authorized) {
      known_authorized = true;
      // Kept apart from the added keys: the subdivision may have been known before, and then
      // ForgetRecords has to reset the flag without losing the number.
      gains_.authorized.push_back(key);
      sql_->updates.push_back({&sql_->authorize_subdivision, {subdivision}});
    }
    return subdivision;
  }
  const std::string authorized_text = authorized ? "Y" : "N";
  std::int64_t subdivision = 0;
  if (look_up_ == LookUp::kStatement) {
    subdivision = NextId(sql_->next_subdivision);
    runner_.Run(sql_->subdivisions_one, {subdivision, type, normal, authorized_text, system});
  } else {
    subdivision = next_subdivision_++;
    sql_->subdivisions.Add({subdivision, type, normal, authorized_text, system});
  }
  subdivisions_.emplace(key, std::make_pair(subdivision, authorized));
  gains_.subdivisions.push_back(key);
  return subdivision;
}

// The set lets a pair through once, so a heading repeated in many records costs nothing further.
// With kCache it was filled from the table and a new pair is known to be missing there; with
// kStatement the table may hold the pair already, so it waits for AddMissingLinks.
void CatalogueIndexer::LinkHeadingSubdivision(std::int64_t heading, std::int64_t subdivision) {
  if (!heading_subdivisions_.emplace(heading, subdivision).second) return;
  gains_.heading_subdivisions.emplace_back(heading, subdivision);
  if (look_up_ == LookUp::kCache) {
    sql_->heading_subdivisions.Add({heading, subdivision});
  } else {
    // Looked up together once the record is mapped.
    unsure_links_.emplace_back(heading, subdivision);
  }
}

void CatalogueIndexer::AddMissingLinks() {
  // A few statements for the record's links, each asking for many: the
  // statements' texts are as many as there are sizes of a group.
  constexpr std::size_t kGroup = 16;
  // Twenty links make one statement for sixteen and one for four. With kCache nothing is waiting
  // and no statement runs.
  for (std::size_t from = 0; from < unsure_links_.size(); from += kGroup) {
    const std::size_t end = std::min(unsure_links_.size(), from + kGroup);
    std::string sql = sql_->find_heading_subdivisions;
    std::vector<Value> values;
    for (std::size_t at = from; at < end; ++at) {
      sql += at == from ? "(HEADING_ID = ? AND SUBDIV_ID = ?)" : " OR (HEADING_ID = ? AND SUBDIV_ID = ?)";
      values.insert(values.end(), {unsure_links_[at].first, unsure_links_[at].second});
    }
    // The rows found come back in no set order, and pairs not in the table do not come back at
    // all, so they are gathered in a set and each pair is tested against it.
    std::set<std::pair<std::int64_t, std::int64_t>> present;
    for (const Row& row : runner_.Run(sql, values)) present.emplace(Number(row[0]), Number(row[1]));
    for (std::size_t at = from; at < end; ++at) {
      const auto& [heading, subdivision] = unsure_links_[at];
      if (!present.contains(unsure_links_[at])) sql_->heading_subdivisions.Add({heading, subdivision});
    }
  }
  unsure_links_.clear();
}

// Loads what the record has in the index now, so that headings it keeps need no look-up of their
// own. An id of 0 just clears what was known.
void CatalogueIndexer::KnowRecordRows(std::int64_t id) {
  rows_before_ = RowsBefore{};
  record_headings_.clear();
  record_subdivisions_.clear();
  if (id == 0) return;
  // Each row as the record has it, and its heading or subdivision, when
  // there is one, known while the record is indexed.
  for (Row& row : runner_.Run(sql_->record_headings, {id})) {
    // NULL here means the outer join found no heading. There is no key to learn then, but the row
    // is kept in rows_before_ like the others.
    if (row[2]) {
      const std::string type = Text(row[2]) + " ", system = Text(row[3]) + " ";
      record_headings_.emplace(Key(type[0], system[0], Text(row[4])), Number(row[0]));
    }
    row.resize(2);
    rows_before_.headings.push_back(std::move(row));
  }
  for (Row& row : runner_.Run(sql_->record_subdivisions, {id})) {
    if (row[2]) {
      const std::string code = Text(row[2]) + " ", system = Text(row[3]) + " ";
      record_subdivisions_.emplace(Key(code[0], system[0], Text(row[4])),
                                   std::make_pair(Number(row[0]), Text(row[5]) == "Y"));
    }
    row.resize(2);
    rows_before_.subdivisions.push_back(std::move(row));
  }
}

void CatalogueIndexer::KeepRecords() {
  gains_ = CacheGains{};
  // What the look-ups know is only a shortcut: past a bound it starts
  // again, so that a batch over a great catalogue keeps its memory.
  constexpr std::size_t kKnownLimit = 100000;
  // Up to the limit the maps go on serving later records. The three sizes are added, so 60,000
  // headings, 30,000 subdivisions and 10,001 pairs together pass it.
  if (look_up_ == LookUp::kStatement &&
      headings_.size() + subdivisions_.size() + heading_subdivisions_.size() > kKnownLimit)
    ForgetLookUps();
}

void CatalogueIndexer::ForgetLookUps() {
  // With kCache the maps are the sole record of what the tables hold. Emptied, they would make
  // known headings look new and give them second rows, so that mode keeps them.
  if (look_up_ != LookUp::kStatement) return;
  headings_.clear();
  subdivisions_.clear();
  heading_subdivisions_.clear();
  gains_ = CacheGains{};
}

// Takes back what the maps gained since the last KeepRecords, for use when the records' rows did
// not stay in the database. Without it later records would use numbers of headings that have no
// row.
void CatalogueIndexer::ForgetRecords() {
  for (const std::string& key : gains_.headings) headings_.erase(key);
  for (const std::string& key : gains_.subdivisions) subdivisions_.erase(key);
  for (const std::string& key : gains_.authorized) {
    // A subdivision both gained and authorized since then was erased just above, hence the test;
    // one known earlier stays and is unauthorized again.
    if (const auto found = subdivisions_.find(key); found != subdivisions_.end()) found->second.second = false;
  }
  for (const auto& pair : gains_.heading_subdivisions) heading_subdivisions_.erase(pair);
  unsure_links_.clear();
  sql_->Clear();
  // The numbers given stay given: the one a statement failed for may be
  // taken by another writer.
  KeepRecords();
}

void CatalogueIndexer::IndexSubdivisions(const Field& f, char heading_type, std::int64_t heading_id,
                                         std::int64_t record_id, bool authority, const char* reference_type,
                                         bool authorized) {
  for (const auto& [code, text] : SubfieldsOf(f.text)) {
    // These four codes are the subdivisions; the heading's other subfields are passed over.
    if (code != 'v' && code != 'x' && code != 'y' && code != 'z') continue;
    const std::string normal = SubdivisionForm(text);
    if (normal.empty()) continue;
    const std::int64_t subdivision = SubdivisionId(code, heading_type, normal, authorized);
    const std::string display = Cut(common::Trim(text), kDisplayLimit);
    if (authority) {
      sql_->auth_subdivisions.Add({record_id, subdivision, std::string(reference_type), display});
    } else {
      sql_->bib_subdivisions.Add({record_id, subdivision, display});
    }
    // A subdivision record passes 0, having no heading to pair with.
    if (heading_id > 0) LinkHeadingSubdivision(heading_id, subdivision);
  }
}

void CatalogueIndexer::IndexBibliographic(std::int64_t id) {
  RowBatch& insert = sql_->bib_index;
  // Worked out before the loop because a 1XX field needs it and normally stands ahead of the 240
  // and 245.
  const RecordTitle title = TitleOfRecord();
  for (const Field& f : fields_) {
    for (const NumberCodes& n : kBibNumbers) {
      if (f.tag != n.tag) continue;
      for (const auto& [code, text] : SubfieldsOf(f.text)) {
        if (n.codes.find(code) == std::string_view::npos) continue;
        const std::string normal = Cut(forms_->NormalizeStandardNumber(f.tag, text), kNormalLimit);
        if (normal.empty()) continue;
        // The index code is the tag with the subfield's code in capitals: 020 $a goes under
        // "020A", 010 $z under "010Z".
        insert.Add({id, f.tag + common::AsciiUpper(std::string_view(&code, 1)), normal, Cut(text, kDisplayLimit)});
      }
    }
    for (const CallNumberCode& c : kCallNumbers) {
      if (f.tag != c.tag) continue;
      std::string a, b;
      for (const auto& [code, text] : SubfieldsOf(f.text)) {
        // Takes the first $a and the first $b that are not blank. "QA76" and ".C65" are shown as
        // "QA76 .C65".
        if (code == 'a' && a.empty()) a = common::Trim(text);
        if (code == 'b' && b.empty()) b = common::Trim(text);
      }
      const std::string display = b.empty() ? a : a + " " + b;
      const std::string normal = WithoutTrailingBlanks(Cut(forms_->NormalizeCallNumber(display, c.type), kNormalLimit));
      if (!normal.empty()) insert.Add({id, std::string(c.index_code), normal, Cut(display, kDisplayLimit)});
    }
    const std::uint8_t kinds = KindsOf(f.tag);
    const bool heading_code = (kinds & kHeadingCode) != 0;
    const bool title_code = (kinds & kTitleCode) != 0;
    // 650 is in neither code list, since its code ends in the second indicator. Without a digit
    // there the field gets no BIB_INDEX row, but it is still a subject heading, of system 'z'.
    const bool subject_650 = f.tag == "650" && common::IsAsciiDigit(static_cast<unsigned char>(f.indicators[1]));
    const bool name_heading = (kinds & kNameHeading) != 0;
    const bool subject_heading = (kinds & kSubjectHeading) != 0;
    if (!heading_code && !title_code && !subject_650 && !name_heading && !subject_heading) continue;
    std::string contributing;
    const std::string normal =
        Cut(forms_->NormalizeWholeField("V", "B", f.tag, f.indicators, f.text, contributing), kNormalLimit);
    if (normal.empty()) continue;
    const std::string display = DisplayForm(contributing);
    if (heading_code || title_code || subject_650) {
      // For example "100H" for a name, "2450" for a title, and "6502" for a 650 whose second
      // indicator is 2.
      const std::string code = f.tag + (heading_code ? "H" : title_code ? "0" : std::string(1, f.indicators[1]));
      insert.Add({id, code, normal, display});
    }
    if (!name_heading && !subject_heading) continue;
    // A 650 with second indicator 2 is looked up as 'S' and 'c', a 700 as 'N' and 'n'. No tag is
    // in both the name and the subject list.
    const char heading_type = subject_heading ? SubjectSystem(f.indicators[1]) : 'n';
    const std::int64_t heading = HeadingId(subject_heading ? 'S' : 'N', heading_type, normal);
    sql_->bib_headings.Add({id, heading, display});
    if (subject_heading) IndexSubdivisions(f, heading_type, heading, id, false, "", false);
    if (f.tag[0] == '1' && !title.normal.empty()) {
      // The name with the record's title, as a request for the name with
      // a $t is searched.
      const std::string joined = Cut(normal + " " + title.normal, kNormalLimit);
      // A second BIB_HEADING row for the same field. Both parts were cut already, but joined they
      // may pass the limits again, so they are cut once more.
      sql_->bib_headings.Add({id, HeadingId('N', 'n', joined), Cut(display + " " + title.display, kDisplayLimit)});
    }
  }
  IndexLinks(id, "B");
}

// The title a name heading of the record is joined to: the first 240 from
// its $a (else its $k, else its start), or else the first 245's $a, $n and
// $p, without the nonfiling characters its indicator counts.
CatalogueIndexer::RecordTitle CatalogueIndexer::TitleOfRecord() const {
  // Gives fields_.end() when the record has no such field. With neither a 240 nor a 245 the title
  // stays empty, and the caller then adds no joined heading.
  const auto first = [&](std::string_view tag) {
    return std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return f.tag == tag; });
  };
  auto field = first("240");
  const bool from_245 = field == fields_.end();
  if (from_245) field = first("245");
  if (field == fields_.end()) return {};
  const std::string& text = field->text;
  size_t from = text.find(std::string{kDelimiter, 'a'});
  if (from == std::string::npos) from = text.find(std::string{kDelimiter, 'k'});
  // Two characters are skipped, the delimiter and its code, so the title starts with bare text.
  // With | for the delimiter, "|aPoems /|cby Smith" becomes "Poems /|cby Smith".
  std::string title(common::Trim(std::string_view(text).substr(from == std::string::npos ? 0 : from + 2)));
  if (from_245) {
    // What stands before the first delimiter is the $a's own text.
    const size_t first_delimiter = title.find(kDelimiter);
    // The bare text is copied first because SubfieldsOf would pass over it. In the example above
    // "Poems /" stays and the $c is dropped.
    std::string reduced = title.substr(0, first_delimiter);
    for (const auto& [code, sub] : SubfieldsOf(title)) {
      if (code == 'a' || code == 'n' || code == 'p') reduced += std::string{kDelimiter, code} + std::string(sub);
    }
    title = reduced;
  }
  std::string indicators = field->indicators;
  title = forms_->RemoveNonfilingCharacters("B", field->tag, indicators, title, true);
  RecordTitle out;
  out.normal = forms_->NormString(forms_->RemoveDelimiters(title, " "), true, "V");
  // The $a is put back because DisplayForm ignores text that has no delimiter before it.
  out.display = DisplayForm(std::string{kDelimiter, 'a'} + title);
  return out;
}

// Goes through the fields twice. The first pass collects what the heading rows need from elsewhere
// in the record: the subject system from the 008, and whether there is a 680, which normally
// follows the headings. The second pass adds the rows.
void CatalogueIndexer::IndexAuthority(std::int64_t id) {
  char subject_system = 'z';
  bool scope_note = false;
  for (const Field& f : fields_) {
    // The length is tested before the twelfth character is read. Anything but a letter there
    // leaves the system at 'z'.
    if (f.tag == "008" && f.text.size() > 11 && common::IsAsciiLetter(static_cast<unsigned char>(f.text[11]))) {
      subject_system = f.text[11];
    }
    if (f.tag == "680") scope_note = true;
  }
  RowBatch& insert = sql_->auth_index;
  // Set by the 1XX and stored as the pointee of the references after it, so the 1XX has to stand
  // before the 4XX and 5XX fields; until then it is 0.
  std::int64_t main_heading = 0;
  for (const Field& f : fields_) {
    if (f.tag == "010" || f.tag == "035") {
      for (const auto& [code, text] : SubfieldsOf(f.text)) {
        if (!(code == 'a' || (code == 'z' && f.tag == "010"))) continue;
        const std::string normal = Cut(forms_->NormalizeStandardNumber(f.tag, text), kNormalLimit);
        if (normal.empty()) continue;
        // The leading 0 of the tag gives way to an A: 010 $z goes under "A10Z", 035 $a under
        // "A35A".
        insert.Add({id, "A" + f.tag.substr(1) + common::AsciiUpper(std::string_view(&code, 1)), normal,
                    Cut(text, kDisplayLimit)});
      }
      continue;
    }
    const char group = f.tag.empty() ? ' ' : f.tag[0];
    if ((group != '1' && group != '4' && group != '5') || f.tag.size() != 3) continue;
    // The last two digits tell the sort of heading, whatever the group: 150, 450 and 550 all have
    // "50", a subject, while 430 has "30", which counts as a name. The length test above
    // guarantees that kind[0] exists.
    const std::string kind = f.tag.substr(1);
    const bool name = kind == "00" || kind == "10" || kind == "11" || kind == "30";
    if (!name && !(kind == "48" || kind == "50" || kind == "51" || kind == "55" || kind == "62" || kind[0] == '8')) {
      continue;
    }
    std::string contributing;
    const std::string normal =
        Cut(forms_->NormalizeWholeField("V", "A", f.tag, f.indicators, f.text, contributing), kNormalLimit);
    // Matches the key a bibliographic record builds: an 008 letter 'a' and a 650 with second
    // indicator 0 both give 'a'. With the same normal form, authority and bibliographic record
    // then share one heading row.
    const char heading_type = name ? 'n' : subject_system;
    const char* reference = group == '1' ? "A" : group == '4' ? "S" : "X";
    // A subdivision record (18X) has no heading of its own, only subdivisions.
    std::int64_t heading = 0;
    // For an 18X field, or when nothing is left of the normal form, the heading stays 0, and
    // IndexSubdivisions then records the subdivisions without a pair.
    if (!normal.empty() && kind[0] != '8') {
      heading = HeadingId(name ? 'N' : 'S', heading_type, normal);
      const std::string display = DisplayForm(contributing);
      const std::string note = scope_note ? "Y" : "N";
      if (group == '1') {
        main_heading = heading;
        sql_->auth_main_headings.Add({id, heading, std::string(reference), note, display});
      } else {
        sql_->auth_references.Add({id, heading, main_heading, std::string(reference), note, display});
      }
    }
    // Subdivisions of names and of 5XX fields are not taken here. Those of a 1XX become
    // authorized; those of a 4XX are recorded with the flag they have.
    if (!name && group != '5') IndexSubdivisions(f, heading_type, heading, id, true, reference, group == '1');
  }
  IndexLinks(id, "A");
}

// Changes the holdings row that exists already rather than adding index rows. The first 852
// decides; without one the row keeps its call number.
void CatalogueIndexer::IndexHoldings(std::int64_t id) {
  for (const Field& f : fields_) {
    if (f.tag != "852") continue;
    std::string h, i;
    for (const auto& [code, text] : SubfieldsOf(f.text)) {
      if (code == 'h' && h.empty()) h = common::Trim(text);
      if (code == 'i' && i.empty()) i = common::Trim(text);
    }
    const std::string display = i.empty() ? h : h + " " + i;
    const std::string type(1, f.indicators[0]);
    const std::string normal =
        WithoutTrailingBlanks(Cut(forms_->NormalizeCallNumber(display, type), kNormalLimit));
    // Sent even when $h and $i are both missing, so that a call number taken out of the record
    // leaves the row as well. The display text is cut to the shorter limit here, unlike in the
    // other tables.
    sql_->updates.push_back({&sql_->set_call_number, {type, normal, Cut(display, kNormalLimit), id}});
    break;
  }
  IndexLinks(id, "M");
}

// One row for each $u that is not blank, so an 856 with two addresses gives two. The three kinds
// of record share this table, and the letter tells apart records that have the same number.
void CatalogueIndexer::IndexLinks(std::int64_t id, const char* record_type) {
  for (const Field& f : fields_) {
    if (f.tag != "856") continue;
    for (const auto& [code, text] : SubfieldsOf(f.text)) {
      if (code != 'u' || common::Trim(text).empty()) continue;
      sql_->links.Add({id, std::string(record_type), Cut(common::Trim(text), kDisplayLimit)});
    }
  }
}

// Run after the records are written: the counts are taken from the rows in the tables, and
// headings are added with both counts at 0.
void CatalogueIndexer::Finish() { runner_.Run(sql_->count_all); }

}  // namespace quillmend::catalogue_index
