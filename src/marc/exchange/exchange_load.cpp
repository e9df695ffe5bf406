// The exchange format: the structure test, the load (leader repair, the
// character-set decision, order preparation, reading the directory with its
// special cases, decomposition, the reorder test) and the write.
#include "marc/utf8_marc_record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <functional>
#include <utility>

#include "charset/utf8_check.h"
#include "common/ascii.h"
#include "marc/charset/charset_internal.h"
#include "marc/exchange/load_state.h"
#include "marc/record/byte_scan.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

using internal::FieldEntry;
using internal::kDelimiter;
using internal::kEndOfField;
using internal::kEndOfRecord;
using internal::Mid;
using internal::RecordNumber;

namespace {

// The modifier letter right half ring (U+02BE) is stored as the modifier
// apostrophe (U+02BC) in UTF-8 data; same length, so offsets stay right.
constexpr std::string_view kModifierHalfRing = "\xca\xbe";
constexpr std::string_view kModifierApostrophe = "\xca\xbc";

void ReplaceModifierHalfRing(char* data, size_t size) {
  static_assert(kModifierHalfRing[0] == kModifierApostrophe[0]);
  for (char* p = data; size > 1;) {
    char* const lead = static_cast<char*>(std::memchr(p, kModifierHalfRing[0], size - 1));
    if (lead == nullptr) return;
    if (lead[1] == kModifierHalfRing[1]) lead[1] = kModifierApostrophe[1];
    size -= static_cast<size_t>(lead + 1 - p);
    p = lead + 1;
  }
}

// Inserts blanks before the last "45" of the leader so that it stands at
// leader/20-21. The number of blanks inserted: 0 when none were.
size_t RepairLeader(std::string& input) {
  // Nearly every leader ends "4500": a "45" from leader/20 on is the last
  // one, and it stands where it should.
  if (input.size() >= 24) {
    const char* const l = input.data();
    if ((l[20] == '4' && l[21] == '5') | (l[21] == '4' && l[22] == '5') | (l[22] == '4' && l[23] == '5'))
      return 0;
  }
  const std::string_view leader = Mid(input, 0, 24);
  const size_t at = leader.rfind("45");
  if (at == std::string_view::npos || at >= 20) return 0;
  input.insert(at, 20 - at, ' ');
  return 20 - at;
}

// A tag as a note shows it: three digits as they stand, anything else
// quoted.
std::string ShownTag(std::string_view tag) {
  return tag.size() == 3 && internal::IsNumericTag(tag) ? std::string(tag) : common::QuotedOctets(tag);
}

// Lengths of the positional 007 by category of material.
struct Category007 {
  char category;
  size_t length;
};
constexpr std::array<Category007, 15> kCategories007{{{'a', 8}, {'c', 14}, {'d', 16}, {'f', 10},
                                                      {'g', 10}, {'h', 13}, {'k', 6}, {'m', 23},
                                                      {'o', 2}, {'q', 2}, {'r', 11}, {'s', 14},
                                                      {'t', 2}, {'v', 9}, {'z', 2}}};

// Position of a subfield of a subfield-form 007, by code and categories.
struct Position007 {
  char code;
  size_t position;
  std::string_view categories;
};
constexpr std::array<Position007, 27> kPositions007{{
    {'b', 1, "acdfghkmoqrstuv"}, {'d', 3, "acdfghkmrsv"}, {'e', 4, "acdghkmrsv"},
    {'e', 5, "f"},               {'f', 5, "acdghkmrsv"},  {'f', 6, "f"},
    {'g', 6, "acgmrsv"},         {'g', 9, "fh"},          {'h', 7, "agmrsv"},
    {'h', 9, "c"},               {'h', 10, "h"},          {'i', 8, "gmrsv"},
    {'i', 10, "c"},              {'i', 11, "h"},          {'j', 9, "mrs"},
    {'j', 11, "c"},              {'j', 12, "h"},          {'k', 10, "ms"},
    {'k', 12, "c"},              {'l', 11, "ms"},         {'l', 13, "c"},
    {'m', 12, "ms"},             {'n', 13, "ms"},         {'o', 14, "m"},
    {'p', 15, "m"},              {'q', 16, "m"},          {'4', 17, "m"},
}};

// A 007 given in subfield form, rebuilt in its positional form.
std::string Positional007(std::string_view data) {
  if (!data.empty() && data[0] == kDelimiter) data = Mid(data, 2);
  if (data.empty()) return {};
  const char category = data[0];
  size_t length = 0;
  for (const Category007& c : kCategories007)
    if (c.category == category) length = c.length;
  if (length == 0) {
    std::string out(data);
    for (char& ch : out)
      if (ch == kDelimiter) ch = internal::kFill;
    return out;
  }
  std::string out(length, internal::kFill);
  out[0] = category;
  for (size_t d = data.find(kDelimiter); d != std::string_view::npos;) {
    const size_t next = data.find(kDelimiter, d + 1);
    const std::string_view code = Mid(data, d + 1, 1);
    const std::string_view value =
        next == std::string_view::npos ? Mid(data, d + 2) : Mid(data, d + 2, next - std::min(next, d + 2));
    d = next;
    if (code.empty()) continue;
    for (const Position007& p : kPositions007) {
      if (p.code != code[0] || p.categories.find(category) == std::string_view::npos) continue;
      for (size_t i = 0; i < value.size() && p.position + i < out.size(); ++i) out[p.position + i] = value[i];
      break;
    }
  }
  return out;
}

bool IsPrintableAscii(char c) { return common::IsAsciiPrintable(static_cast<unsigned char>(c)); }

std::string LeaderLengthsNote(std::string_view leader) {
  return "leader/10-11 " + common::QuotedOctets(leader.substr(10, 2)) + " and leader/20-23 " +
         common::QuotedOctets(leader.substr(20, 4)) + " are written as \"22\" and \"4500\"";
}

}  // namespace

std::string UnprintableLeaderReason(std::string_view leader) {
  // Leader/20-23 are the entry map, which the write gives every record as
  // "4500": whatever octets they hold are the leader-lengths repair.
  for (size_t i = 0; i < leader.size(); ++i)
    if ((i < 20 || i > 23) && !IsPrintableAscii(leader[i]))
      return "its leader " + common::QuotedOctets(leader) + " holds octets outside 0x20-0x7E";
  return {};
}

std::string NotUtf8Reason(std::string_view record) {
  if (record.size() <= 24 || record[9] != 'a') return {};
  const size_t bad = charset::FirstInvalidUtf8(record.substr(24));
  if (bad == std::string_view::npos) return {};
  return "its leader/09 says UTF-8, and the octet at byte " + std::to_string(24 + bad) +
         " of the record begins no well-formed UTF-8 character";
}

std::vector<ExchangeField> ExchangeFields(std::string_view record) {
  std::vector<ExchangeField> fields;
  bool digits = false;
  const int64_t base = record.size() > 24 ? RecordNumber(record.substr(12, 5), &digits) : 0;
  if (!digits || base <= 24 || static_cast<uint64_t>(base) > record.size()) return {};
  const std::string_view data = record.substr(static_cast<size_t>(base));
  for (size_t at = 24; at + 12 < static_cast<size_t>(base); at += 12) {
    bool length_digits = false;
    bool start_digits = false;
    const int64_t length = RecordNumber(record.substr(at + 3, 4), &length_digits);
    const int64_t start = RecordNumber(record.substr(at + 7, 5), &start_digits);
    if (!length_digits || !start_digits || length < 1 || static_cast<uint64_t>(start) > data.size() ||
        static_cast<uint64_t>(length) > data.size() - static_cast<uint64_t>(start))
      return {};
    fields.push_back({record.substr(at, 3), data.substr(static_cast<size_t>(start), static_cast<size_t>(length - 1))});
  }
  return fields;
}

bool Utf8MarcRecordClass::IsMarc(std::string_view record) {
  is_marc_error_text_.clear();
  auto fail = [this](const char* message) {
    is_marc_error_text_ = message;
    return false;
  };
  // The least a record can be: a leader, the directory's terminator and
  // the record's.
  if (record.size() < 26) return fail("Too short to be a MARC record");
  bool length_digits = false;
  const int64_t length = RecordNumber(record.substr(0, 5), &length_digits);
  if (!length_digits) return fail("First 5 characters not all numeric");
  if (length > static_cast<int64_t>(record.size()))
    return fail("Record length in leader does not match actual record length");
  const int64_t base = RecordNumber(record.substr(12, 5));
  if (base > length) return fail("Base address of data longer than record length");
  if (base < 1) return fail("Base address of data unacceptable");
  if (record[static_cast<size_t>(base - 1)] != kEndOfField)
    return fail("Directory does not end with end-of-field character");
  if (record.back() != kEndOfRecord) return fail("Record does not end with end-of-record character");
  if (record[record.size() - 2] != kEndOfField)
    return fail("Last field does not end with end-of-field character");
  return true;
}

void Utf8MarcRecordClass::MarcRecordIn(std::string_view record) {
  // A record loaded again from the text held now is copied before that
  // text is let go.
  std::string reloaded;
  const std::less<const char*> before;
  if (!record.empty() && !before(record.data(), input_text_.data()) &&
      before(record.data(), input_text_.data() + input_text_.size())) {
    reloaded.assign(record);
    record = reloaded;
  }
  // The copy takes the room of the last record's text.
  std::string input = std::move(input_text_);
  input_text_.clear();
  input.assign(record);
  // The leader is cleared or set on every way out below; a reused one
  // keeps its size, so that it is set in line.
  directory_text_.clear();
  ClearRecord();
  is_authority_ = false;
  characters_decomposed_ = false;
  // The short strings every load sets are set in line (SetShort): a
  // library assignment is a call, and a copy call, for an octet or two.
  internal::SetShort<1>(encoding_scheme_, " ");
  flds_with_sfds_out_of_order_.clear();
  flds_out_of_order_ = subfields_out_of_order_ = marc_record_modified_ = false;
  made_by_new_record_ = fld_order_changed_ = sfd_order_changed_ = false;
  repair_text_.clear();
  repair_notes_.clear();
  loses_data_ = false;
  // On the ways out before the load the text is dropped, but its room is
  // kept for the next record (a change of set loads an empty record).
  if (record.empty()) {
    input.clear();
    input_text_ = std::move(input);
    leader_.clear();
    FldPointer(-1);
    return;
  }

  size_t leader_blanks = RepairLeader(input);
  bool accepted = IsMarc(input);
  if (leader_blanks > 0 && !accepted) {
    // The repair is made only where it gives a consistent record: a "45"
    // early in the leader may be a base address, with the entry map blank.
    input.assign(record);
    leader_blanks = 0;
    accepted = IsMarc(input);
  }
  if (!accepted) {
    input.clear();
    input_text_ = std::move(input);
    FldChangedClearAll();
    leader_ = std::string(Mid(record, 0, 24));
    return;
  }
  find_tag_list_.clear();
  charset_in_ = charset_in_setting_;
  internal::SetShort<24>(leader_, input.data());  // IsMarc saw at least 26 octets
  if (leader_blanks > 0) [[unlikely]]
    NoteRepair("Leader", std::to_string(leader_blanks) + " blank(s) put in before the \"45\" at leader/" +
                             std::to_string(20 - leader_blanks) + ", which now stands at leader/20",
               NoteLoss::kSomething);
  // The write gives every record the indicator and code counts and the
  // entry map of the fields it writes.
  if (std::memcmp(leader_.data() + 10, "22", 2) != 0 || std::memcmp(leader_.data() + 20, "4500", 4) != 0)
    [[unlikely]]
    NoteRepair("Leader", LeaderLengthsNote(leader_), NoteLoss::kNothing);
  is_authority_ = leader_[6] == 'z';
  format_code_ = SetFormatCode(leader_);

  const FormatFamily family = FamilyOfFormat(format_code_);
  if (orders_pending_) {
    orders_pending_ = false;
    PrepareFldOrder(family);
  }
  PrepareSfdOrder(family);

  internal::SetShort<1>(encoding_scheme_, &leader_[9]);
  if (leader_[9] == 'a') {
    internal::SetShort<1>(charset_in_, "U");
  } else if (charset_in_ == "U") {
    charset_in_ = std::string(CharacterSetOfCensus(CharacterizeCharacterSet(input)));
  }

  const int64_t base = RecordNumber(std::string_view(leader_).substr(12, 5));
  const std::string wanted = ulc_flag_ ? "ULC" : charset_out_;
  CharacterSetOut(charset_in_);

  // The directory ends at the first field terminator after the leader.
  // The base address nearly always tells where: the entries before it are
  // then found all digits, and so without a terminator, as the load reads
  // them. Until then that end is only presumed, and is made sure of before
  // anyone else can see the directory: not while a hook may run.
  LoadState load(load_decompositions_room_);
  const size_t presumed_end = static_cast<size_t>(base) - 1;
  if (base > 24 && static_cast<size_t>(base) <= input.size() && (presumed_end - 24) % 12 == 0 &&
      input[presumed_end] == kEndOfField && !context_->yield_hook) {
    directory_text_.assign(input, 24, presumed_end - 24);
    load.directory_presumed = true;
  } else {
    const size_t dir_end = input.find(kEndOfField, 24);
    directory_text_.assign(input, 24, dir_end == std::string::npos ? std::string::npos : dir_end - 24);
    if (dir_end != presumed_end) NoteDirectoryEnd(24 + directory_text_.size(), presumed_end);
  }
  input_text_ = std::move(input);
  if (base >= 0 && static_cast<size_t>(base) < input_text_.size())
    load.data_area = std::string_view(input_text_)
                         .substr(static_cast<size_t>(base), input_text_.size() - static_cast<size_t>(base) - 1);
  // The fields are read from the record's own text, not from a copy of its
  // data area, unless UTF-8 data holds a half ring, which is stored
  // otherwise: that one record's data area is mended in a copy.
  if (charset_in_ == "U" && load.data_area.find(kModifierHalfRing) != std::string_view::npos) {
    load.data_area_as_read = load.data_area;
    load.data_area_mended.assign(load.data_area);
    ReplaceModifierHalfRing(load.data_area_mended.data(), load.data_area_mended.size());
    load.data_area = load.data_area_mended;
  }

  struct LoadRunning {  // releases only: the record lets go of the state
    Utf8MarcRecordClass& record;
    ~LoadRunning() { record.load_ = nullptr; }
  } running{*this};
  load_ = &load;
  try {
    LoadFields(load, wanted);
  } catch (...) {
    EndInterruptedLoad(load);
    throw;
  }
}

void Utf8MarcRecordClass::EndInterruptedLoad(LoadState& load) {
  // No subfield is left without its forms, nor a field without its mark:
  // the forms are left pending, to be made when first needed.
  load.loading_fields = false;
  load.area = {};
  if (std::exchange(load.defer_forms, false)) pending_forms_ = FormsBasisNow();
  SetDeferredLoadMarks(load);
  if (load.directory_presumed) MakeSureOfDirectoryEnd(load);
}

void Utf8MarcRecordClass::LoadFields(LoadState& load, const std::string& wanted) {
  // With no hook to yield to, no one sees the fields' changed marks while
  // the load runs: the own path leaves them off (LoadState::marks_deferred).
  load.marks_deferred = !context_->yield_hook;
  // Forms wait for the fields' final text, and then for someone to need
  // one (MakePendingForms).
  load.defer_forms = true;
  const bool decomposing = charset_in_ == "U" && !disable_utf8_decomposition_;
  const bool decomposes = decomposing && !DecompositionBypassed();
  load.decompose = decomposes;
  load.mark_lead = !decomposes || context_->yield_hook;
  LoadFieldsFromDirectory(load);
  if (!load.data_area_as_read.empty()) [[unlikely]]
    NoteHalfRings(load);
  load.decompose = false;
  if (decomposing) DecomposeAfterLoad(load);
  if (charset_in_ == "U" && !decomposes) NoteTextNotUtf8();
  load.defer_forms = false;
  pending_forms_ = FormsBasisNow();

  if (wanted != (ulc_flag_ ? "ULC" : charset_out_)) {
    load.in_sequence = false;  // the fields are set again
    CharacterSetOut(wanted);
  } else if (utf8_mode_ && load.mark_lead && AnyFieldMayHoldDoubleOrHalfMarks(load.data_area)) {
    // Every data field of a load that decomposed its text is of ASCII or
    // was passed over by a pass that tells whether it met a lead of a mark
    // (the own path's split, or the walk after the load, which takes the
    // general path's fields too); the load changes no field's text after
    // that pass. When none met one, no field holds a mark, as what
    // decomposition puts in holds no lead, and the search is left out.
    load.in_sequence = false;
    // The double-width pass only reads UTF-8; MARC-8 and variant octets
    // stay as they came. Without a field it could change, its walk is left
    // out: ClearLoadMarks below leaves the cursor as that walk would.
    AdjustDoubleHalfDiacriticsAllFields();
  }
  const bool in_sequence = load.in_sequence;
  MarkModifiedIfReordered(load);
  ClearLoadMarks(load, in_sequence);
  // Every entry was all digits, or the directory's end was made sure of.
  assert(!load.directory_presumed);
}

namespace {

// A number of a directory entry, which may be cut short.
int64_t EntryNumber(std::string_view entry, size_t pos, size_t len) { return RecordNumber(Mid(entry, pos, len)); }

// The tag's number (-1 for a tag not of three digits), the length and
// the start of a directory entry.
struct EntryValues {
  int number;
  int64_t length;
  int64_t start;
};

// An entry that is not twelve digits, read as each of its parts allows.
EntryValues LenientEntry(std::string_view entry) {
  EntryValues values{-1, 0, 0};
  const std::string_view tag = Mid(entry, 0, 3);
  if (tag.size() == 3) {
    bool digits = false;
    const int64_t number = RecordNumber(tag, &digits);
    if (digits) values.number = static_cast<int>(number);
  }
  values.length = EntryNumber(entry, 3, 4);
  values.start = EntryNumber(entry, 7, 5);
  return values;
}

// The tag's number, the length and the start of an entry of twelve
// digits, as nearly every one is: each octet tested once, in two words
// (octets 0-7 and 4-11), and the numbers joined in the words. False leaves
// the entry to LenientEntry. bench/marc_roundtrip: 2.6 % slower with the
// three numbers read by RecordNumber instead, 41 pairs, 2026-12.
inline bool AllDigitEntry(std::string_view entry, int& number, int64_t& length,
                          int64_t& start) {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  } else {
    if (entry.size() != 12) return false;
    uint64_t head;
    uint64_t tail;
    std::memcpy(&head, entry.data(), 8);
    std::memcpy(&tail, entry.data() + 4, 8);
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    // Every octet at least '0' and at most '9': neither subtracting '0' nor
    // adding 0x7F - '9' carries into an octet's high bit. An octet's own high
    // bit needs no test of its own: the lowest octet that is not a digit has
    // no borrow or carry coming in, and below '0' its difference, above '9'
    // up to 0xB9 its sum, and from 0xBA its difference has the high bit set.
    const auto non_digits = [](uint64_t word) { return (word - kOnes * '0') | (word + kOnes * (0x7F - '9')); };
    if ((non_digits(head) | non_digits(tail)) & kHigh) return false;
    // The tag's digits t0 t1 t2, t0 lowest: times 1 + 10 * 256 the second
    // octet is 10 * t0 + t1 and the third 10 * t1 + t2; t0 and that third
    // octet kept, times 1 + 100 * 65536 the upper half is 100 * t0 + 10 * t1
    // + t2, with no carry into it or into anything above it that is kept.
    const auto tag = static_cast<uint32_t>(head - kOnes * '0');
    number = static_cast<int>((((tag * 0xA01u) & 0xFF00FFu) * 0x640001u) >> 16);
    // The values of octets 3-10, octet 3 lowest, joined in place: each octet
    // with the next into pairs, each pair with the next into the numbers of
    // octets 3-6 (the length) and 7-10, none carrying into its neighbour;
    // octet 11 added.
    uint64_t word;
    std::memcpy(&word, entry.data() + 3, 8);
    uint64_t v = word - kOnes * '0';
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
    length = static_cast<int64_t>(v & 0xFFFF);
    // The last digit's value as its low four bits: the start is seen to be
    // no less than 0.
    start = static_cast<int64_t>(v >> 32) * 10 + static_cast<int64_t>((tail >> 56) & 0xF);
    return true;
  }
}

}  // namespace

// A field of a load the general path takes, which may link it anywhere.
void Utf8MarcRecordClass::AddLoadedField(LoadState& load, int entry, std::string_view tag,
                                         std::string_view indicators, std::string_view data) {
  load.in_sequence = false;
  load.entry = entry;
  load.field_trimmed = false;
  FldAdd(tag, indicators, data, false);
  load.entry = 0;
  if (std::exchange(load.field_trimmed, false)) NoteTrimmedBlanks(tag, entry);
}

void Utf8MarcRecordClass::NoteTrimmedBlanks(std::string_view tag, int entry) {
  NoteFieldRepair(tag, entry, "blanks at the ends of its subfields are not stored", NoteLoss::kNothing,
                  NoteKind::kTidy);
}

void Utf8MarcRecordClass::NoteRuleChanges(std::string_view tag, int number, int entry, std::string_view data,
                                          int before) {
  const auto note = [&](std::string_view what, NoteLoss loss) { NoteFieldRepair(tag, entry, what, loss); };
  const size_t length_008 = format_code_ == "H" ? 32 : 40;
  if (FldCount() == before) {
    if (number == 8) {
      note(data.empty() || data.size() > 40 ? "dropped: a second 008"
                                            : "a second 008: its text is written over the first's",
           NoteLoss::kSomething);
    } else if (!internal::IsNumericTag(tag)) {
      note("dropped: its tag is not three digits", NoteLoss::kSomething);
    } else {
      note("dropped: the record holds as many fields as a record can", NoteLoss::kSomething);
    }
    return;
  }
  const FieldEntry& added = fields_[static_cast<size_t>(before)];
  if (added.tag != tag) note("stored as " + added.tag + ", the tag its $6 gives", NoteLoss::kSomething);
  if (added.deleted) note("dropped: its OCLC number repeats another 035's", NoteLoss::kNothing);
  const bool control = number >= 0 ? number < 10 : tag.starts_with("00");
  if (!control) {
    if (!data.empty() && data.size() <= 2) note("dropped: it holds nothing after its indicators", NoteLoss::kNothing);
    if (data.size() > 2 && data[2] != kDelimiter)
      note("the text before its first delimiter is stored as $a", NoteLoss::kNothing);
    const std::string_view ind = Mid(data, 0, 2);
    std::string stored = (std::string(ind) + "  ").substr(0, 2);
    if (force_invalid_indicators_) {
      for (char& c : stored)
        if (!internal::IsValidIndicator(c)) c = ' ';
    }
    if (ind.size() == 2 && stored != ind) {
      // Exports write a blank indicator as "#", "_" or "-".
      const auto blank_form = [](char c) { return c == '#' || c == '_' || c == '-'; };
      const bool forms = (stored[0] == ind[0] || blank_form(ind[0])) && (stored[1] == ind[1] || blank_form(ind[1]));
      note("indicators " + common::QuotedOctets(ind) + " are stored as " + common::QuotedOctets(stored),
           forms ? NoteLoss::kNothing : NoteLoss::kSomething);
    }
  } else if (data.find(kDelimiter) != std::string_view::npos) {
    if (number == 7) {
      note("rebuilt in positional form from its subfields", NoteLoss::kSomething);
    } else if (data[0] == kDelimiter) {
      note("its leading delimiter and subfield code are dropped", NoteLoss::kSomething);
    }
  }
  if (number == 8 && !data.empty() && data.size() != length_008) {
    // What a cut takes is lost unless it says nothing: blanks and fill
    // characters.
    const std::string_view cut = Mid(data, length_008);
    const bool empty_cut =
        std::all_of(cut.begin(), cut.end(), [](char c) { return c == ' ' || c == internal::kFill; });
    note((data.size() < length_008 ? "padded with blanks from " : "cut from ") + std::to_string(data.size()) +
             " to " + std::to_string(length_008) + " octets",
         empty_cut ? NoteLoss::kNothing : NoteLoss::kSomething);
  }
}

bool Utf8MarcRecordClass::MakeSureOfDirectoryEnd(LoadState& load) {
  load.directory_presumed = false;
  const void* end = std::memchr(directory_text_.data(), kEndOfField, directory_text_.size());
  if (end == nullptr) return false;
  directory_text_.resize(static_cast<size_t>(static_cast<const char*>(end) - directory_text_.data()));
  return true;
}

void Utf8MarcRecordClass::NoteDirectoryEnd(size_t end, size_t base_end) {
  const std::string where = "octet " + std::to_string(end);
  if (end < base_end) {
    NoteRepair("Directory",
               "ends at the field terminator at " + where + ", before octet " + std::to_string(base_end) +
                   " where the base address ends it: the " + std::to_string(base_end - end) +
                   " octet(s) between are not read",
               NoteLoss::kSomething);
  } else {
    NoteRepair("Directory",
               "ends at " + where + ", not at octet " + std::to_string(base_end) + " where the base address ends it",
               NoteLoss::kSomething);
  }
}

void Utf8MarcRecordClass::NoteRepair(std::string_view subject, std::string_view what, NoteLoss loss, int entry,
                                     NoteKind kind) {
  loses_data_ = loses_data_ || loss == NoteLoss::kSomething;
  const auto keep = [&] {
    repair_notes_.push_back({entry, loss == NoteLoss::kSomething, kind == NoteKind::kTidy,
                             std::string(subject).append(": ").append(what)});
  };
  // The last line, when it is about the same subject, takes the note.
  const size_t last = repair_text_.rfind('\n');
  const std::string_view line = std::string_view(repair_text_).substr(last == std::string::npos ? 0 : last + 1);
  if (!line.empty() && line.starts_with(subject) && line.substr(subject.size()).starts_with(": ")) {
    if (line.find(what) == std::string_view::npos) {
      repair_text_.append("; ").append(what);
      keep();
    }
    return;
  }
  if (!repair_text_.empty()) repair_text_ += '\n';
  repair_text_.append(subject).append(": ").append(what);
  keep();
}

void Utf8MarcRecordClass::NoteFieldRepair(std::string_view tag, int entry, std::string_view what, NoteLoss loss,
                                          NoteKind kind) {
  NoteRepair("Field " + ShownTag(tag) + " (directory entry " + std::to_string(entry) + ")", what, loss, entry, kind);
}

std::string_view Utf8MarcRecordClass::RepairedFieldData(std::string_view area, std::string_view tag, int entry,
                                                        int64_t start, int64_t length) {
  if (start < 0 || static_cast<uint64_t>(start) >= area.size()) {
    NoteFieldRepair(tag, entry, "dropped: its entry starts beyond the end of the data", NoteLoss::kSomething);
    return {};
  }
  // Where a field is an octet or two longer than its entry says, the
  // entries after it start on or just before the terminator of the field
  // before them: each such field begins after that terminator.
  auto begin = static_cast<size_t>(start);
  std::string what;
  if (begin > 0 && area[begin - 1] != kEndOfField) {
    const size_t terminator = area.substr(begin, 3).find(kEndOfField);
    if (terminator == std::string_view::npos) {
      // Its entry starts inside another field, whose pieces it would
      // take: the directory is not that of these fields.
      NoteRepair("Directory", "the " + std::string(kDirectoryOutOfLine), NoteLoss::kSomething);
      NoteFieldRepair(tag, entry, "dropped: its entry starts inside another field", NoteLoss::kSomething);
      return {};
    }
    begin += terminator + 1;
    what = terminator == 0 ? "its entry starts on the field terminator of the field before it"
                           : "its entry starts " + std::to_string(terminator) +
                                 " octet(s) before the field terminator of the field before it";
    what += ": it is read from after that terminator; ";
  }
  const auto size = static_cast<size_t>(length);
  // A field reads to its first terminator, which may lie up to two octets
  // past its entry's end.
  const std::string_view stretch = Mid(area, begin, size + 2);
  const size_t terminator = stretch.find(kEndOfField);
  if (terminator != std::string_view::npos && terminator + 1 > size) {
    what += "read to the field terminator " + std::to_string(terminator + 1 - size) +
            " octet(s) past its entry's end";
    NoteFieldRepair(tag, entry, what, NoteLoss::kSomething);
    return stretch.substr(0, terminator);
  }
  const std::string_view own = stretch.substr(0, std::min(size, stretch.size()));
  const bool past_end = own.size() < size;
  if (past_end)
    what += "its entry runs " + std::to_string(size - own.size()) + " octet(s) past the end of the data; ";
  if (terminator == std::string_view::npos) {
    what += "no field terminator at its end: its " + std::to_string(own.size()) + " octet(s) are kept";
    NoteFieldRepair(tag, entry, what, NoteLoss::kSomething);
    return own;
  }
  if (terminator == 0) {
    what += "dropped: a field terminator ends it before its first octet";
  } else if (terminator + 1 < size) {
    what += "shortened: a field terminator ends it after " + std::to_string(terminator) + " of the " +
            std::to_string(size - 1) + " octet(s) its entry gives";
  } else if (!what.empty()) {
    what.resize(what.size() - 2);  // only its start was repaired
  }
  if (!what.empty()) NoteFieldRepair(tag, entry, what, NoteLoss::kSomething);
  return own.substr(0, terminator);
}

void Utf8MarcRecordClass::LoadFieldsFromDirectory(LoadState& load) {
  ClearRecord();
  load.loading_fields = true;
  load.max_key_field = -1;
  // The data area is copied into the store of texts once, whole, and the
  // fields' texts are split where they lie in it (SplitPlainSubfields),
  // with no copy of each of their own; not while a yield hook may run,
  // which could edit the record.
  if (!context_->yield_hook) {
    load.area = load.data_area;
    load.area_base = texts_.AppendLeavingRoom(load.data_area, internal::kSplitReadRoom);
  }
  // A field the general path takes may pack the store, which moves what it
  // holds: the copy is given up then.
  const std::uint32_t area_swaps = texts_.swaps();
  const auto keep_area = [this, &load, area_swaps] {
    if (texts_.swaps() != area_swaps) load.area = {};
  };
  std::string text_001;
  load.in_sequence = true;
  load.subfields_moved = false;
  std::string_view dir = directory_text_;
  // One field's load from its entry's parts. It is written out twice
  // below: for an entry of twelve digits, as nearly every one is, the sizes
  // of the entry and its tag are known where it is written, and fewer values
  // are kept aside across the calls. In line at both: without the
  // annotation the round trip ran 0.7 % slower (bench/marc_roundtrip, 31
  // pairs, 2026-12) and took 2.3 % more instructions (callgrind).
  const auto load_entry = [&](int entry_number, std::string_view entry, std::string_view tag, int number,
                              int64_t length, int64_t start) __attribute__((always_inline)) {
    if (length < 2) {
      NoteFieldRepair(tag, entry_number, "dropped: its entry gives a length below 2", NoteLoss::kSomething);
      return;
    }
    // The field's data is what its entry gives, less the field terminator
    // that ends it; only a terminator is taken off.
    std::string_view data;
    const std::string_view area = load.data_area;
    if (static_cast<uint64_t>(start) < area.size() &&
        static_cast<uint64_t>(length) <= area.size() - static_cast<uint64_t>(start) &&
        area[static_cast<size_t>(start + length - 1)] == kEndOfField) [[likely]] {
      data = std::string_view(area.data() + start, static_cast<size_t>(length - 1));
    } else {
      data = RepairedFieldData(area, tag, entry_number, start, length);
    }
    const int before = FldCount();
    bool own_path = false;  // which keeps the greatest key read up itself
    // A tag of three digits is a control tag below 10.
    const bool control = number >= 0 ? number < 10 : tag.starts_with("00");
    if (!control) {
      if (remove_duplicative_035_ && number == 35 && Mid(data, 4) == text_001) {
        NoteFieldRepair(tag, entry_number, "dropped: it repeats the 001", NoteLoss::kNothing);
        return;
      }
      own_path = LoadPlainField(load, tag, number, entry_number, data);
      if (!own_path) {
        AddLoadedField(load, entry_number, tag, Mid(data, 0, 2), Mid(data, 2));
        keep_area();
      }
    } else if (data.find(kDelimiter) == std::string_view::npos) {
      own_path = LoadPlainControlField(load, tag, number, data);
      if (!own_path) {
        AddLoadedField(load, entry_number, tag, "", data);
        keep_area();
      }
      if (number == 1) text_001 = std::string(data);
    } else {
      if (number != 7) {
        AddLoadedField(load, entry_number, tag, "", data);
      } else {
        AddLoadedField(load, entry_number, tag, "", Positional007(data));
      }
      keep_area();
    }
    // What FldAdd's rules change or drop is noted; the own path takes only
    // fields those rules leave alone.
    if (!own_path) [[unlikely]]
      NoteRuleChanges(tag, number, entry_number, data, before);
    if (FldCount() > before) {
      if (!own_path &&
          (load.max_key_field < 0 || CompareOrderKeys(fields_[static_cast<size_t>(load.max_key_field)].order_key,
                                                      fields_[static_cast<size_t>(before)].order_key) < 0))
        load.max_key_field = before;
      FieldEntry& added = fields_[static_cast<size_t>(before)];
      added.directory_size = static_cast<std::uint8_t>(std::min(entry.size(), added.directory.size()));
      if (added.directory_size == added.directory.size()) {
        std::memcpy(added.directory.data(), entry.data(), added.directory.size());  // one move, no call
      } else {
        std::copy_n(entry.data(), added.directory_size, added.directory.data());
      }
      if (number == 8) fld008_length_ = static_cast<int>(data.size());
    }
  };
  int entry_number = 0;  // from 1, as notes name entries
  for (size_t at = 0; at < dir.size(); at += 12) {
    std::string_view entry = Mid(dir, at, 12);
    // The tag's number, -1 for a tag not of three digits: the tests of the
    // tag here and on the load's own path are of it, each one comparison.
    int number;
    int64_t length;
    int64_t start;
    ++entry_number;
    if (AllDigitEntry(entry, number, length, start)) {
      load_entry(entry_number, std::string_view(entry.data(), 12), std::string_view(entry.data(), 3), number, length,
                 start);
    } else {
      // An entry not all digits may hold a field terminator, which ends the
      // directory where its end is only presumed.
      if (load.directory_presumed) {
        const size_t presumed_end = 24 + directory_text_.size();
        if (MakeSureOfDirectoryEnd(load)) NoteDirectoryEnd(24 + directory_text_.size(), presumed_end);
        dir = directory_text_;
        if (at >= dir.size()) break;
        entry = Mid(dir, at, 12);
      }
      const EntryValues values = LenientEntry(entry);
      load_entry(entry_number, entry, Mid(entry, 0, 3), values.number, values.length, values.start);
    }
  }
  load.directory_presumed = false;  // every entry was all digits, or the end made sure of
  load.loading_fields = false;
  load.area = {};
}

namespace {

// Decomposition replaces only characters that start with an octet of 0x80
// or above; a field of ASCII text is not even put together.
bool HoldsNonAscii(const internal::FieldEntry& field, std::string_view texts) {
  return internal::AnyUsedSlot(field, [&texts](const internal::SubfieldEntry& e) {
    return internal::HasHighOctet(internal::RecordStorage::SpanOf(texts, e.code)) ||
           internal::HasHighOctet(internal::RecordStorage::SpanOf(texts, e.text));
  });
}

std::string NotUtf8Note(size_t bad) { return "its text is not UTF-8 from octet " + std::to_string(bad + 1) + " on"; }

}  // namespace

void Utf8MarcRecordClass::NoteTextNotUtf8() {
  // Without the decomposition's walk nothing reads the text as UTF-8, yet
  // a record that claims it and holds other octets is said all the same.
  std::string joined;
  for (int i = 0, count = FldCount(); i < count; ++i) {
    const FieldEntry& f = fields_[static_cast<size_t>(i)];
    if (f.deleted || internal::InControlTagRange(f.tag) || !HoldsNonAscii(f, texts_)) continue;
    joined.clear();
    internal::AppendFieldText(f, texts_, joined);
    if (const size_t bad = charset::FirstInvalidUtf8(joined); bad != std::string::npos) [[unlikely]]
      NoteFieldRepair(f.tag, DirectoryEntryOf(f), NotUtf8Note(bad), NoteLoss::kSomething);
  }
}

int Utf8MarcRecordClass::DirectoryEntryOf(const FieldEntry& field) const {
  const std::string_view entry(field.directory.data(), field.directory_size);
  for (size_t at = 0; !entry.empty() && at + entry.size() <= directory_text_.size(); at += 12)
    if (std::string_view(directory_text_).substr(at, entry.size()) == entry) return static_cast<int>(at / 12) + 1;
  return 0;
}

bool Utf8MarcRecordClass::DecomposesUtf8Loads() {
  return !disable_utf8_decomposition_ && !DecompositionBypassed();
}

bool Utf8MarcRecordClass::DecompositionBypassed() {
  if (bypass_decomposition_) return true;
  if (!registry_checked_) {
    registry_checked_ = true;
    if (referring_to_vuzoder_ok_) {
      const std::string value =
          ReadRegistryValue("HKEY_CURRENT_USER", "Software\\VB and VBA Program Settings\\VuzoderCat\\Preferences",
                            "BypassAutoDecompose");
      if (internal::AsciiUpper(value) == "TRUE") bypass_decomposition_ = true;
    }
  }
  return bypass_decomposition_;
}

void Utf8MarcRecordClass::DecomposeAfterLoad(LoadState& load) {
  characters_decomposed_ = false;
  if (DecompositionBypassed()) {
    load.mark_lead = true;
    return;
  }
  const int count = FldCount();
  // The character cursor each field split from its decomposed text would
  // have been left on. Only the last such setting shows: it is made once,
  // before the cursor is used again and at the end.
  std::array<char, 4> cursor_char{};
  size_t cursor_char_size = 0;
  const auto set_cursor = [&] {
    if (cursor_char_size > 0) char_.Utf8Char(std::string_view(cursor_char.data(), cursor_char_size));
    cursor_char_size = 0;
  };
  const std::vector<internal::LoadDecomposition>& notes = load.decompositions;
  size_t early = 0;  // the next field the load split from its decomposed text
  // While the fields are in sequence, with no hook that could have edited
  // them, every field came by the own path and none is deleted: the notes
  // alone tell which fields the walk would make current.
  const bool none_deleted = load.in_sequence && !context_->yield_hook;
  for (int i = 0; i < count; ++i) {
    // What is left of the walk below for the fields split from their
    // decomposed text, which mostly follow one another: the cursors they
    // move. Of such a run only the last field to move each shows, so the
    // run is looked through from its end, back to the last field whose
    // text was changed, and those settings made once.
    if (early < notes.size() && notes[early].field == i) {
      // The notes' fields rise, each by one at least: when the last one
      // is as far from the first as the notes are, they all follow one
      // another, as in a record the load took whole.
      const int first = i;
      size_t run_end = notes.size();
      if (notes.back().field - first != static_cast<int>(notes.size() - 1 - early)) {
        run_end = early + 1;
        while (run_end < notes.size() && notes[run_end].field == first + static_cast<int>(run_end - early)) ++run_end;
      }
      // Each looked for by a search of its own, back from the end of the
      // run, which ends where it is found: few branches, and each taken
      // once.
      const auto field_of = [&](size_t k) { return first + static_cast<int>(k - early); };
      const auto moves = [&](size_t k) {
        const bool deleted = !none_deleted && fields_[static_cast<size_t>(field_of(k))].deleted;
        return !(deleted | notes[k].ascii);
      };
      // The last field the walk would make current, -1 for none.
      size_t last = run_end;
      while (last > early && !moves(last - 1)) --last;
      const int touched = last > early ? field_of(last - 1) : -1;
      // 1 + the note of the last to move the character cursor, 0 for none.
      size_t cursor_from = last;
      while (cursor_from > early &&
             (static_cast<int>(moves(cursor_from - 1)) & (notes[cursor_from - 1].first_multi_size > 0)) == 0)
        --cursor_from;
      if (cursor_from == early) cursor_from = 0;
      // The last field whose text was changed, -1 for none.
      size_t changed_end = last;
      while (changed_end > early && (static_cast<int>(moves(changed_end - 1)) & notes[changed_end - 1].changed) == 0)
        --changed_end;
      const int last_changed = changed_end > early ? field_of(changed_end - 1) : -1;
      i = first + static_cast<int>(run_end - early);
      early = run_end;
      if (touched >= 0) {
        if (cursor_from > 0) {
          const internal::LoadDecomposition& done = notes[cursor_from - 1];
          static_assert(std::tuple_size_v<decltype(done.first_multi)> == std::tuple_size_v<decltype(cursor_char)>);
          cursor_char = done.first_multi;
          cursor_char_size = done.first_multi_size;
        }
        // The pattern of the last field changed stays active; only where
        // that field is the one made current last is it known fresh.
        if (last_changed >= 0) {
          SelectSfdOrderPattern(fields_[static_cast<size_t>(last_changed)].tag);
          characters_decomposed_ = true;
        }
        FldPointer(touched);
        if (last_changed == touched) active_pattern_stale_ = false;
      }
    }
    if (i >= count) break;
    const FieldEntry& f = fields_[static_cast<size_t>(i)];
    if (f.deleted || internal::InControlTagRange(f.tag) || !HoldsNonAscii(f, texts_)) continue;
    set_cursor();
    FldPointer(i);
    bool changed = false;
    // FldText, put together in a buffer the object keeps.
    std::string& joined = joined_scratch_;
    joined.clear();
    internal::AppendFieldText(f, texts_, joined);
    // The forward pass over well-formed text, in the room the load's own
    // pass keeps, as DecomposeUnicodeCharactersInString makes it first;
    // that takes any other text.
    std::string_view decomposed;
    std::string_view first_multi;
    std::string text;
    if (internal::DecomposeWellFormedText(joined, decompose_scratch_, decomposed, changed, first_multi,
                                          load.mark_lead)) {
      if (!first_multi.empty()) char_.Utf8Char(first_multi);
      if (changed) text.assign(decomposed);
    } else {
      load.mark_lead = true;  // the marks are among what that pass takes
      text = DecomposeUnicodeCharactersInString(joined, changed);
      // Text that is not UTF-8 reaches the decomposition, which reads it
      // as it can: that is said.
      if (const size_t bad = charset::FirstInvalidUtf8(joined); bad != std::string::npos) [[unlikely]]
        NoteFieldRepair(f.tag, DirectoryEntryOf(f),
                        NotUtf8Note(bad) + (changed ? ", and is decomposed as it stands" : ""), NoteLoss::kSomething);
    }
    if (changed) {
      load.in_sequence = false;  // the field is split again
      if (!f.plain_load || !ReloadPlainField(i, text)) FldText(text);
      characters_decomposed_ = true;
    }
  }
  set_cursor();
}

void Utf8MarcRecordClass::MarkModifiedIfReordered(LoadState& load) {
  // A load that kept every field and subfield in sequence leaves the walk
  // below nothing to find.
  if (std::exchange(load.in_sequence, false) && !load.subfields_moved) return;
  const int count = FldCount();
  // Fields moved are said whatever a field before them had moved of its
  // subfields.
  bool subfields_moved = false;
  for (int i = 0; i < count; ++i) {
    const FieldEntry& f = fields_[static_cast<size_t>(i)];
    if (f.next != i + 1 && f.next != -1) {
      marc_record_modified_ = true;
      NoteRepair("Fields", "put in the order the field-order rules give", NoteLoss::kNothing);
      return;
    }
    // A field kept as one run has its subfields in the order of its slots.
    const int slots = subfields_moved || f.subfields_run.size != 0
                          ? 0
                          : std::min(f.last_used, static_cast<int>(f.subfields.size()));
    for (int s = 0; s < slots; ++s) {
      const int next = f.subfields[static_cast<size_t>(s)].next;
      if (next != s + 1 && next != -1) {
        marc_record_modified_ = subfields_moved = true;
        break;
      }
      if (next == -1) break;
    }
    if (f.next == -1) return;
  }
}

void Utf8MarcRecordClass::NoteHalfRings(const LoadState& load) {
  // Each entry's octets as its numbers give them; one that lies outside the
  // data area has its own note already.
  const std::string_view area = load.data_area_as_read;
  for (size_t at = 0, entry = 1; at + 12 <= directory_text_.size(); at += 12, ++entry) {
    const std::string_view e = Mid(directory_text_, at, 12);
    const int64_t length = RecordNumber(Mid(e, 3, 4));
    const int64_t start = RecordNumber(Mid(e, 7, 5));
    if (start < 0 || length < 0 || static_cast<uint64_t>(start) >= area.size()) continue;
    if (Mid(area, static_cast<size_t>(start), static_cast<size_t>(length)).find(kModifierHalfRing) != std::string_view::npos)
      NoteFieldRepair(Mid(e, 0, 3), static_cast<int>(entry),
                      "its U+02BE (modifier letter right half ring) is stored as U+02BC", NoteLoss::kNothing,
                      NoteKind::kTidy);
  }
}

namespace {

// Where the data area is being written: the record object's buffer, whose
// room serves every write, after room for the leader and the largest
// directory. The writer keeps this in locals, so that a store of an octet
// cannot be taken to change it and nothing is read again after each store.
struct DataPlace {
  char* begin;
  char* at;
  char* limit;

  size_t Size() const { return static_cast<size_t>(at - begin); }
  bool Fits(size_t n) const { return static_cast<size_t>(limit - at) >= n; }
};

// The place after `storage` has grown so that `n` octets fit at `place.at`.
DataPlace Grow(std::string& storage, DataPlace place, size_t n) {
  const size_t head = static_cast<size_t>(place.begin - storage.data());
  const size_t used = static_cast<size_t>(place.at - storage.data());
  storage.resize(std::max(used + n, 2 * storage.size()));
  char* const s = storage.data();
  return {s + head, s + used, s + storage.size()};
}

// The record's store of subfield texts, its size read once for the write.
// The write keeps room for four moves (see kMove) past the stored octets, so
// that moves from a place the store holds read memory of the store's own.
struct TextStore {
  const char* data;
  size_t size;

  // The bytes a span names, as SpanOf gives them, without the checks a
  // string view's substr repeats.
  std::string_view Span(StoreSpan span) const {
    return span.offset + size_t{span.size} <= size ? std::string_view(data + span.offset, span.size)
                                                   : std::string_view();
  }
};

// The octets one move of fixed size copies. Most subfield texts, and most
// control fields, are no longer: a text that short is copied in one move,
// with no test of its length to mispredict. What the move puts past the
// text lies where the writer goes on, and is written over or left past the
// record's end; the writer keeps this much room past what it writes.
// bench/marc_roundtrip, 2026-12: taken out with CopyPadded's moves
// (charset_rules.cpp) and a packing of the forms' numbers since dropped,
// 1.2 % slower (41 pairs), that packing alone 0.2 %; 0.1 % more
// instructions (callgrind): the gain is in length tests not mispredicted.
constexpr size_t kMove = 32;

// Whether one move copies the text `span` names out of the store.
inline bool MovesWhole(StoreSpan span, TextStore texts) {
  return (span.size <= kMove) & (span.offset + size_t{span.size} <= texts.size);
}

// Appends the field's text as AppendFieldText gives it, with room for a
// move more (for its terminator, and for the next field's first moves).
inline void WriteFieldText(const FieldEntry& f, TextStore texts, std::string& storage, DataPlace& out) {
  const internal::SubfieldEntry* const slots = f.subfields.data();
  const int count = static_cast<int>(f.subfields.size());
  if (f.control) {
    if (f.first_sfd < 0 || f.first_sfd >= count) return;
    const StoreSpan span = slots[f.first_sfd].text;
    if (MovesWhole(span, texts)) {
      if (!out.Fits(2 * kMove)) out = Grow(storage, out, 2 * kMove);
      std::memcpy(out.at, texts.data + span.offset, kMove);
      out.at += span.size;
      return;
    }
    const std::string_view text = texts.Span(span);
    if (!out.Fits(text.size() + kMove)) out = Grow(storage, out, text.size() + kMove);
    out.at = CopyOctets(out.at, text.data(), text.size());
    return;
  }
  for (int s = f.first_sfd; s >= 0;) {
    assert(s < count);  // the links stay within the slots
    const internal::SubfieldEntry& e = slots[s];
    const int next = e.next;
    if (!e.deleted) {
      const StoreSpan code = e.code;
      const StoreSpan text = e.text;
      // The code is one octet but where an edit made it otherwise.
      if ((code.size == 1) & (code.offset < texts.size) & MovesWhole(text, texts)) {
        if (!out.Fits(2 + 2 * kMove)) out = Grow(storage, out, 2 + 2 * kMove);
        char* const at = out.at;
        at[0] = kDelimiter;
        at[1] = texts.data[code.offset];
        std::memcpy(at + 2, texts.data + text.offset, kMove);
        out.at = at + 2 + text.size;
      } else {
        const std::string_view code_view = texts.Span(code);
        const std::string_view text_view = texts.Span(text);
        const size_t n = 1 + code_view.size() + text_view.size() + kMove;
        if (!out.Fits(n)) out = Grow(storage, out, n);
        char* at = out.at;
        *at++ = kDelimiter;
        at = CopyOctets(at, code_view.data(), code_view.size());
        out.at = CopyOctets(at, text_view.data(), text_view.size());
      }
    }
    s = next;
  }
}

// The tag of the directory entry whose field holds data octet `at`.
// Requires: one does.
std::string_view TagOfEntryHolding(std::string_view entries, size_t at) {
  std::string_view tag;
  for (size_t e = 0; e + 12 <= entries.size(); e += 12) {
    if (static_cast<size_t>(RecordNumber(entries.substr(e + 7, 5))) > at) break;
    tag = entries.substr(e, 3);
  }
  return tag;
}

// "00" to "99", two octets to a number: small enough to stay in the cache
// between records, where a table of three digits would not.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// `value` in four decimal digits. Requires: value <= 9999.
inline void PutFourDigits(char* to, uint32_t value) {
  const uint32_t high = value / 100;
  std::memcpy(to, &kDigitPairs[2 * high], 2);
  std::memcpy(to + 2, &kDigitPairs[2 * (value - 100 * high)], 2);
}

// The lengths below 256, as nearly every field's is, in four decimal
// digits each: one read and one store for a directory entry's length.
constexpr std::array<char, 4 * 256> kShortLengths = [] {
  std::array<char, 4 * 256> digits{};
  for (size_t i = 0; i < 256; ++i) {
    digits[4 * i] = '0';
    digits[4 * i + 1] = static_cast<char>('0' + i / 100);
    digits[4 * i + 2] = static_cast<char>('0' + i / 10 % 10);
    digits[4 * i + 3] = static_cast<char>('0' + i % 10);
  }
  return digits;
}();

// `value` in five decimal digits. Requires: value <= 99999.
inline void PutFiveDigits(char* to, uint32_t value) {
  const uint32_t high = value / 10000;
  to[0] = static_cast<char>('0' + high);
  PutFourDigits(to + 1, value - 10000 * high);
}

// What writing the fields came to.
struct FieldsWritten {
  size_t directory_size;  // of the entries written
  // The field too long or starting too far into the data, and where it starts.
  const FieldEntry* failed;
  size_t failed_start;
};

// Writes the fields of the list from `head` into the data area and their
// entries into the directory room, the `directory_room` octets right before
// the data area (an entry per field and a terminator), up to the first field
// that fails. The entries are placed from `place.begin` each time, which
// moves when the buffer grows.
FieldsWritten WriteFields(const FieldEntry* fields, int head, TextStore texts, std::string& storage,
                          DataPlace& place, size_t directory_room) {
  DataPlace data = place;
  const FieldEntry* failed = nullptr;
  size_t failed_start = 0;
  // The room left for entries before the data area: the next entry is
  // written that far before it, and the last octet is the terminator's.
  size_t room = directory_room;
  for (int i = head; i >= 0; i = fields[i].next) {
    const FieldEntry& f = fields[i];
    if (f.deleted || f.tag.size() != 3) continue;
    // The field is put together at the end of the data area and taken back
    // when it has no text.
    const size_t start = data.Size();
    const StoreSpan run = f.subfields_run;
    // Only a data field is kept as one run.
    if (run.size != 0 && size_t{run.offset} + run.size <= texts.size && f.ind.size() == 2) {
      // A field as its load split it: its indicators, and its subfields
      // copied whole in moves of fixed size (three take nine fields in ten,
      // and the last may run past the field). Whether it ends with a
      // terminator is read from the store, not from what was just written.
      assert(!f.control);
      const size_t n = run.size;
      const char* const from = texts.data + run.offset;
      assert(std::string_view(from, n) == internal::FieldText(f, std::string_view(texts.data, texts.size)));
      if (!data.Fits(n + 5 * kMove)) data = Grow(storage, data, n + 5 * kMove);
      char* const to = data.at;
      std::memcpy(to, f.ind.data(), 2);
      std::memcpy(to + 2, from, kMove);
      std::memcpy(to + 2 + kMove, from + kMove, kMove);
      std::memcpy(to + 2 + 2 * kMove, from + 2 * kMove, kMove);
      for (size_t done = 3 * kMove; done < n; done += kMove) std::memcpy(to + 2 + done, from + done, kMove);
      to[2 + n] = kEndOfField;
      data.at = to + 2 + n + (from[n - 1] != kEndOfField);
    } else {
      if (!f.control) {
        const size_t ind_size = f.ind.size();
        if (!data.Fits(ind_size)) data = Grow(storage, data, ind_size);
        if (ind_size == 2) {
          std::memcpy(data.at, f.ind.data(), 2);
          data.at += 2;
        } else {
          data.at = CopyOctets(data.at, f.ind.data(), ind_size);
        }
      }
      const size_t text_start = data.Size();
      WriteFieldText(f, texts, storage, data);
      if (data.Size() == text_start) {
        data.at = data.begin + start;
        continue;
      }
      if (data.at[-1] != kEndOfField) *data.at++ = kEndOfField;
    }
    // Field terminators inside fields are looked for afterwards, once for
    // the whole data area.
    const size_t field_size = data.Size() - start;
    // A field shorter than 256 octets starting below octet 10000, as in all
    // but the longest fields and records, is within the bounds of an entry
    // and has its length from a table and no first digit of its start to
    // work out. bench/marc_roundtrip, 2026-12: 0.7 % more instructions
    // without it (callgrind), its time alone within the noise of 31 pairs;
    // taken out together with the load's one-octet keys (AppendLoadedField)
    // and the fixed moves below (MovesWhole, CopyPadded), 1.7 % slower (41
    // pairs).
    const bool short_field = (field_size < 256) & (start < 10000);
    if (!short_field && (field_size > 9999 || start > 99999)) {
      failed = &f;
      failed_start = start;
      break;
    }
    // A field list that went round in a circle ends when each field has
    // had its entry.
    if (room == 1) {
      data.at = data.begin + start;
      break;
    }
    char* const at = data.begin - room;
    // The tag's string ends with a null, which the length writes over.
    std::memcpy(at, f.tag.data(), 4);
    if (short_field) {
      std::memcpy(at + 3, &kShortLengths[4 * field_size], 4);
      at[7] = '0';
      PutFourDigits(at + 8, static_cast<uint32_t>(start));
    } else {
      PutFourDigits(at + 3, static_cast<uint32_t>(field_size));
      PutFiveDigits(at + 7, static_cast<uint32_t>(start));
    }
    room -= 12;
  }
  place = data;
  return {directory_room - room, failed, failed_start};
}

}  // namespace

std::string Utf8MarcRecordClass::MarcRecordOut() { return std::string(MarcRecordOutView()); }

std::string_view Utf8MarcRecordClass::MarcRecordOutView() { return WriteRecord(out_data_, 0); }

std::string_view Utf8MarcRecordClass::MarcRecordOutInto(std::string& buffer, size_t at) {
  const std::string_view record = WriteRecord(buffer, at);
  // A record written after a gap (its directory took less than its room)
  // moves up to start at `at`.
  char* const to = buffer.data() + at;
  if (record.empty() || record.data() == to) return record;
  std::memmove(to, record.data(), record.size());
  return std::string_view(to, record.size());
}

std::string_view Utf8MarcRecordClass::WriteRecord(std::string& storage, size_t at) {
  out_error_text_.clear();
  const int remembered = fld_pointer_;
  ReCast502FieldsOnOutput();
  if (fields_.empty() || head_ < 0) {
    FldPointer(remembered);
    return {};
  }
  // The record is put together in `storage` from `at` on, whose room
  // serves every write: the data area is written after room for the leader,
  // a directory entry for each field and the directory's terminator; the
  // entries are written into that room as their fields are, and the leader
  // goes before them when known.
  const size_t directory_room = 12 * fields_.size() + 1;
  const size_t head_room = 24 + directory_room;
  if (storage.size() < at + head_room) storage.resize(at + head_room);
  char* const data_begin = storage.data() + at + head_room;
  if (texts_.capacity() - texts_.size() < 4 * kMove) texts_.reserve(texts_.size() + 4 * kMove);
  const std::string_view texts = texts_;
  DataPlace data{data_begin, data_begin, storage.data() + storage.size()};
  const FieldsWritten written =
      WriteFields(fields_.data(), head_, TextStore{texts.data(), texts.size()}, storage, data, directory_room);
  const char* directory = data.begin - directory_room;
  const FieldEntry* const failed = written.failed;
  size_t failed_start = written.failed_start;
  size_t directory_size = written.directory_size;
  // The data written: every field ended with its terminator, the one that
  // failed included.
  size_t data_size = data.Size();
  std::string error;
  std::string_view failed_tag;  // of the field `error` is about
  if (failed != nullptr) {
    failed_tag = failed->tag;
    error = data_size - failed_start > 9999 ? "Field " + failed->tag + " is longer than 9999 octets"
                                            : "Field " + failed->tag + " starts beyond octet 99999 of the data";
  }
  // A field terminator inside a field would end it early for every reader,
  // and comes before any other fault of that field: one more terminator
  // than fields is such a field, the first of which the write stops at.
  const size_t terminators = scan::Count(std::string_view(data.begin, data_size), kEndOfField);
  if (terminators != directory_size / 12 + (error.empty() ? 0 : 1)) {
    size_t field_start = failed_start;
    size_t field_end = data_size;
    std::string_view tag = failed_tag;
    for (size_t e = 0; e < directory_size; e += 12) {
      const size_t at = static_cast<size_t>(RecordNumber(std::string_view(directory + e + 7, 5)));
      const size_t size = static_cast<size_t>(RecordNumber(std::string_view(directory + e + 3, 4)));
      if (std::memchr(data.begin + at, kEndOfField, size - 1) != nullptr) {
        field_start = at;
        field_end = at + size;
        tag = std::string_view(directory + e, 3);
        directory_size = e;
        break;
      }
    }
    error = "Field " + std::string(tag) + " holds a field terminator before its end";
    failed_tag = tag;
    failed_start = field_start;
    data_size = field_end;
  }
  // A record terminator in a field comes before any other fault of that
  // field, and so before those of the fields after it.
  if (const void* eor = std::memchr(data.begin, kEndOfRecord, data_size); eor != nullptr) {
    const size_t eor_at = static_cast<size_t>(static_cast<const char*>(eor) - data.begin);
    std::string_view tag = failed_tag;
    if (error.empty() || eor_at < failed_start)
      tag = TagOfEntryHolding(std::string_view(directory, directory_size), eor_at);
    error = "Field " + std::string(tag) + " holds a record terminator";
  }
  FldPointer(remembered);
  if (error.empty() && leader_.size() != 24) error = "Leader is not 24 characters long";
  if (!error.empty()) {
    out_error_text_ = error;
    return {};
  }
  if (leader_.compare(22, 2, "00") != 0) leader_ = leader_.substr(0, 22) + "00";
  // An octet of the entry map that is no printable ASCII is not kept
  // either: the held leader shows the map the record is written with.
  if (!IsPrintableAscii(leader_[20]) || !IsPrintableAscii(leader_[21])) leader_.replace(20, 2, "45");
  if (utf8_mode_) ReplaceModifierHalfRing(data.begin, data_size);
  const size_t base = 24 + directory_size + 1;
  const size_t total = base + data_size + 1;
  if (total > 99999) {
    out_error_text_ = "Record is longer than 99999 octets";
    return {};
  }
  if (!data.Fits(1)) {
    data = Grow(storage, data, 1);
    directory = data.begin - directory_room;
  }
  *data.at = kEndOfRecord;
  char* const record = data.begin - base;
  // The entries were placed for a field list without deleted or empty
  // fields; with fewer, they move up to end right before the data.
  if (record + 24 != directory) std::memmove(record + 24, directory, directory_size);
  record[24 + directory_size] = kEndOfField;
  // Record length, leader/00-04, and base address, leader/12-16 (the
  // leader's 24 characters were checked above). The indicator and code
  // counts (leader/10-11) and the entry map (leader/20-23) are those of the
  // fields as written, whatever the held leader says: a reader takes the
  // record's structure from them.
  PutFiveDigits(record, static_cast<uint32_t>(total));
  std::memcpy(record + 5, leader_.data() + 5, 5);
  std::memcpy(record + 10, "22", 2);
  PutFiveDigits(record + 12, static_cast<uint32_t>(base));
  std::memcpy(record + 17, leader_.data() + 17, 3);
  std::memcpy(record + 20, "4500", 4);
  return std::string_view(record, total);
}

std::string Utf8MarcRecordClass::FldDirectory() const {
  const FieldEntry* f = internal::FieldAt(fields_, fld_pointer_);
  return f ? std::string(f->directory.data(), f->directory_size) : std::string();
}

}  // namespace quillmend::marc
