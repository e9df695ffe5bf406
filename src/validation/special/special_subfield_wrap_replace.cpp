// Special force 22 and special number 40, each on one subfield of a field
// involved: force 22 wraps the subfield's text in an opening and a closing
// character (brackets around a 245 $h, with the punctuation that ends the
// element kept outside); number 40 reports a subfield of a code, and its
// force replaces that subfield by the one its argument gives.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "charset/utf8_char_class.h"
#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

// Whether the last character of `body` belongs to the element's words and
// stays inside the wrapper: letters, digits and ".", whole UTF-8
// characters in a UTF-8 record, ASCII only otherwise. A combining mark
// stays too: records hold accented letters decomposed, and the mark would
// otherwise be parted from its letter. `octets` receives its length.
bool LastCharacterStays(std::string_view body, bool utf8, std::size_t& octets) {
  if (!utf8) {
    octets = 1;
    const char c = common::AsciiUpper(body.back());
    return std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.").find(c) != std::string_view::npos;
  }
  const auto first = static_cast<std::size_t>(
      charset::Utf8CharClass::Utf8CharFindFirstOctet(body, static_cast<std::int32_t>(body.size())));
  octets = body.size() - (first - 1);
  const std::string_view character = body.substr(first - 1);
  if (character == ".") return true;
  charset::Utf8CharClass c;
  c.Utf8Char(character);
  const std::string category = c.Utf8CharCategory();
  return category == "Ll" || category == "Lm" || category == "Lo" || category == "Lu" || category == "Lt" ||
         category == "Nd" || category.starts_with("M");
}

}  // namespace

void OrvikClassUtf8::SpecialForce_00022_AddWrapperCharacters() {
  const std::string_view arg = match_spec_code_;
  if (match_spec_digestion_ == 0) {
    match_spec_digestion_ = arg.size() == 8 && arg[3] == '/' && arg[5] == ',' ? 1 : -1;
  }
  if (match_spec_digestion_ != 1) return;
  const std::string tag(arg.substr(0, 3));
  const char code = arg[4];
  const char opening = arg[6];
  const char closing = arg[7];
  FieldInvolved* entry = internal::FirstInvolved(fields_involved_, tag);
  if (entry == nullptr) return;
  const std::string& text = entry->Text;
  const std::size_t at = text.find(internal::SubfieldKey(code));
  if (at == std::string::npos) return;

  const std::string head = text.substr(0, at + 2);
  std::string body(common::Trim(std::string_view(text).substr(at + 2)));
  std::string tail;
  if (const std::size_t next = body.find(internal::kSubfieldDelimiter); next != std::string::npos) {
    tail = body.substr(next);
    body.resize(next);
  }
  if (!body.empty() && body[0] == opening) return;  // wrapped already
  if (tag == "245" && code == 'h') {
    // The blank and colon that lead to the next element go behind the
    // closing character.
    const bool utf8 = RecordUnderValidation().CharacterSetOut() == "U";
    while (body.size() > 1) {
      std::size_t octets = 1;
      if (LastCharacterStays(body, utf8, octets)) break;
      // A whole character that is the entire body stays: the first
      // character is never moved.
      if (octets >= body.size()) break;
      tail.insert(0, body.substr(body.size() - octets));
      body.resize(body.size() - octets);
    }
  }
  std::string result = head + opening + body;
  if (body.empty() || body.back() != closing) result += closing;
  result += tail;
  if (result == text) return;
  CorrectEntry(*entry, result, tag, "Wrapper characters added to " + tag + "/" + code);
}

void OrvikClassUtf8::SpecialTest_00040_ReplaceSubfield(bool correct) {
  const std::string_view arg = match_spec_code_;
  if (match_spec_digestion_ == 0) {
    const bool shaped = arg.size() >= 10 && arg[3] == ',' && arg[6] == ',' && arg[4] == '|' && arg[7] == '|';
    match_spec_digestion_ = shaped ? 1 : -1;
  }
  if (match_spec_digestion_ != 1) return;
  const std::string tag(arg.substr(0, 3));
  const std::string old_key = internal::SubfieldKey(arg[5]);
  const std::string new_subfield = internal::kSubfieldDelimiter + std::string(arg.substr(8));
  if (tag.starts_with("00")) return;
  FieldInvolved* entry = internal::FirstInvolved(fields_involved_, tag);
  if (entry == nullptr) return;
  const std::string& text = entry->Text;
  const std::size_t at = text.find(old_key);
  if (at == std::string::npos) return;
  if (!correct) {
    test_result_ = kMatchFails;
    return;
  }
  const std::string before = text.substr(0, at);
  const std::size_t next = text.find(internal::kSubfieldDelimiter, at + 2);
  const std::string after = next == std::string::npos ? std::string() : text.substr(next);
  // The same code is replaced where it stands; another goes to the end.
  const std::string result =
      new_subfield.starts_with(old_key) ? before + new_subfield + after : before + after + new_subfield;
  // A subfield already as the argument gives it is no change.
  if (result == text) return;
  CorrectEntry(*entry, result, tag, tag + " field changed");
}

}  // namespace quillmend::validation
