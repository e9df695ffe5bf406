// The single-byte screen-font form of field text, made from and read back
// into the variant "V", with combining marks after their letter.
#include "marc/utf8_marc_record.h"

#include <array>

#include "marc/convert/convert_internal.h"

namespace quillmend::marc {

namespace {

using convert::kEscape;

// "V" bytes and their screen bytes, position by position.
constexpr std::array<std::pair<unsigned char, unsigned char>, 32> kScreenBytes = {{
    {0xAF, 0xC1}, {0xBE, 0xC2}, {0xBF, 0xC4},                              // alpha beta gamma
    {0xD0, 0x90}, {0xD1, 0x91}, {0xD2, 0x92}, {0xD3, 0x93}, {0xD4, 0x94},  // subscripts
    {0xD5, 0x95}, {0xD6, 0x96}, {0xD7, 0x97}, {0xD8, 0x98}, {0xD9, 0x99},
    {0xDA, 0x9D}, {0xDB, 0x9C}, {0xDC, 0x9A}, {0xDD, 0x9B},
    {0xC0, 0x80}, {0xC1, 0x81}, {0xC2, 0x82}, {0xC3, 0x83}, {0xC4, 0x84},  // superscripts
    {0xC5, 0x85}, {0xC6, 0x86}, {0xC7, 0x87}, {0xC8, 0x88}, {0xC9, 0x89},
    {0xCA, 0x8C}, {0xCB, 0x8D}, {0xCC, 0x8A}, {0xCD, 0x8B},
    {0xA0, 0xBE},  // script small l
}};

// The screen text of a "V" symbol byte; nullptr when it is none. 0x80 is
// the screen form of the degree sign, and as a "V" byte it has no text.
const char* ScreenSymbol(unsigned char b) {
  switch (b) {
    case 0xAF: return "[alpha]";
    case 0xBE: return "[beta]";
    case 0xBF: return "[gamma]";
    case 0x92: return "(p)";
    case 0x93: return "(c)";
    case 0x94: return "#";
    case 0x95: return "?";
    case 0x96: return "!";
    case 0x90: return "\x80";
    case 0x80: return "";
    default: return nullptr;
  }
}

bool IsMarkAbove(unsigned char b) { return (b >= 0xE0 && b <= 0xEF) || b == 0xFA || b == 0xFB || b == 0xFE; }

constexpr std::string_view kDigitsAndSigns = "0123456789+-()";

// MARC-8 or "O" text in "V": the special signs moved, Greek-symbol,
// superscript and subscript runs made single bytes.
std::string ToVariantV(std::string_view text, std::string_view set) {
  std::string out;
  char run = 's';
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == static_cast<unsigned char>(kEscape) && i + 1 < text.size() &&
        std::string_view("sgbp").find(text[i + 1]) != std::string_view::npos) {
      run = text[++i];
      continue;
    }
    if (run != 's' && b < 0x80) {
      const size_t at = kDigitsAndSigns.find(static_cast<char>(b));
      if (run == 'g' && b >= 'a' && b <= 'c') {
        out += static_cast<char>(std::array<unsigned char, 3>{0xAF, 0xBE, 0xBF}[b - 'a']);
        continue;
      }
      if (run == 'p' && at != std::string_view::npos) {
        out += static_cast<char>(0xC0 + at);
        continue;
      }
      if (run == 'b' && at != std::string_view::npos) {
        out += static_cast<char>(0xD0 + at);
        continue;
      }
    }
    if (set == "O" && b == 0xBE) {
      out += '\xA0';
    } else if (set == "M" && b == 0xC1) {
      out += '\xA0';
    } else if (b == 0xC0 || (b >= 0xC2 && b <= 0xC6)) {
      out += static_cast<char>(b - 0x30);
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// "V" text in MARC-8 ("M") or "O": escape runs for the single-byte Greek
// letters, superscripts and subscripts.
std::string FromVariantV(std::string_view text, std::string_view set) {
  std::string out;
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == 0x90 || (b >= 0x92 && b <= 0x96)) {
      out += static_cast<char>(b + 0x30);
    } else if (b == 0xA0) {
      out += set == "O" ? '\xBE' : '\xC1';
    } else if (b == 0xAF || b == 0xBE || b == 0xBF) {
      out += std::string("\x1bg") + (b == 0xAF ? 'a' : b == 0xBE ? 'b' : 'c') + "\x1bs";
    } else if (b >= 0xC0 && b <= 0xCD) {
      out += std::string("\x1bp") + kDigitsAndSigns[b - 0xC0] + "\x1bs";
    } else if (b >= 0xD0 && b <= 0xDD) {
      out += std::string("\x1b" "b") + kDigitsAndSigns[b - 0xD0] + "\x1bs";
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

std::string Utf8MarcRecordClass::Marc2OclcScreenFont(std::string_view sField) const {
  if (charset_out_ != "M" && charset_out_ != "O" && charset_out_ != "V") return std::string(sField);
  std::string t = charset_out_ == "V" ? std::string(sField) : ToVariantV(sField, charset_out_);
  std::string above;
  std::string other;
  // Marks go right after the character that followed them.
  auto place = [&](size_t p) {
    if (above.empty() && other.empty()) return;
    t.insert(std::min(p + 2, t.size()), above + other);
    above.clear();
    other.clear();
  };
  for (size_t p = t.size(); p-- > 0;) {
    const auto b = static_cast<unsigned char>(t[p]);
    if (b < 0x80) {
      if (b == 0x1F) t[p] = '\xDF';
      place(p);
    } else if (b <= 0xDF) {
      place(p);
      if (const char* symbol = ScreenSymbol(b)) {
        t.replace(p, 1, symbol);
      } else {
        for (const auto& [variant, screen] : kScreenBytes)
          if (variant == b) {
            t[p] = static_cast<char>(screen);
            break;
          }
      }
    } else {
      (IsMarkAbove(b) ? above : other) += static_cast<char>(b);
      t.erase(p, 1);
    }
  }
  // Marks at the very start go after the first character.
  if (!above.empty() || !other.empty()) t.insert(t.empty() ? 0 : 1, above + other);
  return t;
}

std::string Utf8MarcRecordClass::OclcScreenFont2Marc(std::string_view sField) const {
  std::string t(sField);
  std::string above;
  std::string other;
  for (size_t p = t.size(); p-- > 0;) {
    const auto b = static_cast<unsigned char>(t[p]);
    if (b == 0x02) {
      t[p] = '\xAE';  // the alif takes no marks: they go further left
    } else if (b < 0x80) {
      if (!above.empty() || !other.empty()) t.insert(p, other + above);
      above.clear();
      other.clear();
    } else if (b <= 0xDF) {
      if (b == 0xDF) {
        t[p] = '\x1f';
      } else {
        for (const auto& [variant, screen] : kScreenBytes)
          if (screen == b) {
            t[p] = static_cast<char>(variant);
            break;
          }
      }
      t.insert(p, above + other);
      above.clear();
      other.clear();
    } else {
      std::string& list = IsMarkAbove(b) ? above : other;
      list.insert(list.begin(), static_cast<char>(b));
      t.erase(p, 1);
    }
  }
  t.insert(0, above + other);
  if (charset_out_ == "M" || charset_out_ == "O") return FromVariantV(t, charset_out_);
  return t;
}

}  // namespace quillmend::marc
