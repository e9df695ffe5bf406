// MARC-8 text to UTF-8 by the record's own byte table, printer lines and
// hexadecimal strings.
#include "marc/utf8_marc_record.h"

#include "charset/utf8_char_class.h"
#include "marc/convert/convert_internal.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

namespace {

using convert::kEscape;

// The character of a byte 0x80 and above (not a mark) in input set `set`;
// 0 when the byte has none.
char32_t HighByte(unsigned char b, std::string_view set) {
  const bool v = set == "V";
  static constexpr char32_t kA1[] = {0x0141, 0x00D8, 0x0110, 0x00DE, 0x00C6, 0x0152, 0x02B9,
                                     0x00B7, 0x266D, 0x00AE, 0x00B1, 0x01A0, 0x01AF, 0x02BC};
  static constexpr char32_t kB0[] = {0x02BB, 0x0142, 0x00F8, 0x0111, 0x00FE, 0x00E6,
                                     0x0153, 0x02BA, 0x0131, 0x00A3, 0x00F0};
  static constexpr char32_t kC0[] = {0x00B0, 0x2113, 0x2117, 0x00A9, 0x266F, 0x00BF, 0x00A1};
  static constexpr char32_t kSuper[] = {0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074, 0x2075, 0x2076,
                                        0x2077, 0x2078, 0x2079, 0x207A, 0x207B, 0x207D, 0x207E};
  static constexpr char32_t kSub[] = {0x2080, 0x2081, 0x2082, 0x2083, 0x2084, 0x2085, 0x2086,
                                      0x2087, 0x2088, 0x2089, 0x208A, 0x208B, 0x208D, 0x208E};
  switch (b) {
    case 0x88: return 0x0098;
    case 0x89: return 0x009C;
    case 0x8D: return 0x200D;
    case 0x8E: return 0x200C;
    case 0x90: return v ? 0x00B0 : 0;
    case 0x92: return v ? 0x2117 : 0;
    case 0x93: return v ? 0x00A9 : 0;
    case 0x94: return v ? 0x266F : 0;
    case 0x95: return v ? 0x00BF : 0;
    case 0x96: return v ? 0x00A1 : 0;
    case 0xA0: return v ? 0x2113 : 0;
    case 0xAF: return v ? 0x03B1 : 0;
    case 0xBC: return 0x01A1;
    case 0xBD: return 0x01B0;
    case 0xBE: return set == "O" ? 0x2113 : v ? 0x03B2 : 0;
    case 0xBF: return v ? 0x03B3 : 0;
    default: break;
  }
  if (b >= 0xA1 && b <= 0xAE) return kA1[b - 0xA1];
  if (b >= 0xB0 && b <= 0xBA) return kB0[b - 0xB0];
  if (b >= 0xC0 && b <= 0xCF) {
    if (set == "M" || set == "O") return b <= 0xC6 ? kC0[b - 0xC0] : 0;
    if (v && b <= 0xCD) return kSuper[b - 0xC0];
    return 0;
  }
  if (b >= 0xD0 && b <= 0xDD) return v ? kSub[b - 0xD0] : 0;
  return 0;
}

// The character of `c` in an escape run ("g", "b", "p"); 0 for none.
char32_t RunCharacter(char set, char c) {
  constexpr std::string_view kDigitsAndSigns = "0123456789+-()";
  const size_t at = kDigitsAndSigns.find(c);
  switch (set) {
    case 'g':
      return c >= 'a' && c <= 'c' ? static_cast<char32_t>(0x03B1 + (c - 'a')) : 0;
    case 'b': {
      static constexpr char32_t kSub[] = {0x2080, 0x2081, 0x2082, 0x2083, 0x2084,
                                          0x2085, 0x2086, 0x2087, 0x2088, 0x2089,
                                          0x208A, 0x208B, 0x208D, 0x208E};
      return at == std::string_view::npos ? 0 : kSub[at];
    }
    case 'p': {
      static constexpr char32_t kSuper[] = {0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074,
                                            0x2075, 0x2076, 0x2077, 0x2078, 0x2079,
                                            0x207A, 0x207B, 0x207D, 0x207E};
      return at == std::string_view::npos ? 0 : kSuper[at];
    }
    default:
      return 0;
  }
}

// The UTF-8 mark of a MARC-8 combining byte.
std::string MarkOf(unsigned char b) {
  std::string mark;
  bool changed = false;
  bool error = false;
  charset::Utf8CharClass::TranslateMarc2Utf8OneCharacter("M", "1", std::string(1, static_cast<char>(b)),
                                                         mark, changed, error);
  return mark;
}

// Characters counted the way the printer lays them out: UTF-8 characters
// in UTF-8 mode, octets otherwise.
size_t PrintedWidth(std::string_view s, bool utf8) {
  if (!utf8) return s.size();
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += convert::Utf8LengthAt(s, i)) ++n;
  return n;
}

}  // namespace

void Utf8MarcRecordClass::ConvertMarc8StringToUtf8(std::string& sText, bool& bChanged) {
  const std::string set = CharacterSetIn();
  const std::string_view in = sText;
  std::string out;
  std::string pending;
  bool changed = false;
  auto flush = [&] {
    if (pending.empty()) return;
    out += pending;
    pending.clear();
    changed = true;
  };
  size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b == static_cast<unsigned char>(kEscape)) {
      if (i + 1 >= in.size()) break;  // a lone escape at the end
      const char c = in[i + 1];
      i += 2;
      if (c == 's') continue;
      size_t end = in.find(kEscape, i);
      if (end == std::string_view::npos) end = in.size();
      for (; i < end; ++i) {
        if (const char32_t cp = RunCharacter(c, in[i])) {
          out += convert::EncodeUtf8(cp);
          changed = true;
        }
        flush();
      }
      continue;
    }
    ++i;
    if (b < 0x80) {
      out += static_cast<char>(b);
      flush();
    } else if (convert::IsMarc8CombiningByte(b)) {
      pending += MarkOf(b);
      changed = true;
    } else if (b == 0xFC || b == 0xFD || b == 0xFF) {
      // no form and no letter: nothing to flush for
    } else {
      if (const char32_t cp = HighByte(b, set)) {
        out += convert::EncodeUtf8(cp);
        changed = true;
      }
      flush();
    }
  }
  flush();
  if (changed) {
    sText = std::move(out);
    bChanged = true;
  }
}

void Utf8MarcRecordClass::ConvertMarc8StringToUtf8AroundEscapes(std::string& sText,
                                                                bool& bChanged) {
  const size_t first = sText.find(kEscape);
  if (first == std::string::npos) {
    ConvertMarc8StringToUtf8(sText, bChanged);
    return;
  }
  bool ignored = false;
  std::string result = sText.substr(0, first);
  ConvertMarc8StringToUtf8(result, ignored);
  size_t esc = first;
  while (esc != std::string::npos) {
    result += kEscape;
    if (esc + 1 >= sText.size()) break;
    const char c = sText[esc + 1];
    result += c;
    const size_t next = sText.find(kEscape, esc + 2);
    std::string piece = sText.substr(esc + 2, next == std::string::npos ? std::string::npos
                                                                        : next - esc - 2);
    if (c == 's') ConvertMarc8StringToUtf8(piece, ignored);
    result += piece;
    esc = next;
  }
  if (result != sText) {
    sText = std::move(result);
    bChanged = true;
  }
}

std::string Utf8MarcRecordClass::BreakLongLinesForPrinter(std::string_view sIn) const {
  constexpr size_t kLongest = 150;
  constexpr size_t kShortestCut = 40;
  constexpr size_t kLengthCut = 60;
  const auto width = static_cast<size_t>(printer_line_width_);
  std::string lines;
  std::string rest(sIn);
  while (rest.size() >= kLongest || PrintedWidth(rest, utf8_mode_) >= width) {
    std::string line;
    std::string after;
    std::string indent;
    size_t cut = 0;
    for (size_t pos = std::min(kLongest, rest.size()); pos >= kShortestCut; --pos) {
      const char c = rest[pos - 1];
      if ((c == '|' || c == ' ' || c == '-' || c == '\x1f') &&
          PrintedWidth(std::string_view(rest).substr(0, pos - 1), utf8_mode_) < width) {
        cut = pos;
        break;
      }
    }
    if (cut != 0) {
      line = rest.substr(0, cut - 1);
      after = rest.substr(cut);
      indent = std::string(8, ' ');
    } else {
      size_t at = std::min(kLengthCut, rest.size());
      if (utf8_mode_ && rest.size() >= kLengthCut)
        at = static_cast<size_t>(charset::Utf8CharClass::Utf8CharFindFirstOctet(
                 rest, static_cast<std::int32_t>(kLengthCut))) - 1;
      if (at == 0) at = convert::Utf8LengthAt(rest, 0);  // never an empty line
      line = rest.substr(0, at);
      after = rest.substr(at);
      indent = std::string(5, ' ');
    }
    lines += line + "\r\n";
    // The continuation is its indent and what follows the cut, trimmed;
    // only blanks after the cut leave the indent alone. It must be shorter
    // than what it continues, or the width could never be reached: what is
    // left then goes out as it stands.
    const std::string next = indent + internal::Trim(after);
    if (next.size() >= rest.size()) {
      rest = next;
      break;
    }
    rest = next;
  }
  return lines + rest;
}

std::string Utf8MarcRecordClass::Hex2CharString(std::string_view sIn) const {
  std::string digits(sIn);
  if (digits.size() % 2 != 0) digits.insert(0, 1, '0');
  std::string out;
  out.reserve(digits.size() / 2);
  for (size_t i = 0; i < digits.size(); i += 2)
    out += charset::Utf8CharClass::Hex2Char(std::string_view(digits).substr(i, 2));
  return out;
}

}  // namespace quillmend::marc
