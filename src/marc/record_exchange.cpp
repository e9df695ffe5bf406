// The exchange format: the structure test, the load (leader repair, the
// character-set decision, order preparation, reading the directory with its
// special cases, decomposition, the reorder test) and the write.
#include "marc/utf8_marc_record.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "marc/record_internal.h"

namespace quillmend::marc {

using internal::FieldEntry;
using internal::kDelimiter;
using internal::kEndOfField;
using internal::kEndOfRecord;
using internal::Mid;
using internal::Val;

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
// leader/20-21. True when it inserted.
bool RepairLeader(std::string& input) {
  const std::string_view leader = Mid(input, 0, 24);
  const size_t at = leader.rfind("45");
  if (at == std::string_view::npos || at >= 20) return false;
  input.insert(at, 20 - at, ' ');
  return true;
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

}  // namespace

bool Utf8MarcRecordClass::IsMarc(std::string_view record) {
  is_marc_error_text_.clear();
  auto fail = [this](const char* message) {
    is_marc_error_text_ = message;
    return false;
  };
  if (record.size() < 50) return fail("Too short to be a MARC record");
  for (size_t i = 0; i < 5; ++i)
    if (!internal::IsAsciiDigit(static_cast<unsigned char>(record[i])))
      return fail("First 5 characters not all numeric");
  const int64_t length = Val(record.substr(0, 5));
  if (length > static_cast<int64_t>(record.size()))
    return fail("Record length in leader does not match actual record length");
  const int64_t base = Val(record.substr(12, 5));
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
  leader_.clear();
  directory_text_.clear();
  data_area_.clear();
  ClearRecord();
  is_authority_ = false;
  characters_decomposed_ = false;
  encoding_scheme_ = " ";
  flds_with_sfds_out_of_order_.clear();
  flds_out_of_order_ = subfields_out_of_order_ = marc_record_modified_ = false;
  made_by_new_record_ = fld_order_changed_ = sfd_order_changed_ = false;
  if (record.empty()) {
    FldPointer(-1);
    return;
  }

  RepairLeader(input);
  if (!IsMarc(input)) {
    FldChangedClearAll();
    leader_ = std::string(Mid(record, 0, 24));
    return;
  }
  find_tag_list_.clear();
  charset_in_ = charset_in_setting_;
  if (RepairLeader(input)) RepairLeader(input);
  leader_.assign(input, 0, 24);
  is_authority_ = leader_[6] == 'z';
  format_code_ = SetFormatCode(leader_);

  const FormatFamily family = FamilyOfFormat(format_code_);
  if (orders_pending_) {
    orders_pending_ = false;
    PrepareFldOrder(family);
  }
  PrepareSfdOrder(family);

  encoding_scheme_ = std::string(1, leader_[9]);
  if (leader_[9] == 'a') {
    charset_in_ = "U";
  } else if (charset_in_ == "U") {
    const std::string census = CharacterizeCharacterSet(input);
    const char letter = census.empty() ? 'M' : census[0];
    charset_in_ = letter == 'X' ? "V" : letter == 'Y' ? "M" : std::string(1, letter);
  }

  const int64_t base = Val(Mid(leader_, 12, 5));
  const std::string wanted = ulc_flag_ ? "ULC" : charset_out_;
  CharacterSetOut(charset_in_);

  const size_t dir_end = input.find(kEndOfField, 24);
  directory_text_.assign(input, 24, dir_end == std::string::npos ? std::string::npos : dir_end - 24);
  if (base >= 0 && static_cast<size_t>(base) < input.size())
    data_area_.assign(input, static_cast<size_t>(base), input.size() - static_cast<size_t>(base) - 1);
  input_text_ = std::move(input);
  if (charset_in_ == "U") ReplaceModifierHalfRing(data_area_.data(), data_area_.size());

  {
    // Forms wait for the fields' final text; they are made even when a
    // step below throws, so no subfield is left without them.
    defer_forms_ = true;
    struct FormsAtEnd {
      Utf8MarcRecordClass& record;
      ~FormsAtEnd() {
        record.defer_forms_ = false;
        record.StoreDeferredForms();
      }
    } forms_at_end{*this};
    const bool decomposing = charset_in_ == "U" && !disable_utf8_decomposition_;
    load_decompositions_.clear();
    decompose_at_load_ = decomposing && !DecompositionBypassed();
    LoadFieldsFromDirectory();
    decompose_at_load_ = false;
    if (decomposing) DecomposeAfterLoad();
  }

  if (wanted != (ulc_flag_ ? "ULC" : charset_out_)) {
    CharacterSetOut(wanted);
  } else if (utf8_mode_ && AnyFieldMayHoldDoubleOrHalfMarks()) {
    // The double-width pass only reads UTF-8; MARC-8 and variant octets
    // stay as they came. Without a field it could change, its walk is left
    // out: FldChangedClearAll below leaves the cursor as that walk would.
    AdjustDoubleHalfDiacriticsAllFields();
  }
  MarkModifiedIfReordered();
  FldChangedClearAll();
}

namespace {

// A number of a directory entry: read directly when it is all digits, as
// it nearly always is, else leniently.
int64_t EntryNumber(std::string_view entry, size_t pos, size_t len) {
  if (pos + len <= entry.size()) {
    int64_t v = 0;
    size_t i = pos;
    for (; i < pos + len && internal::IsAsciiDigit(static_cast<unsigned char>(entry[i])); ++i) v = v * 10 + (entry[i] - '0');
    if (i == pos + len) return v;
  }
  return Val(Mid(entry, pos, len));
}

}  // namespace

void Utf8MarcRecordClass::LoadFieldsFromDirectory() {
  ClearRecord();
  struct LoadingFields {
    Utf8MarcRecordClass& record;
    explicit LoadingFields(Utf8MarcRecordClass& r) : record(r) {
      record.loading_fields_ = true;
      record.load_max_key_field_ = -1;
    }
    ~LoadingFields() { record.loading_fields_ = false; }
  } loading{*this};
  std::string text_001;
  const std::string_view dir = directory_text_;
  for (size_t at = 0; at < dir.size(); at += 12) {
    const std::string_view entry = Mid(dir, at, 12);
    const std::string_view tag = Mid(entry, 0, 3);
    const int64_t length = EntryNumber(entry, 3, 4) - 1;
    const int64_t start = EntryNumber(entry, 7, 5);
    if (length < 1) continue;
    std::string_view data;
    if (start >= 0) data = Mid(data_area_, static_cast<size_t>(start), static_cast<size_t>(length));
    const int before = FldCount();
    if (!tag.starts_with("00")) {
      if (remove_duplicative_035_ && internal::Is(tag, "035") && Mid(data, 4) == text_001) continue;
      if (!LoadPlainField(tag, data)) FldAdd(tag, Mid(data, 0, 2), Mid(data, 2), false);
    } else if (data.find(kDelimiter) == std::string_view::npos) {
      if (!LoadPlainField(tag, data)) FldAdd(tag, "", data, false);
      if (internal::Is(tag, "001")) text_001 = std::string(data);
    } else if (!internal::Is(tag, "007")) {
      FldAdd(tag, "", data, false);
    } else {
      FldAdd(tag, "", Positional007(data), false);
    }
    if (FldCount() > before) {
      if (load_max_key_field_ < 0 ||
          fields_[static_cast<size_t>(load_max_key_field_)].order_key < fields_[static_cast<size_t>(before)].order_key)
        load_max_key_field_ = before;
      fields_[static_cast<size_t>(before)].directory.assign(entry);
      if (internal::Is(tag, "008")) fld008_length_ = static_cast<int>(data.size());
    }
  }
}

namespace {

// Decomposition replaces only characters that start with an octet of 0x80
// or above; a field of ASCII text is not even put together.
bool HoldsNonAscii(const internal::FieldEntry& field) {
  return internal::AnyUsedSlot(field, [](const internal::SubfieldEntry& e) {
    return internal::HasHighOctet(e.code) || internal::HasHighOctet(e.text);
  });
}

}  // namespace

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

void Utf8MarcRecordClass::DecomposeAfterLoad() {
  characters_decomposed_ = false;
  if (DecompositionBypassed()) return;
  const int count = FldCount();
  size_t early = 0;  // the next field the load split from its decomposed text
  for (int i = 0; i < count; ++i) {
    const FieldEntry& f = fields_[static_cast<size_t>(i)];
    if (early < load_decompositions_.size() && load_decompositions_[early].field == i) {
      // What is left of the walk below for a field split from its
      // decomposed text: the cursors it moves.
      const LoadDecomposition& done = load_decompositions_[early++];
      if (f.deleted) continue;
      FldPointer(i);
      if (done.first_multi_size > 0) char_.Utf8Char(std::string_view(done.first_multi.data(), done.first_multi_size));
      if (done.changed) {
        SelectSfdOrderPattern(f.tag);
        active_pattern_stale_ = false;
        characters_decomposed_ = true;
      }
      continue;
    }
    if (f.deleted || (f.tag <= "009" && f.tag >= "000") || !HoldsNonAscii(f)) continue;
    FldPointer(i);
    bool changed = false;
    // FldText, put together in a buffer the object keeps.
    std::string& joined = decompose_scratch_;
    joined.clear();
    internal::AppendFieldText(f, joined);
    const std::string text = DecomposeUnicodeCharactersInString(joined, changed);
    if (changed) {
      if (!f.plain_load || !ReloadPlainField(i, text)) FldText(text);
      characters_decomposed_ = true;
    }
  }
}

void Utf8MarcRecordClass::MarkModifiedIfReordered() {
  const int count = FldCount();
  for (int i = 0; i < count; ++i) {
    const FieldEntry& f = fields_[static_cast<size_t>(i)];
    if (f.next != i + 1 && f.next != -1) {
      marc_record_modified_ = true;
      return;
    }
    const int slots = std::min(f.last_used, static_cast<int>(f.subfields.size()));
    for (int s = 0; s < slots; ++s) {
      const int next = f.subfields[static_cast<size_t>(s)].next;
      if (next != s + 1 && next != -1) {
        marc_record_modified_ = true;
        return;
      }
      if (next == -1) break;
    }
    if (f.next == -1) return;
  }
}

namespace {

// Copies `n` octets; short runs, most texts of a record, without a call.
inline char* CopyOctets(char* to, const char* from, size_t n) {
  if (n <= 16) {
    if (n >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  } else if (n <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else {
    std::memcpy(to, from, n);
  }
  return to + n;
}

// The data area as it is written: octets go to `at`, and room is asked for
// before each part, so that a part is copied without checks. The storage
// is the record object's, so its room serves every write.
struct DataArea {
  std::string& storage;
  char* at;
  char* limit;

  explicit DataArea(std::string& s) : storage(s), at(s.data()), limit(s.data() + s.size()) {}
  size_t Size() const { return static_cast<size_t>(at - storage.data()); }
  char* Begin() const { return storage.data(); }
  void Reserve(size_t n) {
    if (static_cast<size_t>(limit - at) < n) Grow(n);
  }
  void Grow(size_t n) {
    const size_t used = Size();
    storage.resize(std::max(used + n, 2 * storage.size()));
    at = storage.data() + used;
    limit = storage.data() + storage.size();
  }
  void Put(char c) { *at++ = c; }
  void Put(const std::string& s) { at = CopyOctets(at, s.data(), s.size()); }
  // A subfield code or indicators: one or two octets, as a rule.
  void PutShort(const std::string& s) {
    if (s.size() == 1) {
      *at++ = s[0];
    } else if (s.size() == 2) {
      at[0] = s[0];
      at[1] = s[1];
      at += 2;
    } else {
      Put(s);
    }
  }
};

// Appends the field's text as AppendFieldText gives it, with room for one
// octet more (its terminator).
void WriteFieldText(const FieldEntry& f, DataArea& out) {
  if (f.control) {
    if (f.first_sfd < 0 || f.first_sfd >= static_cast<int>(f.subfields.size())) return;
    const std::string& text = f.subfields[static_cast<size_t>(f.first_sfd)].text;
    out.Reserve(text.size() + 1);
    out.Put(text);
    return;
  }
  const int count = static_cast<int>(f.subfields.size());
  int guard = count;
  for (int s = f.first_sfd; s >= 0 && s < count && guard-- > 0; s = f.subfields[static_cast<size_t>(s)].next) {
    const internal::SubfieldEntry& e = f.subfields[static_cast<size_t>(s)];
    if (e.deleted) continue;
    out.Reserve(1 + e.code.size() + e.text.size() + 1);
    out.Put(kDelimiter);
    out.PutShort(e.code);
    out.Put(e.text);
  }
}

// The tag of the directory entry whose field holds data octet `at`.
// Requires: one does.
std::string_view TagOfEntryHolding(std::string_view entries, size_t at) {
  std::string_view tag;
  for (size_t e = 0; e + 12 <= entries.size(); e += 12) {
    if (static_cast<size_t>(Val(entries.substr(e + 7, 5))) > at) break;
    tag = entries.substr(e, 3);
  }
  return tag;
}

// "00" to "99", for writing numbers two digits at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// `value` in four decimal digits. Requires: value <= 9999.
void PutFourDigits(char* to, size_t value) {
  std::memcpy(to, &kDigitPairs[2 * (value / 100)], 2);
  std::memcpy(to + 2, &kDigitPairs[2 * (value % 100)], 2);
}

// `value` in five decimal digits. Requires: value <= 99999.
void PutFiveDigits(char* to, size_t value) {
  to[0] = static_cast<char>('0' + value / 10000);
  PutFourDigits(to + 1, value % 10000);
}

}  // namespace

std::string Utf8MarcRecordClass::MarcRecordOut() {
  out_error_text_.clear();
  const int remembered = fld_pointer_;
  ReCast502FieldsOnOutput();
  if (fields_.empty() || head_ < 0) {
    FldPointer(remembered);
    return {};
  }
  // Scratch buffers of the object: their room serves every write.
  DataArea data(out_data_);
  std::string& directory = out_directory_;
  if (directory.size() < 12 * fields_.size()) directory.resize(12 * fields_.size());
  char* entry = directory.data();
  std::string error;
  std::string_view failed_tag;  // of the field `error` is about
  size_t failed_start = 0;
  // The directory has room for each field once: a field list that went
  // round in a circle ends there.
  const char* const directory_end = directory.data() + 12 * fields_.size();
  for (int i = head_; i >= 0; i = fields_[static_cast<size_t>(i)].next) {
    const FieldEntry& f = fields_[static_cast<size_t>(i)];
    if (f.deleted || f.tag.size() != 3) continue;
    // The field is put together at the end of the data area and taken back
    // when it has no text.
    const size_t start = data.Size();
    if (!f.control) {
      data.Reserve(f.ind.size());
      data.PutShort(f.ind);
    }
    const size_t text_start = data.Size();
    WriteFieldText(f, data);
    if (data.Size() == text_start) {
      data.at = data.Begin() + start;
      continue;
    }
    if (data.at[-1] != kEndOfField) data.Put(kEndOfField);
    const std::string_view field(data.Begin() + start, data.Size() - start);
    // A field terminator inside a field would end it early for every reader
    // (record terminators are looked for below, once for the whole record).
    if (field.substr(0, field.size() - 1).find(kEndOfField) != std::string_view::npos) {
      error = "Field " + f.tag + " holds a field terminator before its end";
    } else if (field.size() > 9999) {
      error = "Field " + f.tag + " is longer than 9999 octets";
    } else if (start > 99999) {
      error = "Field " + f.tag + " starts beyond octet 99999 of the data";
    }
    if (!error.empty()) {
      failed_tag = f.tag;
      failed_start = start;
      break;
    }
    if (entry == directory_end) {
      data.at = data.Begin() + start;
      break;
    }
    std::memcpy(entry, f.tag.data(), 3);
    PutFourDigits(entry + 3, field.size());
    PutFiveDigits(entry + 7, start);
    entry += 12;
  }
  // A record terminator in a field comes before any other fault of that
  // field, and so before those of the fields after it.
  if (const size_t eor = std::string_view(data.Begin(), data.Size()).find(kEndOfRecord);
      eor != std::string_view::npos) {
    std::string_view tag = failed_tag;
    if (error.empty() || eor < failed_start) {
      const std::string_view entries(directory.data(), static_cast<size_t>(entry - directory.data()));
      tag = TagOfEntryHolding(entries, eor);
    }
    error = "Field " + std::string(tag) + " holds a record terminator";
  }
  FldPointer(remembered);
  if (error.empty() && leader_.size() != 24) error = "Leader is not 24 characters long";
  if (!error.empty()) {
    out_error_text_ = error;
    return {};
  }
  if (leader_.compare(22, 2, "00") != 0) leader_ = leader_.substr(0, 22) + "00";
  if (utf8_mode_) ReplaceModifierHalfRing(data.Begin(), data.Size());
  const size_t directory_size = static_cast<size_t>(entry - directory.data());
  const size_t base = 24 + directory_size + 1;
  const size_t total = base + data.Size() + 1;
  if (total > 99999) {
    out_error_text_ = "Record is longer than 99999 octets";
    return {};
  }
  // Record length, leader/00-04, and base address, leader/12-16 (the
  // leader's 24 characters were checked above).
  char digits[5];
  std::string out;
  out.reserve(total);
  PutFiveDigits(digits, total);
  out.append(digits, 5);
  out.append(leader_, 5, 7);
  PutFiveDigits(digits, base);
  out.append(digits, 5);
  out.append(leader_, 17, 7);
  out.append(directory.data(), directory_size);
  out += kEndOfField;
  out.append(data.Begin(), data.Size());
  out += kEndOfRecord;
  return out;
}

std::string Utf8MarcRecordClass::FldDirectory() const {
  const FieldEntry* f = internal::FieldAt(fields_, fld_pointer_);
  return f ? f->directory : std::string();
}

}  // namespace quillmend::marc
