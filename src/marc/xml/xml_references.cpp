// Character references of XML and HTML text into the UTF-8 the record holds:
// the names of the reference table (tools/data/xml_references.tsv), and on
// request the numeric forms it does not hold.
//
// The text is read from its end to its start, and a reference reaches over
// what is already decoded to its right: "&amp&#59;" is "&", its ";" coming
// from the reference after it. What a replacement puts in is not read
// again, so "&amp;lt;" is "&lt;".
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/utf8_encode.h"
#include "marc/generated/xml_references_data.h"
#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"

namespace quillmend::marc {

namespace {

const xml::ReferenceRow* FindReference(std::string_view key, bool rtf) {
  const auto* end = std::end(xml::kReferenceRows);
  const auto* row = std::lower_bound(std::begin(xml::kReferenceRows), end, key,
                                     [](const xml::ReferenceRow& r, std::string_view k) { return r.key < k; });
  if (row == end || row->key != key || (rtf && !row->rtf)) return nullptr;
  return row;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The character of a numeric form ("#" and decimal digits, "#x", "#X",
// "x" or "X" and hexadecimal digits; "#" alone is the hexadecimal form with
// no digit) in `out`; false when the name is none of them, or names no
// character (beyond U+10FFFF, or a surrogate), which leaves it as text. No
// digit at all gives the empty text.
bool NumericCharacter(std::string_view name, std::string& out) {
  std::string_view digits;
  int base = 16;
  if (name.starts_with('#')) {
    if (name.size() == 1 || name[1] == 'x' || name[1] == 'X') {
      digits = name.substr(std::min<size_t>(2, name.size()));
    } else {
      digits = name.substr(1);
      base = 10;
    }
  } else if (name.starts_with('x') || name.starts_with('X')) {
    digits = name.substr(1);
  } else {
    return false;
  }
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int d = base == 10 ? (c >= '0' && c <= '9' ? c - '0' : -1) : HexValue(c);
    if (d < 0) return false;
    // Past the last code point nothing more can make it a character.
    if (value <= 0x10FFFF) value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
  }
  out.clear();
  if (digits.empty()) return true;
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  charset::AppendUtf8(static_cast<char32_t>(value), out);
  return true;
}

bool IsNameOctet(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

// The decoding both readers share: `nbsp` the no-break-space rule of the
// XML reader, `rtf` the RTF reader's smaller table.
std::string Decode(std::string_view text, bool numeric, bool nbsp, bool rtf) {
  // Most texts hold nothing to decode. One pass over the octets, where a
  // search for any of a set looks each octet up in the set with a call.
  const auto decodes = [nbsp](char c) {
    return c == '&' || c == '\r' || c == '\n' || (nbsp && static_cast<unsigned char>(c) == 0xC2);
  };
  if (std::none_of(text.begin(), text.end(), decodes)) return std::string(text);
  // The decoded text to the right of the scan, last octet first.
  std::string rev;
  rev.reserve(text.size());
  std::string replacement;
  std::string name;
  size_t start = 0;
  size_t p = text.size();
  while (p > start) {
    const char c = text[--p];
    if (nbsp && static_cast<unsigned char>(c) == 0xC2) {
      if (rev.empty()) {
        // A lead octet with nothing after it: cut off, and the text trimmed.
        while (p > start && text[p - 1] == ' ') --p;
        while (start < p && text[start] == ' ') ++start;
      } else if (static_cast<unsigned char>(rev.back()) == 0xA0) {
        rev.back() = ' ';
      } else {
        rev += c;
      }
      continue;
    }
    if (c == '\r' || c == '\n') continue;
    if (c != '&') {
      rev += c;
      continue;
    }
    // The name runs to the nearer of the next blank and the next ";", or to
    // the end; one with an octet no key holds names nothing.
    size_t length = 0;
    bool semicolon = false;
    bool possible = true;
    for (; length < rev.size(); ++length) {
      const char d = rev[rev.size() - 1 - length];
      if (d == ';') {
        semicolon = true;
        break;
      }
      if (d == ' ') break;
      if (!IsNameOctet(d)) {
        possible = false;
        break;
      }
    }
    bool found = false;
    if (possible && length > 0) {
      name.assign(rev.rbegin(), rev.rbegin() + static_cast<std::ptrdiff_t>(length));
      if (const xml::ReferenceRow* row = FindReference(name, rtf)) {
        replacement.assign(row->utf8);
        found = true;
      } else if (numeric) {
        found = NumericCharacter(name, replacement);
      }
    }
    if (!found) {
      rev += '&';
      continue;
    }
    rev.resize(rev.size() - length - (semicolon ? 1 : 0));
    rev.append(replacement.rbegin(), replacement.rend());
  }
  return std::string(rev.rbegin(), rev.rend());
}

}  // namespace

std::string xml::DecodeReferences(std::string_view text) { return Decode(text, true, true, false); }

std::string Utf8MarcRecordClass::XmlUnconditionText(std::string_view sText,
                                                    bool bTranslateUnknownAmpsersandNotations) const {
  if (!Utf8Mode()) return std::string(sText);
  return Decode(sText, bTranslateUnknownAmpsersandNotations, true, false);
}

std::string Utf8MarcRecordClass::XmlUnconditionTextForRTF(std::string_view sText,
                                                          bool bTranslateUnknownAmpsersandNotations) const {
  if (!Utf8Mode()) return std::string(sText);
  return Decode(sText, bTranslateUnknownAmpsersandNotations, false, true);
}

}  // namespace quillmend::marc
