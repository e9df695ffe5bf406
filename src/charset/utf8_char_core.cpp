// The character object's core: the current character in its UTF-8, UTF-16,
// hexadecimal and key forms, and the octet rules for walking UTF-8 text.
#include "charset/utf8_char_class.h"

#include <array>

#include "common/ascii.h"
#include "common/component_error.h"
#include "common/misc_non_utf8.h"

namespace quillmend::charset {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Appends the code unit `u` as two octets, high first.
void AppendUnit(std::string& out, std::uint32_t u) {
  out += static_cast<char>((u >> 8) & 0xFF);
  out += static_cast<char>(u & 0xFF);
}

// A UTF-16 form being built: at most two code units.
struct UcsBuf {
  std::array<char, 4> bytes{};
  std::size_t size = 0;

  void Unit(std::uint32_t u) {
    bytes[size++] = static_cast<char>((u >> 8) & 0xFF);
    bytes[size++] = static_cast<char>(u & 0xFF);
  }
  std::string_view View() const { return {bytes.data(), size}; }
};

std::uint32_t Octet(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// Utf82Ucs for at most four octets, built in place for the hot assignment
// path; longer input is Utf82Ucs's own case.
UcsBuf Utf82UcsShort(std::string_view utf8) {
  UcsBuf out;
  switch (utf8.size()) {
    case 0:
      break;
    case 1:
      out.Unit(Octet(utf8, 0));
      break;
    case 2:
      out.Unit((Octet(utf8, 0) & 0x1F) << 6 | (Octet(utf8, 1) & 0x3F));
      break;
    case 3:
      out.Unit((Octet(utf8, 0) & 0x0F) << 12 | (Octet(utf8, 1) & 0x3F) << 6 |
                          (Octet(utf8, 2) & 0x3F));
      break;
    case 4: {
      const std::uint32_t u = (Octet(utf8, 0) & 0x07) << 18 | (Octet(utf8, 1) & 0x3F) << 12 |
                              (Octet(utf8, 2) & 0x3F) << 6 | (Octet(utf8, 3) & 0x3F);
      // Code points below U+10000 in four octets (overlong) wrap like the
      // arithmetic they came from.
      const std::uint32_t v = (u - 0x10000) & 0xFFFFF;
      out.Unit(0xD800 + (v >> 10));
      out.Unit(0xDC00 + (v & 0x3FF));
      break;
    }
    default:
      break;
  }
  return out;
}

}  // namespace

void Utf8CharClass::Utf8Char(std::string_view v) {
  octet_count_ = Utf8CharOctets(v.substr(0, 1));
  utf8_char_.Assign(v.substr(0, static_cast<std::size_t>(octet_count_)));
  key_ = Utf8Asc(utf8_char_.View());
  category_valid_ = false;
  if (deriving_) return;
  // The nested assignment of UcsChar, done in place: the UTF-16 form of at
  // most four octets has 0, 2 or 4 octets, which UcsChar takes as they are,
  // and with the flag set it derives nothing back.
  ucs_char_.Assign(Utf82UcsShort(utf8_char_.View()).View());
}

void Utf8CharClass::UcsChar(std::string_view v) {
  if (v.empty() || v.size() == 2 || v.size() == 4) {
    ucs_char_.Assign(v);
  } else if (v.size() > 4) {
    ucs_char_.Assign(v.substr(0, 2));
  }  // 1 or 3 octets: no whole code unit, UcsChar keeps its value.
  if (deriving_) return;
  const DerivingScope scope(deriving_);
  Utf8Char(Ucs2Utf8(ucs_char_.View()));
}

std::string Utf8CharClass::UcsHex() const { return common::String2Hex(ucs_char_.View()); }

void Utf8CharClass::UcsHex(std::string_view v) { Utf8Char(UcsHex2Utf8(v)); }

void Utf8CharClass::Utf8CharAsc(std::int64_t v) {
  if (v < 0 || v > 0xFFFFFFFF) {
    throw ComponentError(kInvalidPropertyValue, "Utf8CharClass",
                         "Invalid value for Utf8CharAsc property");
  }
  std::string octets;
  bool started = false;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto b = static_cast<unsigned char>((v >> shift) & 0xFF);
    if (b != 0 || started || shift == 0) {
      octets += static_cast<char>(b);
      started = true;
    }
  }
  Utf8Char(octets);
}

std::string Utf8CharClass::Utf8CharHex() const { return common::String2Hex(utf8_char_.View()); }

void Utf8CharClass::NormalizationScheme(std::string_view v) {
  const std::string_view t = common::Trim(v);
  const char c = t.empty() ? 'V' : common::AsciiUpper(t.front());
  scheme_ = c == 'P' ? 'P' : 'V';
}

bool Utf8CharClass::Utf8CharNonRoman() const {
  if (key_ < 0xCDB0) return false;
  if (key_ >= 0xE281B0 && key_ <= 0xE2829F) return false;  // super- and subscripts
  if (key_ >= 0xEFB8A0 && key_ <= 0xEFB8A3) return false;  // ligature and double-tilde halves
  return true;
}

std::string Utf8CharClass::Ucs2Utf8(std::string_view ucs) {
  std::string out;
  if (ucs.size() == 2) {
    const std::uint32_t c = Octet(ucs, 0) << 8 | Octet(ucs, 1);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 + (c >> 6));
      out += static_cast<char>(0x80 + (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 + (c >> 12));
      out += static_cast<char>(0x80 + ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 + (c & 0x3F));
    }
  } else if (ucs.size() == 4) {
    const std::uint32_t c1 = Octet(ucs, 0) << 8 | Octet(ucs, 1);
    const std::uint32_t c2 = Octet(ucs, 2) << 8 | Octet(ucs, 3);
    const std::uint32_t u = 0x10000 + ((c1 & 0x3FF) << 10) + (c2 & 0x3FF);
    out += static_cast<char>(0xF0 + (u >> 18));
    out += static_cast<char>(0x80 + ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 + ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 + (u & 0x3F));
  } else {
    out.assign(ucs.substr(0, 2));
  }
  return out;
}

std::string Utf8CharClass::Utf82Ucs(std::string_view utf8) {
  // More than four octets: the first octet alone, unchanged.
  if (utf8.size() > 4) return std::string(1, utf8[0]);
  return std::string(Utf82UcsShort(utf8).View());
}

std::int64_t Utf8CharClass::Utf8Asc(std::string_view s) {
  if (s.size() > 4) s.remove_prefix(s.size() - 4);
  std::int64_t key = 0;
  for (const char c : s) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

std::string Utf8CharClass::UcsHex2Utf8(std::string_view hex) {
  const std::string digits = common::AsciiUpper(hex);
  const std::string_view d = digits;
  std::string ucs;
  switch (d.size()) {
    case 0:
      return std::string();
    case 1:
    case 2:
      ucs = std::string(1, '\0') + common::Hex2String(d.size() == 1 ? "0" + digits : digits);
      break;
    case 3:
      ucs = common::Hex2String("0" + digits);
      break;
    case 8:
      ucs = common::Hex2String(d);
      break;
    default:  // 4 to 7, 9 or more: the first four digits
      ucs = common::Hex2String(d.substr(0, 4));
      break;
  }
  return Ucs2Utf8(ucs);
}

std::string Utf8CharClass::UcsNumericToUtf8(std::int32_t v) {
  const auto low = static_cast<std::uint32_t>(v) & 0xFFFF;
  std::string ucs;
  AppendUnit(ucs, low);
  return Ucs2Utf8(ucs);
}

std::int16_t Utf8CharClass::Utf8CharOctets(std::string_view c) const {
  if (c.empty()) return octet_count_;
  const auto b = static_cast<unsigned char>(c[0]);
  if (b < 0xC0) return 1;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  return 4;
}

std::int32_t Utf8CharClass::Utf8CharFindFirstOctet(std::string_view in, std::int32_t ptr) {
  if (in.empty()) return 0;
  if (ptr == 0 || ptr == 1) return 1;
  if (ptr < 0) return ptr;
  std::size_t p = static_cast<std::size_t>(ptr);
  if (p > in.size()) p = in.size();
  while (p >= 2 && (static_cast<unsigned char>(in[p - 1]) & 0xC0) == 0x80) --p;
  return static_cast<std::int32_t>(p);
}

std::string Utf8CharClass::Char2Hex(std::string_view c) {
  if (c.empty()) return std::string();
  const auto b = static_cast<unsigned char>(c[0]);
  return {kHexDigits[b >> 4], kHexDigits[b & 0x0F]};
}

std::string Utf8CharClass::Hex2Char(std::string_view s) {
  if (s.empty()) return std::string();
  // Old-style digit reading: 0-9 and A-E only; everything else, F included,
  // counts 15.
  auto digit = [](char ch) -> unsigned {
    if (common::IsAsciiDigit(static_cast<unsigned char>(ch))) return static_cast<unsigned>(ch - '0');
    if (ch >= 'A' && ch <= 'E') return static_cast<unsigned>(ch - 'A' + 10);
    return 15;
  };
  const char high = s.size() >= 2 ? s[s.size() - 2] : '0';
  const char low = s.back();
  return std::string(1, static_cast<char>(digit(high) << 4 | digit(low)));
}

}  // namespace quillmend::charset
