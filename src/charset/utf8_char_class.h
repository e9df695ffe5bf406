// Utf8CharClass: the character object. An object holds one current character
// and answers, for it, its UTF-8 octets, UTF-16 form, hexadecimal forms and
// key number, its category, case forms, heading-comparison form and digit
// value; it names the MARC control characters and the special characters of
// cataloguing, and translates single characters to and from MARC-8.
//
// All text is octets in std::string (one octet per element): UTF-8, MARC-8,
// or UTF-16 code units high octet first (U+00E9 is 00 E9). Malformed input is
// never rejected: its bits are taken as they stand.
//
// Each component keeps its own object and drives it one character at a time:
// assign (Utf8Char, UcsChar, UcsHex, Utf8CharAsc or a MARC-8 member), then
// read. Not thread-safe; one thread per object.
//
// This header is the class's table of contents: members are grouped by
// concern under a banner naming the .cpp that defines them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmend::charset {

class Utf8CharClass {
 public:
  // The empty character is current (key 0), NormalizationScheme is "V".
  Utf8CharClass() = default;

  // --- Core: utf8_char_core.cpp ---

  // The current character: 0 to 4 UTF-8 octets.
  std::string Utf8Char() const { return std::string(utf8_char_.View()); }
  // Makes the first UTF-8 character of `v` current: as many octets as its
  // first octet announces (Utf8CharOctets), or all of `v` when shorter. An
  // empty `v` makes the empty character current but keeps the recorded octet
  // count. Recomputes the key, clears the category cache, derives UcsChar.
  void Utf8Char(std::string_view v);

  // The current character in UTF-16: 2 octets, 4 for a surrogate pair, or
  // empty.
  std::string UcsChar() const { return std::string(ucs_char_.View()); }
  // Makes a UTF-16 character current: 2 or 4 octets are taken as they are,
  // more than 4 cut to the first two, 1 or 3 leave UcsChar unchanged; then
  // Utf8Char is derived from UcsChar.
  void UcsChar(std::string_view v);

  // UcsChar as upper-case hex: 4 digits, 8 for a surrogate pair, or "".
  std::string UcsHex() const;
  // Makes UcsHex2Utf8(v) current.
  void UcsHex(std::string_view v);

  // The key: the current character's octets read as one big-endian number
  // (U+00E9, C3 A9, is 0xC3A9). Every character table is keyed on it.
  std::int64_t Utf8CharAsc() const { return key_; }
  // Makes current the first character of the octets of `v` written big-endian
  // without leading zero octets (0 gives the octet 00; 0x41C3A9 makes "A"
  // current). Throws ComponentError 380 for a negative value or one above
  // 0xFFFFFFFF, which is no character's key.
  void Utf8CharAsc(std::int64_t v);

  // Utf8Char as upper-case hex, two digits per octet ("C3A9"); "" when empty.
  std::string Utf8CharHex() const;

  // Heading-comparison scheme: "V" (plain) or "P" (NACO).
  std::string NormalizationScheme() const { return std::string(1, scheme_); }
  // Stores the first letter of the trimmed value, upper-cased, when it is P
  // or V; anything else, "" included, stores "V".
  void NormalizationScheme(std::string_view v);

  // True for characters of non-Roman scripts: key 0xCDB0 (U+0370) and up,
  // except superscripts/subscripts U+2070..U+209F and the ligature and
  // double-tilde halves U+FE20..U+FE23. False for the empty character.
  bool Utf8CharNonRoman() const;

  // UTF-16 octets to UTF-8. 2 octets: one code unit (a lone surrogate is
  // encoded like any other unit); 4: a surrogate pair, only the low ten bits
  // of each unit counting; any other length: the first two octets unchanged.
  static std::string Ucs2Utf8(std::string_view ucs);
  // UTF-8 octets to UTF-16, payload bits taken unchecked. 1 octet b gives
  // 00 b; 2 to 4 octets one code unit or a surrogate pair; more than 4 the
  // first octet alone; "" gives "".
  static std::string Utf82Ucs(std::string_view utf8);
  // The key of an octet string: its last four octets at most, big-endian;
  // 0 for "".
  static std::int64_t Utf8Asc(std::string_view s);
  // A hexadecimal code (either case) to UTF-8: 1 to 4 digits name one code
  // unit, 8 digits a surrogate pair, other lengths their first 4 digits.
  static std::string UcsHex2Utf8(std::string_view hex);
  // The low 16 bits of `v` as one code unit, in UTF-8 (65 -> "A",
  // -1 -> U+FFFF).
  static std::string UcsNumericToUtf8(std::int32_t v);

  // Octets in the UTF-8 character that starts with the first octet of `c`:
  // 1 for ASCII and for a stray continuation octet, else 2, 3 or 4. For an
  // empty `c`, the count recorded by the last assignment of Utf8Char (0 for a
  // new object).
  std::int16_t Utf8CharOctets(std::string_view c) const;
  // 1-based position of the first octet of the character holding position
  // `ptr` of `in`: steps back over continuation octets (any number of them),
  // not below 1. `ptr` past the end starts at the last octet; 0 or 1 gives 1;
  // a negative `ptr` comes back unchanged; an empty `in` gives 0.
  static std::int32_t Utf8CharFindFirstOctet(std::string_view in, std::int32_t ptr);

  // The first octet of `c` as two upper-case hex digits; "" for "".
  static std::string Char2Hex(std::string_view c);
  // One octet from the last two characters of `s` (one character counts as
  // "0" and it); "" for "". Only 0-9 and A-E are read as digits: every other
  // character counts 15, so "ab" gives FF.
  static std::string Hex2Char(std::string_view s);

  // MARC control characters. The Utf8 twins give the same octets: these are
  // ASCII in both encodings.
  static std::string MarcDelimiter() { return "\x1F"; }
  static std::string MarcEndOfField() { return "\x1E"; }
  static std::string MarcEndOfRecord() { return "\x1D"; }
  static std::string MarcFill() { return "|"; }
  static std::string MarcEscape() { return "\x1B"; }
  static std::string MarcNonSortBegin() { return "\x88"; }
  static std::string MarcNonSortEnd() { return "\x89"; }
  static std::string Utf8Delimiter() { return MarcDelimiter(); }
  static std::string Utf8EndOfField() { return MarcEndOfField(); }
  static std::string Utf8EndOfRecord() { return MarcEndOfRecord(); }
  static std::string Utf8Fill() { return MarcFill(); }
  static std::string Utf8Escape() { return MarcEscape(); }
  static std::string Utf8NonSortBegin() { return "\xC2\x98"; }  // U+0098
  static std::string Utf8NonSortEnd() { return "\xC2\x9C"; }    // U+009C

  // --- Named characters: named_chars.cpp ---
  // Utf8<Name> / Marc8<Name> for the special characters of cataloguing,
  // generated from one table (tools/gen_named_chars.py). They hold no state
  // and never touch the current character.
#include "charset/generated/named_chars_decl.inc"

  // --- Case: char_case.cpp ---

  // Lower- and upper-case forms of the current character: one whole UTF-8
  // character; the character itself when it has no case form. The current
  // character, key, octet count and category cache stay as they are.
  std::string Utf8CharLCase() const;
  std::string Utf8CharUCase() const;

  // --- Categories: char_category.cpp ---

  // The current character's general category ("Lu", "Nd", ..., "ZZ" for a
  // compatibility character, "" for a code point the tables do not list).
  // Computed at most once per current character (category_ cache).
  std::string Utf8CharCategory() const;

  // --- Heading normalisation: char_norm.cpp ---

  // The current character's heading-comparison form: "" (dropped), " " (word
  // separator), the character itself or a fixed replacement. Only the exact
  // `scheme` "P" keeps "@"; NormalizationScheme decides the delimiter.
  std::string Utf8CharNorm(std::string_view scheme) const;

  // --- Digit values: char_digit.cpp ---

  // The value 0..9 of a decimal digit ("Nd") of the known scripts, else 0.
  // A non-empty `c` different from Utf8Char is made current first.
  std::int16_t Utf8CharVal(std::string_view c);

  // --- MARC-8: marc8_char.cpp ---
  // Translation between MARC-8 and UTF-8 over the tables of marc8_*.h.
  // Members that make a character current go through Utf8Char(v), so every
  // form of it (UcsChar included) follows.

  // One MARC-8 character (one octet, three for EACC) of the set that
  // `designation` selects ("1".."9", ":", ";" or the octets after ESC) in
  // UTF-8. `charset_in` "V" selects the variant Latin layout. A designation
  // that selects nothing or a character outside the set sets `error` and
  // leaves `utf8` empty; `changed` tells whether the octets differ from the
  // input moved onto the set's half. Keeps no state.
  static void TranslateMarc2Utf8OneCharacter(std::string_view charset_in,
                                             std::string_view designation,
                                             std::string_view marc8, std::string& utf8,
                                             bool& changed, bool& error);
  // Makes a MARC-8 character current: one octet is a Latin character of the
  // "V" layout; a longer value is the input set code, a one-character
  // designation and the octet. A value that translates to nothing leaves
  // the current character as it was.
  void Marc8Char(std::string_view v);

  // The MARC-8 octets of one UTF-8 character and, in `table_name`, the set
  // code that carries them ("1", "3".."9", ":", ";"). `charset_out` "V" or
  // "O" prefers that variant layout. On failure `error` is set, `table_name`
  // is "1" and `changed` keeps its value. Keeps no state.
  static void TranslateUtf82MarcOneCharacter(std::string_view charset_out,
                                             std::string& table_name,
                                             std::string_view utf8, std::string& marc8,
                                             bool& changed, bool& error);

  // The set code of the MARC-8 set able to carry the current character
  // ("1", "3", "5", "6", "7" or "8"); "?" when none is known. The empty
  // character gives "1".
  std::string Utf8CharCategoryMarc8() const;

  // The text that stands for the character `in` in a decomposed record
  // (base letter and MARC-8 marks, a substitute, or the standard character
  // of a private-use code point) in `out`; a copy of `in` when nothing
  // applies. True exactly when `out` differs from `in`. An input of two
  // octets or more becomes the current character.
  bool SubstituteUtf8Char(std::string_view in, std::string& out);

  // A bare MARC-8 text in UTF-8 (ASCII, Latin specials and marks, the
  // non-sort marks, superscript, subscript and Greek-symbol runs); all else
  // gives nothing. `charset_in` "V" reads 0xC0..0xC8 as superscripts.
  static std::string Marc82Utf8(std::string_view in, std::string_view charset_in);

  // One whole character reference ("&name;", "&#65;", "&#x41;", "&x41;") in
  // UTF-8 in `replacement`; false (and "") when it is none we know. A
  // hexadecimal reference makes its character current.
  bool TranslateEntityReference(std::string_view candidate, std::string& replacement);

 private:
  // The compatibility form of one character: its Unicode 3.0 compatibility
  // decomposition applied once, or the plain letters of a special MARC-8
  // Latin letter; the argument when there is none (four-octet characters
  // included). Defined in marc8_char.cpp.
  static std::string FoldCompatibilityCharacter(std::string_view c);

  // Sets deriving_ for the life of one nested derivation of the other form.
  class DerivingScope {
   public:
    explicit DerivingScope(bool& flag) noexcept : flag_(flag) { flag_ = true; }
    ~DerivingScope() { flag_ = false; }
    DerivingScope(const DerivingScope&) = delete;
    DerivingScope& operator=(const DerivingScope&) = delete;

   private:
    bool& flag_;
  };

  // Up to four octets held in place: the current character changes once per
  // character of every text walked, so its forms never touch the heap.
  struct Octets4 {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;

    std::string_view View() const { return {bytes.data(), size}; }
    // Keeps the first four octets at most.
    void Assign(std::string_view v) {
      size = static_cast<std::uint8_t>(v.size() < 4 ? v.size() : 4);
      for (std::uint8_t i = 0; i < size; ++i) bytes[i] = v[i];
    }
  };

  Octets4 utf8_char_;           // current character, 0..4 UTF-8 octets
  Octets4 ucs_char_;            // its UTF-16 form: 0, 2 or 4 octets
  std::int64_t key_ = 0;        // Utf8Asc(utf8_char_), kept in step by Utf8Char(v)
  std::int16_t octet_count_ = 0;  // Utf8CharOctets of the last value assigned
  char scheme_ = 'V';           // NormalizationScheme

  // Set while one form of the current character is being derived from the
  // other, so the nested assignment does not derive back.
  bool deriving_ = false;

  // Category cache: category_ holds the current character's category while
  // category_valid_ is set. Every assignment of Utf8Char clears the flag;
  // Utf8CharCategory fills both.
  mutable std::string category_;
  mutable bool category_valid_ = false;

  friend struct Utf8CharClassTestPeer;  // tests see the cache state
};

}  // namespace quillmend::charset
