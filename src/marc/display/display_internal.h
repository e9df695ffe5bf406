// Helpers the display forms share: the octet count of a UTF-8 character,
// the hex escape, and the tables (generated from tools/data) the Windows
// text and the plain and proposal texts read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmend::marc {
class Utf8MarcRecordClass;
}  // namespace quillmend::marc

namespace quillmend::marc::display {

inline constexpr char kDelimiter = '\x1f';
// The subfields the forms take unless told otherwise: digits and lower-case
// letters.
inline constexpr std::string_view kDefaultSubfields = "0123456789abcdefghijklmnopqrstuvwxyz";

// Octets of the UTF-8 character whose first octet is `b`: 1 below 0xC0
// (ASCII, and a stray continuation octet), 2 below 0xE0, 3 below 0xF0,
// else 4.
constexpr std::size_t Utf8OctetsOf(unsigned char b) {
  return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// Appends "\&H" and the two upper-case hex digits of `b`.
inline void AppendHexEscape(std::string& out, unsigned char b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\&H";
  out += kHex[b >> 4];
  out += kHex[b & 0x0F];
}

// Whether the reports show the octet `b` (or `b` and `next`, a character
// of two octets) in the hex form: a C0 control but the tab, DEL, or a C1
// control in UTF-8. The delimiter counts: each caller writes it its own
// way first.
constexpr bool IsShownControl(unsigned char b) { return (b < 0x20 && b != '\t') || b == 0x7F; }
constexpr bool IsUtf8C1(unsigned char b, unsigned char next) { return b == 0xC2 && next >= 0x80 && next < 0xA0; }

// Every delimiter of `text` made "|".
inline void DelimitersAsBars(std::string& text) {
  for (char& c : text)
    if (c == kDelimiter) c = '|';
}

// How the display forms write one octet 0x80-0xFF of single-byte MARC-8
// text: `windows` (when kHasWindows) in the code-page text, `saco` and
// `plain` in the proposal and plain texts ("" removes the octet), with the
// variants the flags name: after a digit, and in the "V" meaning of 0xBE and
// 0xC0-0xCF.
enum : std::uint8_t {
  kHasWindows = 1,
  kHasSacoAfterDigit = 2,
  kHasSacoV = 4,
  kHasSacoVAfterDigit = 8,
  kHasPlainV = 16,
};
struct Marc8OctetForms {
  std::string_view windows;
  std::string_view saco;
  std::string_view saco_after_digit;
  std::string_view saco_v;
  std::string_view saco_v_after_digit;
  std::string_view plain;
  std::string_view plain_v;
  std::uint8_t has;
};

// A Windows-1252 letter made of an ASCII letter and a combining mark (the
// mark as its MARC-8 octet and in UTF-8), and its Latin-1 form in UTF-8.
struct WindowsComposition {
  unsigned char mark_marc8;
  std::string_view mark_utf8;
  char letter;
  unsigned char windows;
  std::string_view latin1;
};

// The code-page texts of a sign or special letter of UTF-8 text.
struct Utf8SignForms {
  std::string_view utf8;
  std::string_view windows;
  std::string_view latin1;
};

// An octet of an RTF "\'hh" escape and the character it names.
struct RtfCodePageOctet {
  std::uint8_t octet;
  char32_t code_point;
};

// A piece of a fixed-field block: a text, a leader or 008 element (`start`
// and `length` from 0), a line end, or (highlight layouts) an element under
// the label `text`.
enum class LayoutPieceKind : std::uint8_t {
  kText,
  kLeader,
  kFixedField,
  kLineEnd,
  kHighlightLeader,
  kHighlightFixedField,
};
struct LayoutPiece {
  LayoutPieceKind kind;
  std::string_view text;
  std::uint8_t start;
  std::uint8_t length;
};
// A named block: `count` pieces of kLayoutPieces from `first`.
struct Layout {
  std::string_view name;
  std::uint16_t first;
  std::uint16_t count;
};

// The generated tables (tools/gen_display_tables.py).
#include "marc/generated/display_layouts_data.inc"
#include "marc/generated/display_marc8_bytes_data.inc"
#include "marc/generated/display_rtf_code_pages_data.inc"
#include "marc/generated/display_windows_data.inc"

// The one-paragraph RTF document around `body`, its font size in points.
// Throws ComponentError 6 "Overflow" when the size in half-points does not
// fit 16 bits (above 16383 points). Defined in display_rtf.cpp.
std::string RtfDocument(std::string_view body, std::int16_t font_size_in_points);

// What the fixed-field block is made of: the leader as held, the 008 with
// its fill characters shown as "?", the output's line end, whether it
// stands in a wrapped RTF document, and the highlight colour number (the
// highlighting applies above 1).
struct FixedFieldView {
  std::string_view leader;
  std::string_view fixed_field;
  std::string_view line_end;
  bool wrapped_rtf = false;
  std::int32_t highlight_colour = 0;
};
// The block of `layout` (0 mnemonic, 1 compact, 2 spaced; any other none)
// for the record's format. Defined in display_fixed_fields.cpp.
std::string FixedFieldBlock(Utf8MarcRecordClass& record, std::int32_t layout, const FixedFieldView& view);

// The forms of a single-byte octet from 0x80 up.
inline const Marc8OctetForms& FormsOfOctet(unsigned char b) { return kMarc8OctetForms[b - 0x80]; }

}  // namespace quillmend::marc::display
