// The record's character-set properties, the census that guesses a raw
// record's set, and the dispatch of whole-record translations.
#include "marc/utf8_marc_record.h"

#include <array>

#include "common/component_error.h"
#include "marc/record_internal.h"

namespace quillmend::marc {

namespace {

// Validates and stores the record's input and output character sets as single letters, and guesses
// the set of raw text from the octets it holds. Setting the output set while a record is held also
// starts its translation, and a ComponentError from that puts the previous sets and flags back.
// The load in MarcRecordIn uses both parts: it takes the census when the configured input set is
// "U" but leader/09 is not 'a', then switches the output set to the set it found.
constexpr const char* kSource = "MarcClass";

bool IsKnownSetLetter(char c) {
  return c == 'V' || c == 'O' || c == 'M' || c == 'U' || c == 'L';
}

}  // namespace

std::string Utf8MarcRecordClass::CharacterSetIn() const {
  // The set decided for the loaded record wins over the configured one, so the value read can
  // differ from the value last written.
  return charset_in_.empty() ? charset_in_setting_ : charset_in_;
}

void Utf8MarcRecordClass::CharacterSetIn(std::string_view vNewValue) {
  if (vNewValue.empty() || !IsKnownSetLetter(vNewValue[0]))
    throw ComponentError(kInvalidPropertyValue, kSource,
                         "Invalid value for CharacterSetIn property");
  // Only the first letter is kept, so "MARC" gives "M". It takes effect at the next load, when
  // MarcRecordIn copies it to charset_in_.
  charset_in_setting_ = std::string(1, vNewValue[0]);
}

void Utf8MarcRecordClass::CharacterSetOut(std::string_view vNewValue) {
  // The write's side effects (502 re-casting, leader/22-23) apply to the
  // held record whenever the output set is set.
  (void)MarcRecordOut();
  const std::string_view trimmed = internal::TrimView(vNewValue);
  const char letter = trimmed.empty() ? '\0' : internal::AsciiUpper(trimmed[0]);
  std::string new_set;
  switch (letter) {
    case 'V':
    case 'O':
    case 'M':
    case 'U':
    case 'L':
      new_set = std::string(1, letter);
      break;
    case 'Y':
      new_set = "M";
      break;
    default:
      throw ComponentError(kInvalidPropertyValue, kSource,
                           "Invalid value for CharacterSetOut property: " + std::string(vNewValue));
  }
  const std::string old_set = charset_out_;
  const bool old_ulc = ulc_flag_;
  // Only the exact value "ULC" raises the flag; another value starting with U clears it, and the
  // other sets leave it alone.
  if (new_set == "U") ulc_flag_ = vNewValue == "ULC";
  charset_out_ = new_set;
  utf8_mode_ = new_set == "U";
  // MarcRecordIn depends on this exit: its first call comes while input_text_ is still empty, so
  // it only switches the set. Its second call, after the text is stored, can translate.
  if ((input_text_.empty() && !made_by_new_record_) || new_set == old_set) return;
  const std::string saved_in = charset_in_;
  charset_in_ = old_set;
  try {
    TranslateRecord(old_set, new_set);
  } catch (const ComponentError&) {
    // A translation that cannot run leaves the record in its present set.
    charset_in_ = saved_in;
    charset_out_ = old_set;
    utf8_mode_ = old_set == "U";
    ulc_flag_ = old_ulc;
    throw;
  }
  charset_in_ = saved_in;
}

void Utf8MarcRecordClass::TranslateRecord(std::string_view from_set, std::string_view to_set) {
  marc_record_translated_ = false;
  // Passes that change nothing by rule: into "L" from a MARC-8 form, and
  // "V" to "M" for a record made by NewRecord.
  if (to_set == "L" && from_set != "U") return;
  if (from_set == "V" && to_set == "M" && input_text_.empty()) return;
  throw ComponentError(kInvalidPropertyValue, kSource,
                       "Translating a record from character set " + std::string(from_set) +
                           " to " + std::string(to_set) + " is not available yet");
}

void Utf8MarcRecordClass::NormalizationScheme(std::string_view vNewValue) {
  const std::string_view trimmed = internal::TrimView(vNewValue);
  const char letter = trimmed.empty() ? '\0' : internal::AsciiUpper(trimmed[0]);
  normalization_scheme_ = letter == '\0' ? std::string() : std::string(1, letter);
  if (letter != 'P' && letter != 'V')
    throw ComponentError(kInvalidPropertyValue, kSource,
                         "Invalid value for NormalizationScheme property");
}

std::string Utf8MarcRecordClass::CharacterizeCharacterSet(std::string_view record) {
  const std::string_view looked_at = record.empty() ? std::string_view(input_text_) : record;
  // Leader/09 settles the answer before any octet is counted. An empty argument means the held
  // record, whose leader/09 was kept in encoding_scheme_.
  if (!record.empty() ? (record.size() > 9 && record[9] == 'a') : encoding_scheme_ == "a")
    return "U";
  std::array<bool, 256> seen{};
  // Only presence matters, not frequency, and the 24 leader octets are left out. The cast keeps
  // octets above 127 from becoming negative indexes.
  for (size_t i = 24; i < looked_at.size(); ++i) seen[static_cast<unsigned char>(looked_at[i])] = true;
  auto any = [&](int lo, int hi) {
    for (int b = lo; b <= hi; ++b)
      if (seen[static_cast<size_t>(b)]) return true;
    return false;
  };
  auto is_illegal = [](int b) {
    // Escape (27) and the MARC separators 29 to 31 are not listed, since they belong in a record.
    return b <= 26 || b == 28 || (b >= 127 && b <= 143) || b == 145 || (b >= 151 && b <= 159) ||
           b == 206 || b == 207 || b == 222 || b == 223 || b == 252 || b == 253 || b == 255;
  };
  const bool escape = seen[27];
  const bool has190 = seen[190];
  const bool has192 = any(192, 198);
  const bool v_only = seen[144] || any(146, 150) || seen[160] || seen[175] || seen[187] ||
                      seen[191] || any(199, 205) || any(208, 221);
  std::string code;
  // The order of the tests decides mixed records. With 195 present, an escape gives "O" even
  // beside 160; without the escape, 160 gives "V", and 195 alone gives "Y". With 190 instead, 160
  // gives "V" even beside an escape.
  if (has192) {
    code = escape ? "O" : (v_only ? "V" : "Y");
  } else if (has190) {
    code = v_only ? "V" : (escape ? "O" : "X");
  } else if (v_only) {
    code = escape ? "X" : "V";
  } else {
    code = "M";
  }
  std::string illegal;
  for (int b = 0; b < 256; ++b) {
    if (!seen[static_cast<size_t>(b)] || !is_illegal(b)) continue;
    if (!illegal.empty()) illegal += ' ';
    illegal += std::to_string(b);
  }
  // The letter must stay first, because MarcRecordIn reads only that character. Octets 65, 128 and
  // 255 give "M Illegal character(s): 128 255".
  if (!illegal.empty()) code += " Illegal character(s): " + illegal;
  return code;
}

// The key path is ignored: the value is looked up by name alone in one settings section, so equal
// names under different keys share a value.
std::string Utf8MarcRecordClass::ReadRegistryValue(std::string_view root_key, std::string_view,
                                                   std::string_view value_name) {
  constexpr std::string_view kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                         "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                         "HKEY_CURRENT_CONFIG"};
  bool known = false;
  for (const std::string_view root : kRoots) known = known || root == root_key;
  if (!known || value_name.empty()) return {};
  return internal::ReadSettingsValue(*context_, "MarcRecordClass.INI", "Registry", value_name, "",
                                     32001);
}

void Utf8MarcRecordClass::AdjustDoubleHalfDiacriticsAllFields() {
  const int count = FldCount();
  for (int i = 0; i < count; ++i) {
    const internal::FieldEntry& f = fields_[static_cast<size_t>(i)];
    if (f.deleted || f.control) continue;
    // FldText reads and writes the field at the cursor, so the cursor must move first. It is not
    // put back afterwards.
    FldPointer(i);
    const std::string text = FldText();
    const std::string adjusted = AdjustDoubleHalfDiacritics(text);
    // Re-storing an unchanged text would only rebuild the field.
    if (adjusted != text) FldText(adjusted);
    context_->Yield();
  }
}

void Utf8MarcRecordClass::UseDoubleWidthDiacritics(bool vNewValue) {
  use_double_width_diacritics_ = vNewValue;
  // A change in either direction is applied at once to a loaded UTF-8 record; one made by
  // NewRecord has no input text and is passed over.
  if (!input_text_.empty() && charset_out_ == "U") AdjustDoubleHalfDiacriticsAllFields();
}

}  // namespace quillmend::marc
