// Record structure tests: subfields whose comparison form is empty (on the
// record as held), and, on the record text as last loaded, heading fields
// that do not begin with the subfield their tag calls for and subfields
// coded with a blank. Each finding is one line, beginning with the tag.
#include "marc/utf8_marc_record.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "marc/record/record_internal.h"

namespace quillmend::marc {
namespace {

using internal::kDelimiter;

struct LoadedField {
  std::string_view tag;
  std::string_view content;  // after the indicators, without the terminator
};

// The variable-length fields of a loaded record through its directory, those
// with room for indicators, a subfield and the terminator. The load checked
// the structure; every offset is still checked against what is there.
std::vector<LoadedField> LoadedFields(std::string_view record) {
  std::vector<LoadedField> out;
  if (record.size() < 25) return out;
  const auto base = static_cast<std::size_t>(internal::RecordNumber(record.substr(12, 5)));
  if (base < 25 || base > record.size() - 1) return out;
  const std::string_view directory = record.substr(24, base - 25);
  const std::string_view data = record.substr(base, record.size() - 1 - base);
  for (std::size_t p = 0; directory.size() - p >= 12; p += 12) {
    const std::string_view entry = directory.substr(p, 12);
    const auto length = static_cast<std::size_t>(internal::RecordNumber(entry.substr(3, 4)));
    const auto start = static_cast<std::size_t>(internal::RecordNumber(entry.substr(7, 5)));
    if (length < 4 || start > data.size() || length > data.size() - start) continue;
    out.push_back({entry.substr(0, 3), data.substr(start + 2, length - 3)});
  }
  return out;
}

void AddLine(std::string& messages, std::string_view line) {
  if (!messages.empty()) messages += "\r\n";
  messages += line;
}

bool TagBetween(std::string_view tag, std::string_view low, std::string_view high) {
  return tag >= low && tag <= high;
}

}  // namespace

void Utf8MarcRecordClass::FieldsToTestForEmptySubfieldsAuth(std::string_view vNewValue) {
  empty_subfield_tags_auth_ = vNewValue == "*" ? std::string() : std::string(vNewValue);
}
void Utf8MarcRecordClass::FieldsToTestForEmptySubfieldsBib(std::string_view vNewValue) {
  empty_subfield_tags_bib_ = vNewValue == "*" ? std::string() : std::string(vNewValue);
}
void Utf8MarcRecordClass::FieldsToTestForEmptySubfieldsHold(std::string_view vNewValue) {
  empty_subfield_tags_hold_ = vNewValue == "*" ? std::string() : std::string(vNewValue);
}

bool Utf8MarcRecordClass::TestRecordForEmptySubfields(std::string& sReturnMessages) {
  sReturnMessages.clear();
  const int saved_field = FldPointer();
  const int saved_subfield = SfdPointer();
  const std::string list = format_code_ == "A"   ? FieldsToTestForEmptySubfieldsAuth()
                           : format_code_ == "H" ? FieldsToTestForEmptySubfieldsHold()
                                                 : FieldsToTestForEmptySubfieldsBib();
  const bool every_field = list.size() < 3;
  for (bool ok = FldMoveFirst(true); ok; ok = FldMoveNext(true)) {
    const std::string tag = FldTag();
    if (tag.starts_with("00")) continue;
    if (!every_field && list.find(tag) == std::string::npos) continue;
    // A field without subfields has no current subfield: its empty form
    // gives a line with an empty code.
    do {
      if (SfdNorm().empty()) AddLine(sReturnMessages, tag + " $" + SfdCode() + " normalizes to nothing");
    } while (SfdMoveNext(true));
  }
  FldPointer(saved_field);
  SfdPointer(saved_subfield);
  return !sReturnMessages.empty();
}

bool Utf8MarcRecordClass::TestRecordForLeadingSubfield(std::string& sReturnMessages) {
  sReturnMessages.clear();
  if (input_text_.empty()) return false;
  const bool authority = format_code_ == "A";
  if (format_code_.size() != 1 || std::string_view("ABDFMPSU").find(format_code_[0]) == std::string_view::npos)
    return false;
  for (const LoadedField& f : LoadedFields(input_text_)) {
    const std::string_view tag = f.tag;
    if (tag.starts_with("00")) continue;
    char expected = 'a';
    std::string_view allowed;
    if (authority) {
      if (tag.empty() || std::string_view("145").find(tag[0]) == std::string_view::npos) continue;
      const std::string_view tail = internal::Mid(tag, 1, 2);
      expected = tail == "80" ? 'x' : tail == "81" ? 'z' : tail == "82" ? 'y' : tail == "85" ? 'v' : 'a';
      allowed = tag[0] == '1' ? "68" : "wi68";
    } else if (TagBetween(tag, "100", "130") || tag == "222" || tag == "240" || tag == "245" ||
               TagBetween(tag, "400", "440") || TagBetween(tag, "600", "651") || tag == "655" ||
               TagBetween(tag, "800", "830")) {
      allowed = "68";
    } else if (TagBetween(tag, "700", "740")) {
      allowed = "68i";
    } else {
      continue;
    }
    const std::string_view content = f.content;
    if (content.size() > 1 && content[1] == expected) continue;
    const std::string wanted{kDelimiter, expected};
    const std::size_t at = content.find(wanted);
    std::string offending;
    if (at == std::string_view::npos) {
      offending = std::string(internal::Mid(content, 1, 1));
    } else {
      for (std::size_t d = content.find(kDelimiter); d < at; d = content.find(kDelimiter, d + 1)) {
        const char code = content[d + 1];  // d < at, so d + 1 <= at holds a byte
        if (allowed.find(code) == std::string_view::npos) {
          offending = std::string(1, code);
          break;
        }
      }
      if (offending.empty()) continue;
    }
    AddLine(sReturnMessages, std::string(tag) + " began with unexpected subfield $" + offending);
  }
  return !sReturnMessages.empty();
}

bool Utf8MarcRecordClass::TestRecordForBlankSubfieldCodes(std::string& sReturnMessages) {
  sReturnMessages.clear();
  if (input_text_.empty()) return false;
  for (const LoadedField& f : LoadedFields(input_text_)) {
    if (f.tag.starts_with("00")) continue;
    if (f.content.find(std::string_view("\x1f ", 2)) != std::string_view::npos)
      AddLine(sReturnMessages, std::string(f.tag) + " has 'blank' subfield");
  }
  return !sReturnMessages.empty();
}

}  // namespace quillmend::marc
