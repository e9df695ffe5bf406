// The numbered output forms of the current field and subfield: hex, the
// Windows texts, bars, proposal and plain texts, RTF and the [U+hhhh]
// display, each made from the field cut to the chosen subfields.
#include "marc/utf8_marc_record.h"

#include "common/ascii.h"
#include "marc/display/display_internal.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

namespace {

using display::kDelimiter;

// The subfields a proposal leaves out: control subfields and $w.
constexpr std::string_view kNotInProposal = "0123456789w";

// Whether a code is in a list of codes, as a substring: an empty code is in
// every list but an empty one.
bool FoundIn(std::string_view code, std::string_view list) {
  return !list.empty() && list.find(code) != std::string_view::npos;
}

// The proposal text of the current field, walked with the record's own
// subfield cursor, with its "{(}" and "{)}" made parentheses again.
std::string ProposalTextOfField(Utf8MarcRecordClass& record) {
  std::string text;
  const bool control = record.FldTag().starts_with("00");  // whose one subfield has no code
  for (bool found = record.SfdMoveFirst(true); found; found = record.SfdMoveNext(true)) {
    const std::string code = control ? std::string() : record.SfdCode();
    if (FoundIn(code, kNotInProposal)) continue;
    text += kDelimiter;
    text += code;
    text += record.SfdText();
  }
  return record.ReplaceCharacters(record.ReplaceCharacters(record.Marc2SacoProposal(text), "{(}", "("), "{)}", ")");
}

}  // namespace

std::string Utf8MarcRecordClass::FldTextWithOnlyCertainSubfields(std::string_view sSubfieldsToInclude,
                                                                 std::string_view sSubfieldsToExclude) const {
  if (FldPointer() < 0) return {};
  std::string text = FldText();
  if (text.empty() || FldTag().starts_with("00")) return text;
  const std::string_view include = sSubfieldsToInclude.empty() ? display::kDefaultSubfields : sSubfieldsToInclude;
  // The field's text holds its undeleted subfields in order, each as the
  // delimiter, its one-octet code and its text.
  // Every code of the default list, and nothing left out: a digit, a
  // lower-case letter, or no code at all (a delimiter that ends the text).
  const bool every_default = include == display::kDefaultSubfields && sSubfieldsToExclude.empty();
  auto kept = [&](std::string_view subfield) {
    const std::string_view code = subfield.substr(1, 1);
    if (every_default) {
      const unsigned char c = code.empty() ? static_cast<unsigned char>('a') : static_cast<unsigned char>(code[0]);
      return common::IsAsciiDigit(c) || common::IsAsciiLower(c);
    }
    return !FoundIn(code, sSubfieldsToExclude) && FoundIn(code, include);
  };
  // Most often every subfield stays: the text is then the answer as it is.
  bool whole = text[0] == kDelimiter;
  for (std::size_t at = 0; whole && at != std::string::npos; at = text.find(kDelimiter, at + 1))
    whole = kept(std::string_view(text).substr(at, 2));
  if (whole) return text;
  std::string out;
  std::size_t at = text.find(kDelimiter);
  while (at != std::string::npos) {
    const std::size_t next = text.find(kDelimiter, at + 1);
    const std::string_view subfield = std::string_view(text).substr(at, next == std::string::npos ? next : next - at);
    if (kept(subfield)) out += subfield;
    at = next;
  }
  return out;
}

std::string Utf8MarcRecordClass::FldTextFormatted(std::int32_t iOutput, bool bIncludeRtfWrapper,
                                                  std::int16_t iRtfFontSizeInPoints,
                                                  std::string_view sSubfieldsToInclude,
                                                  std::string_view sSubfieldsToExclude) {
  if (FldPointer() < 0 || iOutput < 0 || iOutput > 15 || iOutput == 6) return {};
  auto wrapped = [&](std::string body) -> std::string {
    if (bIncludeRtfWrapper) return display::RtfDocument(body, iRtfFontSizeInPoints);
    return body;
  };
  auto rtf_body = [this](std::string_view text) { return TranslateMarc2RTF(text, false, 10, true, true, false); };
  if (iOutput == 4) return ProposalTextOfField(*this);
  if (iOutput == 13 || iOutput == 14) {
    std::string normalized;
    // A control field's one subfield has no code of its own.
    const bool control = FldTag().starts_with("00");
    for (bool found = SfdMoveFirst(true); found; found = SfdMoveNext(true)) {
      const std::string code = control ? std::string() : SfdCode();
      if (!FoundIn(code, sSubfieldsToInclude) || FoundIn(code, sSubfieldsToExclude)) continue;
      normalized += ' ';
      normalized += kDelimiter;
      normalized += code;
      normalized += ' ';
      normalized += iOutput == 13 ? SfdNormNaco() : SfdNorm();
    }
    return wrapped(rtf_body(internal::Trim(normalized)));
  }
  if (iOutput == 5) iOutput = FldTag() == "880" ? 3 : 0;
  const std::string s = AddSpacesAroundDelimiters(FldTextWithOnlyCertainSubfields(sSubfieldsToInclude, sSubfieldsToExclude));
  auto bars = [this](std::string_view text) { return RemoveDelimiters(text, "|"); };
  auto blanked_and_squeezed = [this](std::string_view text) {
    return RemoveRepeatedCharacters(RemoveDelimiters(text, ""), " ");
  };
  switch (iOutput) {
    case 0: return Marc2HexDisplay(bars(s));
    case 1: return internal::Trim(Marc2MsoftAscii(RemoveRepeatedCharacters(bars(s), " "), 1));
    case 2: return Marc2MsoftAscii(bars(s), 2);
    case 3: return ReplaceCharacters(s, MarcDelimiter(), "|");
    case 7: return Marc2MsoftAscii(blanked_and_squeezed(s), 1);
    case 8: return internal::Trim(Marc2MsoftAscii(blanked_and_squeezed(s), 1));
    case 9: return Marc2MsoftAscii(bars(s), 9);
    case 10: return wrapped(rtf_body(s));
    case 11: return wrapped(rtf_body(TranslateDiacriticsIntoLabels(s)));
    case 12: return wrapped(internal::Trim(rtf_body(blanked_and_squeezed(s))));
    case 15: return Marc2Utf16Display(bars(s));
    default: return {};
  }
}

std::string Utf8MarcRecordClass::SfdTextFormatted(std::int32_t iOutput) {
  // A subfield cursor before the first subfield (SfdMoveTop) reads as a
  // subfield with neither code nor text, which shows as nothing.
  if (FldPointer() < 0 || SfdPointer() < 0) return {};
  const std::string t = SfdText();
  if (t.empty() && SfdCode().empty()) return {};
  if (iOutput == 5) iOutput = FldTag() == "880" ? 3 : 0;
  const std::string spaced = AddSpacesAroundDelimiters(t);
  switch (iOutput) {
    case 0: return Marc2HexDisplay(RemoveDelimiters(spaced, "|"));
    case 1: return Marc2MsoftAscii(RemoveDelimiters(spaced, "|"), 1);
    case 2: return Marc2MsoftAscii(RemoveDelimiters(spaced, "|"), 2);
    case 3: return ReplaceCharacters(spaced, MarcDelimiter(), "|");
    case 4: return ProposalTextOfField(*this);
    case 7: return Marc2PlainText(t);
    case 8: return Marc2MsoftAscii(RemoveDelimiters(spaced, ""), 1);
    case 9: return Marc2MsoftAscii(RemoveDelimiters(spaced, "|"), 9);
    case 15: return Marc2Utf16Display(t);
    default: return {};
  }
}

}  // namespace quillmend::marc
