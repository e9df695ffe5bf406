// Control subfields whose every character is a code: $w of authority 4XX
// and 5XX (four bytes) and 7XX (one byte), $7 of bibliographic linking
// fields 760-788 (four bytes), and the reproduction data of 533 $7 and of a
// 539 put into that form, which go on to the reproduction test. The byte
// lists come from codes.cfg, read once each.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ini.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// Needed here to find a real $i in the field text, not just a letter i in the data.
constexpr char kDelimiter = '\x1f';

bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The comparison is by character, so it equals a numeric one only for tags of the same length.
// Without the size test "4000" would fall between "400" and "599".
bool InRange(std::string_view tag, std::string_view low, std::string_view high) {
  return tag.size() == 3 && tag >= low && tag <= high;
}

}  // namespace

// The slot is the member that keeps the list, so each caller must pass the slot belonging to its
// section and key. The answer is stored there and returned by reference.
const std::string& OrvikClassUtf8::ControlSubfieldList(std::string& slot, std::string_view section,
                                                       std::string_view key) {
  // Read again only while still empty; a missing key holds "NONE".
  if (slot.empty()) {
    slot = kept_files_.ReadIniValue(FileIn(configuration_file_path_, "codes.cfg"), section, key, "NONE", 80);
  }
  return slot;
}

// True means that a fault was reported. For authority $w the coded subfield test relies on this to
// skip its own lookup. The reproduction test's outcome is not passed on, so 533 returns false.
bool OrvikClassUtf8::ValidateMarcVariableFieldControlSubfield(std::string_view tag_view, std::string_view code_view,
                                                              std::string_view data, std::string_view field_text) {
  const std::string tag(tag_view);
  const std::string code(code_view);
  const std::string value(data);
  if (record_kind_ == "A" && code == "w") {
    if (InRange(tag, "400", "599")) return TestAuthorityW4xx5xx(tag, code, value, field_text);
    if (InRange(tag, "700", "799")) return TestAuthorityW7xx(tag, code, value);
    return false;
  }
  if (record_kind_ == "B" && code == "7") {
    if (InRange(tag, "760", "788")) return TestLinkingField7(tag, code, value);
    if (tag == "533") ReproductionTest(value, false);
    return false;
  }
  if (record_kind_ == "B" && code == "9" && tag == "533") ReproductionTest(value, true);
  return false;
}

// The value is taken by copy because it is padded here. The first fault ends the test, so one $w
// gives at most one message. The configured byte lists are tried first, then the fixed rules that
// depend on the tag and on the rest of the record.
bool OrvikClassUtf8::TestAuthorityW4xx5xx(const std::string& tag, const std::string& code, std::string value,
                                          std::string_view field_text) {
  // Returning true from the helper lets each check report and leave in one statement.
  const auto fault = [&](std::string_view text) {
    ReportBuiltInError(35, tag, 0, 0, text);
    return true;
  };
  if (value.size() > 4) return fault("Control subfield " + tag + "/" + code + " too long");
  // A missing byte reads "n".
  value.resize(4, 'n');
  for (int n = 0; n < 4; ++n) {
    // Each position has a list of its own, under the keys "0" to "3".
    const std::string list = ControlSubfieldList(authority_4xx_w_[static_cast<std::size_t>(n)], "Authority4xxW",
                                                 std::to_string(n));
    const std::string byte(1, value[static_cast<std::size_t>(n)]);
    if (!Holds(list, byte)) {
      return fault("Undefined code (" + std::to_string(n) + "/" + byte + ") in control subfield " + tag + "/" + code);
    }
  }
  const bool is4xx = tag[0] == '4';
  const std::string b0(1, value[0]);
  const std::string b2(1, value[2]);
  const std::string b3(1, value[3]);
  // Being in the configured list is not enough for byte 0. For example, "g" is accepted in a 5XX
  // field but refused in a 4XX field.
  if (!Holds(is4xx ? "din" : "abfghint", b0)) {
    return fault("Code (" + b0 + ") in byte 0 of control subfield $" + code + " cannot be used in " + tag + " field");
  }
  // This fault has its own number, 36, so it does not go through the helper, which reports 35.
  if (b0 == "i" && !Holds(field_text, std::string{kDelimiter, 'i'})) {
    ReportBuiltInError(36, tag, 0, 0, "Subfield $w/0 has code 'i' but fields contains no subfield $i");
    return true;
  }
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (is4xx) {
    // Code "a" or "b" is refused only when the record's own 008 value is the same letter. With "b"
    // in the 008, "a" passes here and "b" is reported.
    if ((b2 == "a" || b2 == "b") && b2 == record.Get008Value(10, 1)) {
      return fault("Code (" + b2 + ") in byte 2 of control subfield $" + code + " cannot be used if Rules code same");
    }
    if (b3 != "a" && b3 != "n") {
      return fault("Code (" + b3 + ") in byte 3 of control subfield $" + code + " cannot be used in " + tag + " field");
    }
    return false;
  }
  // From here on the tag is 5XX, where byte 2 must be "n", given or padded.
  if (b2 != "n") {
    return fault("Code (" + b2 + ") in byte 2 of control subfield $" + code + " cannot be used in " + tag + " field");
  }
  // Codes "c" and "d" point to a note elsewhere in the record: "c" needs a 663 field and "d" a
  // 665.
  if ((b3 == "c" && !record.FldTestFirst("663")) || (b3 == "d" && !record.FldTestFirst("665"))) {
    return fault("If Byte 3 in control subfield $" + code + " is " + b3 + " record must contain " +
                 (b3 == "c" ? "663" : "665") + " field");
  }
  return false;
}

// Only one byte is allowed and nothing is padded. An empty value is found in any list, so it
// passes without a report.
bool OrvikClassUtf8::TestAuthorityW7xx(const std::string& tag, const std::string& code, const std::string& value) {
  const auto fault = [&](std::string_view text) {
    ReportBuiltInError(35, tag, 0, 0, text);
    return true;
  };
  if (value.size() > 1) return fault("Control subfield " + tag + "/" + code + " too long");
  if (!Holds(ControlSubfieldList(authority_7xx_w_, "Authority7xxW", "0"), value)) {
    return fault("Undefined code (" + value + ") in control subfield " + tag + "/" + code);
  }
  if (value == "b" && !RecordUnderValidation().FldTestFirst("788")) {
    return fault("If Byte 0 in control subfield $" + code + " is " + value + " record must contain 788 field");
  }
  return false;
}

// The bytes are judged from left to right and the first undefined one ends the test. A value may
// stop early: after each byte a shorter value returns false, and only a length above 4 is a fault.
bool OrvikClassUtf8::TestLinkingField7(const std::string& tag, const std::string& code, const std::string& value) {
  const auto undefined = [&](int n, char byte) {
    ReportBuiltInError(35, tag, 0, 0,
                       "Undefined code (" + std::to_string(n) + "/" + std::string(1, byte) + ") in control subfield " +
                           tag + "/" + code);
    return true;
  };
  if (value.size() > 4) {
    ReportBuiltInError(35, tag, 0, 0, "Control subfield " + tag + "/" + code + " too long");
    return true;
  }
  if (value.empty()) return false;
  if (!Holds(ControlSubfieldList(bibliographic_7xx_7_, "Bibliographic7xx7", "0"), value.substr(0, 1))) {
    return undefined(0, value[0]);
  }
  // The flag is set before the search, so a table without these lists is not searched again for
  // each field.
  if (!leader_code_lists_read_) {
    // The leader/06 and leader/07 lists of the bibliographic table; the
    // last leader definition that holds them counts.
    leader_code_lists_read_ = true;
    const TagTable& table = gblsConfigBTags;
    // Both ends are clamped: entry 0 is not used, and Last may not reach past the vector. An empty
    // table gives -1 and the loop does not run.
    const int last = std::min<int>(table.Ptr000.Last, static_cast<int>(table.Ffd.size()) - 1);
    for (int d = std::max<int>(table.Ptr000.First, 1); d <= last; ++d) {
      const FfdEntry& definition = table.Ffd[static_cast<std::size_t>(d)];
      if (definition.Tag != "000") continue;
      const int elements = std::min<int>(definition.DataCount, static_cast<int>(definition.Data.size()) - 1);
      for (int e = 1; e <= elements; ++e) {
        const FfdElement& element = definition.Data[static_cast<std::size_t>(e)];
        // Element starts count from 1, so 7 is leader/06 and 8 is leader/07.
        if (element.Start == 7) leader06_codes_ = element.Codes;
        if (element.Start == 8) leader07_codes_ = element.Codes;
      }
    }
  }
  if (value.size() < 2) return false;
  const char b1 = value[1];
  // What byte 1 may be depends on byte 0: "p" allows 0, 1 and 3, "c" and "m" allow 0, 1 and 2. So
  // "c2" passes and "p2" is reported. Other first bytes put no limit on it.
  if ((value[0] == 'p' && !Holds("013", std::string(1, b1))) ||
      ((value[0] == 'c' || value[0] == 'm') && !Holds("012", std::string(1, b1)))) {
    return undefined(1, b1);
  }
  if (value.size() < 3) return false;
  if (internal::FindCodeMark(leader06_codes_, value.substr(2, 1)) == std::string_view::npos) return undefined(2, value[2]);
  // The fourth byte is optional, so a three-byte value ends here without a report.
  if (value.size() == 4 && internal::FindCodeMark(leader07_codes_, value.substr(3, 1)) == std::string_view::npos) {
    return undefined(3, value[3]);
  }
  return false;
}

}  // namespace quillmend::validation
