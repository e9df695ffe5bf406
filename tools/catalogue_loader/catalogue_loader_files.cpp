// The load of whole files: which records are stored, under which ids, and
// each under a savepoint of its own.
#include <sodium.h>

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue_index/exchange_fields.h"
#include "catalogue_loader/catalogue_loader.h"
#include "common/ascii.h"
#include "common/component_error.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"
#include "record_tool/record_run.h"

namespace quillmend::tools {
namespace {

using catalogue_index::FieldData;

constexpr char kDelimiter = '\x1f';

std::size_t KindIndex(RecordKind kind) { return static_cast<std::size_t>(kind); }

// The lines of a text, each taken by `take`.
template <typename Take>
void EachLine(std::string_view text, Take take) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    take(text.substr(at, end - at));
    at = end + 1;
  }
}

// Whether an 035 of `raw` has `text` as a $a.
bool Has035a(std::string_view raw, std::string_view text) {
  for (const std::string_view field : catalogue_index::FieldsData(raw, "035")) {
    for (size_t at = field.find(kDelimiter); at != std::string_view::npos;) {
      const size_t next = field.find(kDelimiter, at + 1);
      const std::string_view sub = field.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
      if (!sub.empty() && sub[0] == 'a' && common::Trim(sub.substr(1)) == text) return true;
      at = next;
    }
  }
  return false;
}

// Whether leader/20-23 of `raw`, the entry map, hold an octet that is no
// printable ASCII.
bool EntryMapUnprintable(std::string_view raw) {
  return std::any_of(raw.begin() + 20, raw.begin() + 24,
                     [](char c) { return !common::IsAsciiPrintable(static_cast<unsigned char>(c)); });
}

// The kind a record is stored as: the one its leader/06 names, else
// `given`; `named` tells which.
RecordKind KindOf(std::string_view raw, RecordKind given, bool* named = nullptr) {
  const std::optional<RecordKind> kind = raw.size() > 6 ? KindNamedBy(raw[6]) : std::nullopt;
  if (named != nullptr) *named = kind.has_value();
  return kind.value_or(given);
}

}  // namespace

const char* KindWord(RecordKind kind) {
  switch (kind) {
    case RecordKind::kBibliographic:
      return "bibliographic";
    case RecordKind::kAuthority:
      return "authority";
    case RecordKind::kHoldings:
      break;
  }
  return "holdings";
}

std::optional<RecordKind> KindNamedBy(char type_of_record) {
  if (type_of_record == '\0') return std::nullopt;
  if (std::string_view("acdefgijkmoprt").find(type_of_record) != std::string_view::npos)
    return RecordKind::kBibliographic;
  if (type_of_record == 'z') return RecordKind::kAuthority;
  if (std::string_view("uvxy").find(type_of_record) != std::string_view::npos) return RecordKind::kHoldings;
  return std::nullopt;
}

std::string RecordDigest(std::string_view record) {
  // The stretches left out, each [from, to).
  const std::size_t n = record.size();
  std::vector<std::pair<std::size_t, std::size_t>> out = {{0, std::min<std::size_t>(5, n)},
                                                          {std::min<std::size_t>(12, n), std::min<std::size_t>(17, n)}};
  for (const std::string_view data : catalogue_index::FieldsData(record, "005")) {
    const auto from = static_cast<std::size_t>(data.data() - record.data());
    out.emplace_back(from, from + data.size());
  }
  std::sort(out.begin(), out.end());
  if (sodium_init() < 0) throw ComponentError(380, "Loader", "the hashing library cannot start");
  crypto_hash_sha256_state hash;
  crypto_hash_sha256_init(&hash);
  std::size_t at = 0;
  const auto take = [&](std::size_t to) {
    if (to > at) crypto_hash_sha256_update(&hash, reinterpret_cast<const unsigned char*>(record.data()) + at, to - at);
  };
  for (const auto& [from, to] : out) {
    take(from);
    at = std::max(at, to);
  }
  take(record.size());
  std::array<unsigned char, crypto_hash_sha256_BYTES> sum{};
  crypto_hash_sha256_final(&hash, sum.data());
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), sum.data(), sum.size());
  return hex.data();
}

struct CatalogueLoader::LoadState {
  // Under IdRule::kAssign, the next id to give each kind; 0 when none is
  // left below the largest the catalogue holds.
  std::array<std::int64_t, 3> next_id{};
  // The highest id of each kind the catalogue held when the load began:
  // none above it needs looking up.
  std::array<std::int64_t, 3> catalogue_highest{};
  // The ids this load stored, each with the record that holds it.
  std::array<std::map<std::int64_t, std::string>, 3> stored;
  // Each bibliographic record stored, by its file's 001, for the 004s.
  std::map<std::string, std::int64_t, std::less<>> bib_of_001;
  // The tables are analysed when the load has stored this many records,
  // then twice as many, and so on.
  std::size_t stored_records = 0;
  std::size_t next_analysis = 1000;
};

// A record of a file, as one load step after another sees it.
struct CatalogueLoader::FileRecord {
  std::string_view raw;
  std::string where;  // "record N at byte O"
  std::int32_t number = 0;
  RecordKind kind = RecordKind::kBibliographic;
  bool kind_named = true;  // by its leader/06, not by its file
  std::string file_001;    // trimmed, "" when there is none
  // What the record object's load noted of it, and whether a note loses
  // something: a request then leaves the record as it is.
  std::string notes;
  bool loses_data = false;
  bool map_replaced = false;  // leader/20-23 are stored as "4500"
};

void CatalogueLoader::PlanIds(const std::vector<LoadInput>& inputs, LoadState& state) {
  std::array<std::int64_t, 3> highest = state.catalogue_highest;
  for (const LoadInput& input : inputs) {
    marc::Utf8MarcFileClass file;
    file.OpenFile(input.path);
    if (file.EndOfFile() || file.FileIsMarcXml()) continue;
    std::string_view raw;
    while (file.ReadNextRecordView(raw)) {
      const std::optional<std::string_view> control = FieldData(raw, "001");
      std::string why;
      const std::optional<std::int64_t> id = control ? RecordIdOf(*control, LargestId(), why) : std::nullopt;
      const std::size_t k = KindIndex(KindOf(raw, input.kind));
      if (id) highest[k] = std::max(highest[k], *id);
    }
  }
  for (std::size_t k = 0; k < highest.size(); ++k) state.next_id[k] = highest[k] < LargestId() ? highest[k] + 1 : 0;
}

std::optional<std::string> CatalogueLoader::Unacceptable(marc::Utf8MarcRecordClass& record, FileRecord& r,
                                                         std::string& held_set) {
  if (std::optional<std::string> why = StoreRefusal(record, r.raw, held_set)) return why;
  r.notes = record.MarcRecordInRepairText();
  r.loses_data = record.MarcRecordInLosesData();
  r.map_replaced = EntryMapUnprintable(r.raw);
  return std::nullopt;
}

std::optional<std::int64_t> CatalogueLoader::ChooseId(RecordKind kind, const FileRecord& r, IdRule rule,
                                                      LoadState& state, std::string& why) {
  auto& stored = state.stored[KindIndex(kind)];
  std::optional<std::int64_t> id;
  if (r.file_001.empty()) {
    why = "it has no 001";
  } else if (id = RecordIdOf(r.file_001, LargestId(), why); !id) {
    why = "its 001 " + why;
  } else if (const auto earlier = stored.find(*id); earlier != stored.end()) {
    why = "its 001 repeats that of " + earlier->second;
    id.reset();
  } else if (*id <= state.catalogue_highest[KindIndex(kind)] && Holds(kind, *id)) {
    why = "its 001 is the id of a record the catalogue holds";
    id.reset();
  }
  if (id || rule == IdRule::kFile001) return id;
  std::int64_t& next = state.next_id[KindIndex(kind)];
  if (next == 0) {
    why += ", and no id is left above the catalogue's and the load's";
    return std::nullopt;
  }
  const std::int64_t given = next;
  next = given < LargestId() ? given + 1 : 0;
  return given;
}

// The copy that is stored: the file's, with its id as its 001 and, when
// that changed it, the file's 001 kept in an 035.
std::string CatalogueLoader::StoredCopy(const FileRecord& r, std::int64_t id, const std::optional<std::int64_t>& bib,
                                        std::string& why) {
  std::string copy(r.raw);
  // The write gives every record the entry map "4500"; an octet of it that
  // is no printable ASCII (0x92 where a MARC-8 export meant a "0") never
  // reaches the catalogue, which would hand it on to every reader.
  if (r.map_replaced) copy.replace(20, 4, "4500");
  const std::string number = std::to_string(id);
  if (r.file_001 != number) {
    if (!r.file_001.empty()) {
      const std::optional<std::string_view> agency = FieldData(r.raw, "003");
      const std::string_view prefix = agency ? common::Trim(*agency) : std::string_view();
      const std::string kept = prefix.empty() ? r.file_001 : "(" + std::string(prefix) + ")" + r.file_001;
      if (!Has035a(r.raw, kept))
        copy = catalogue_index::WithFieldAdded(copy, "035",
                                               "  \x1f"
                                               "a" +
                                                   kept);
    }
    if (!copy.empty()) copy = catalogue_index::WithFieldData(copy, "001", number);
  }
  if (bib && !copy.empty()) {
    const std::optional<std::string_view> link = FieldData(copy, "004");
    if (link && common::Trim(*link) != std::to_string(*bib)) {
      copy = catalogue_index::WithFieldData(copy, "004", std::to_string(*bib));
    }
  }
  if (copy.empty()) why = "its id does not fit the lengths of its directory";
  return copy;
}

std::optional<std::int64_t> CatalogueLoader::LinkedBib(std::string_view link, const LoadState& state,
                                                       std::string& why) {
  const std::string_view text = common::Trim(link);
  if (const auto found = state.bib_of_001.find(text); found != state.bib_of_001.end()) return found->second;
  const std::optional<std::int64_t> bib = RecordIdOf(text, LargestId(), why);
  if (!bib) why = "its 004 " + why + ", and names no bibliographic record of this load";
  return bib;
}

// Stores and indexes one record under a savepoint of its own; the
// database's reason when it refuses a statement of it.
std::optional<std::string> CatalogueLoader::StoreUnderSavepoint(RecordKind kind, std::int64_t id, std::string_view copy,
                                                                const RecordRows& rows, CatalogueIndexer* indexer,
                                                                std::string& index_error) {
  catalogue_index::StatementRunner& runner = Runner();
  runner.Run("SAVEPOINT qm_record");
  try {
    StoreRecord(kind, id, copy, rows);
    if (indexer != nullptr && !indexer->IndexRecord(kind, id, copy, index_error)) {
      index_error = "stored, but not indexed: " + index_error;
    }
  } catch (const catalogue_index::StatementRefusal& refusal) {
    runner.Run("ROLLBACK TO SAVEPOINT qm_record");
    runner.Run("RELEASE SAVEPOINT qm_record");
    if (indexer != nullptr) indexer->ForgetRecords();
    return "the database refused it: " + refusal.Reason();
  }
  runner.Run("RELEASE SAVEPOINT qm_record");
  if (indexer != nullptr) indexer->KeepRecords();
  return std::nullopt;
}

// Stores one record the file reader delivered as it stands; why not, when
// it is not stored.
std::optional<std::string> CatalogueLoader::LoadRecord(marc::Utf8MarcRecordClass& record, std::string& held_set,
                                                       FileRecord& r, const LoadOptions& options, LoadState& state,
                                                       FileLoad& load) {
  if (const std::optional<std::string> why = Unacceptable(record, r, held_set)) return why;
  const std::optional<std::string_view> control = FieldData(r.raw, "001");
  r.file_001 = control ? std::string(common::Trim(*control)) : "";
  std::string why;
  const std::optional<std::int64_t> id = ChooseId(r.kind, r, options.ids, state, why);
  if (!id) return why;
  RecordRows rows = options.rows;
  std::optional<std::int64_t> bib;
  if (const std::optional<std::string_view> link = FieldData(r.raw, "004"); link && r.kind == RecordKind::kHoldings) {
    if (bib = LinkedBib(*link, state, why); !bib) return why;
    rows.bib_ids = {*bib};
  }
  const std::string copy = StoredCopy(r, *id, bib, why);
  if (copy.empty()) return why;
  std::string index_error;
  try {
    if (std::optional<std::string> refused = StoreUnderSavepoint(r.kind, *id, copy, rows, options.indexer, index_error))
      return refused;
  } catch (const ComponentError& e) {
    throw ComponentError(e.Number(), e.Source(), load.path + ": " + r.where + ": " + e.what());
  }
  if (!r.kind_named) {
    load.lines.push_back(r.where + ": stored as " + (r.kind == RecordKind::kAuthority ? "an " : "a ") +
                         KindWord(r.kind) + " record, the kind its file was given: its leader/06 " +
                         common::QuotedOctets(r.raw.substr(6, 1)) + " names no kind of record");
  }
  if (!index_error.empty()) load.lines.push_back(r.where + ": " + index_error);
  if (!r.notes.empty()) {
    // A note that loses nothing is mended when a request writes the
    // record; one that loses something keeps every request off it.
    ++(r.loses_data ? load.left_unchanged : load.repaired);
    const std::string said = std::string(": stored as the file holds it") +
                             (r.map_replaced ? " but for leader/20-23, stored as \"4500\"" : "") +
                             (r.loses_data ? "; requests leave it unchanged: " : ", repaired when written: ");
    EachLine(r.notes, [&](std::string_view line) { load.lines.push_back(r.where + said + std::string(line)); });
  }
  ++load.stored;
  ++load.stored_of_kind[KindIndex(r.kind)];
  ++(r.raw[9] == 'a' ? load.stored_utf8 : load.stored_marc8);
  state.stored[KindIndex(r.kind)].emplace(*id, "record " + std::to_string(r.number) + " of " + load.path);
  if (r.kind == RecordKind::kBibliographic && !r.file_001.empty()) state.bib_of_001.emplace(r.file_001, *id);
  load.ids.push_back({r.kind, *id, load.path, r.number, r.file_001, r.file_001.empty() ? RecordDigest(r.raw) : ""});
  if (++state.stored_records == state.next_analysis) {
    AnalyzeTables();
    state.next_analysis *= 2;
  }
  return std::nullopt;
}

bool CatalogueLoader::LoadPass(const LoadInput& input, const LoadOptions& options, Pass pass, LoadState& state,
                               FileLoad& load) {
  const bool first = pass == Pass::kAllButHoldings;
  bool left_holdings = false;
  marc::Utf8MarcFileClass file;
  file.OpenFile(input.path);
  if (file.EndOfFile() || file.FileIsMarcXml()) {
    if (first) {
      load.lost = true;
      load.lines.push_back("cannot be read as a file of exchange-format records");
    }
    return false;
  }
  // The records are stored as the file holds them: the record object only
  // tells whether one would load as it stands. It keeps every field and
  // leaves the text alone.
  marc::Utf8MarcRecordClass record;
  LoadLikeTheLoader(record);
  std::string held_set;
  // What the reader says is said once, in the first pass.
  const auto reader_lines = [&] {
    if (!first) return;
    EachLine(file.ReadErrorText(), [&](std::string_view line) { load.lines.emplace_back(line); });
    load.lost = load.lost || file.ReadLostBytes();
  };
  FileRecord r;
  while (file.ReadNextRecordView(r.raw)) {
    reader_lines();
    r.kind = KindOf(r.raw, input.kind, &r.kind_named);
    if (first) ++load.read;
    if ((r.kind == RecordKind::kHoldings) == first) {
      left_holdings = left_holdings || first;
      continue;
    }
    r.number = file.RecordPlace();
    r.where = "record " + std::to_string(r.number) + " at byte " + std::to_string(file.RecordOffset());
    const std::optional<std::string> why = file.ReadErrorText().empty()
                                               ? LoadRecord(record, held_set, r, options, state, load)
                                               : std::optional<std::string>("the file reader had to mend it");
    if (why) {
      ++load.not_stored;
      load.lines.push_back(r.where + ": not stored: " + *why);
    }
  }
  reader_lines();  // the last read tells what it could not deliver
  return left_holdings;
}

std::vector<CatalogueLoader::FileLoad> CatalogueLoader::Load(const std::vector<LoadInput>& inputs,
                                                             const LoadOptions& options) {
  // Holdings find their bibliographic records among those stored before;
  // the files given as holdings are said last.
  std::vector<LoadInput> ordered = inputs;
  std::stable_partition(ordered.begin(), ordered.end(),
                        [](const LoadInput& i) { return i.kind != RecordKind::kHoldings; });
  const bool own = !in_transaction_;
  if (own) BeginTransaction();
  std::vector<FileLoad> loads;
  try {
    LoadState state;
    catalogue_lines_.clear();
    for (const RecordKind kind : {RecordKind::kBibliographic, RecordKind::kAuthority, RecordKind::kHoldings}) {
      state.catalogue_highest[KindIndex(kind)] = HighestStoredId(kind);
      // New ids go on from the highest the program can reach; those above
      // stay where they are, out of its reach.
      if (const std::int64_t above = StoredAboveLargest(kind); above > 0)
        catalogue_lines_.push_back("the catalogue holds " + std::to_string(above) + " " + KindWord(kind) +
                                   " record(s) under ids above " + std::to_string(LargestId()) +
                                   ", which no request reaches: such a catalogue should be made afresh");
    }
    if (options.ids == IdRule::kAssign) PlanIds(ordered, state);
    std::vector<bool> left_holdings;
    for (const LoadInput& input : ordered) {
      loads.emplace_back().path = input.path;
      left_holdings.push_back(LoadPass(input, options, Pass::kAllButHoldings, state, loads.back()));
    }
    for (std::size_t i = 0; i < ordered.size(); ++i) {
      if (left_holdings[i]) LoadPass(ordered[i], options, Pass::kHoldings, state, loads[i]);
    }
    if (own) Commit();
  } catch (const std::exception&) {
    if (own) Rollback();
    throw;
  }
  return loads;
}

CatalogueLoader::FileLoad CatalogueLoader::LoadFile(RecordKind kind, const std::string& path,
                                                    const LoadOptions& options) {
  return Load({{kind, path}}, options).front();
}

}  // namespace quillmend::tools
