// Special test 49: whether a UTF-8 record holds, in the fields its argument
// names (880 never among them), a character outside the Latin repertoire
// that regular fields may carry.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "marc/utf8_marc_record.h"

namespace quillmend::validation {
namespace {

// The digestion's forms.
constexpr std::int16_t kEveryField = 1;
constexpr std::int16_t kListedTags = 2;
constexpr std::int16_t kFirstTwoDigits = 3;   // ddX
constexpr std::int16_t kLastTwoDigits = 4;    // Xdd
constexpr std::int16_t kFirstDigit = 5;       // dXX
constexpr std::int16_t kBlankList = 10;
constexpr std::int16_t kMatchesNothing = 99;  // XXd, XdX, dXd

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::int16_t FormOf(std::string_view arg) {
  const auto x = [&](std::size_t i) { return i < arg.size() && arg[i] == 'X'; };
  if (!arg.empty() && arg[0] == '*') return kEveryField;
  if (arg.find(' ') != std::string_view::npos) return kBlankList;
  if (arg == "XXX") return kEveryField;
  if (x(0)) return x(1) || x(2) ? kMatchesNothing : kLastTwoDigits;
  if (x(1)) return x(2) ? kFirstDigit : kMatchesNothing;
  if (x(2)) return kFirstTwoDigits;
  return kListedTags;
}

bool Examined(std::int16_t form, std::string_view arg, std::string_view tag) {
  if (tag == "880") return false;
  switch (form) {
    case kEveryField: return true;
    case kListedTags:
    case kBlankList: return arg.find(tag) != std::string_view::npos;
    case kFirstTwoDigits: return tag.size() == 3 && tag.substr(0, 2) == arg.substr(0, 2) && IsDigit(tag[2]);
    case kLastTwoDigits: return tag.size() == 3 && tag.substr(1, 2) == arg.substr(1, 2) && IsDigit(tag[0]);
    case kFirstDigit: return tag.size() == 3 && tag[0] == arg[0] && IsDigit(tag[1]) && IsDigit(tag[2]);
    default: return false;
  }
}

// True when every octet is one regular fields may carry: ASCII, Latin
// letters and the combining marks up to U+036E, the script small l, the
// sound-recording mark, the flat and sharp signs, and the half marks.
bool OnlyAllowedOctets(std::string_view text) {
  const auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned c = at(i);
    if (c <= 0xCC) continue;
    if (c == 0xCD && i + 1 < text.size() && at(i + 1) <= 0xAE) continue;
    if (c == 0xE2 && at(i + 1) == 0x84 && (at(i + 2) == 0x93 || at(i + 2) == 0x97)) continue;
    if (c == 0xE2 && at(i + 1) == 0x99 && (at(i + 2) == 0xAD || at(i + 2) == 0xAF)) continue;
    if (c == 0xEF && at(i + 1) == 0xB8 && at(i + 2) >= 0xA0 && at(i + 2) <= 0xA3) continue;
    return false;
  }
  return true;
}

}  // namespace

void OrvikClassUtf8::SpecialTest_00049_NonLatinOutside880() {
  test_result_ = kMatchFails;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (record.CharacterSetOut() != "U") return;
  if (match_spec_digestion_ == 0) match_spec_digestion_ = FormOf(match_spec_code_);
  const std::int16_t form = match_spec_digestion_;
  if (form == kMatchesNothing) return;
  for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true)) {
    if (!Examined(form, match_spec_code_, record.FldTag())) continue;
    if (!OnlyAllowedOctets(record.FldText())) {
      test_result_ = kMatchHolds;
      return;
    }
  }
}

}  // namespace quillmend::validation
