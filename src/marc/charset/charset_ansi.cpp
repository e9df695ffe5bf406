// Windows-1252 text in the record's own encoding (MsoftAscii2Marc): one
// replacement per byte 0x80-0xFF, chosen from the four kinds below.
#include "marc/charset/charset_internal.h"

#include <array>

#include "marc/utf8_marc_record.h"

namespace quillmend::marc {

namespace {

using charset::Utf8CharClass;

// A combining mark in its two forms.
struct Mark {
  std::string (*marc8)();
  std::string (*utf8)();
};
constexpr Mark kGrave{&Utf8CharClass::Marc8Grave, &Utf8CharClass::Utf8Grave};
constexpr Mark kAcute{&Utf8CharClass::Marc8Acute, &Utf8CharClass::Utf8Acute};
constexpr Mark kCircumflex{&Utf8CharClass::Marc8Circumflex, &Utf8CharClass::Utf8Circumflex};
constexpr Mark kTilde{&Utf8CharClass::Marc8Tilde, &Utf8CharClass::Utf8Tilde};
constexpr Mark kUmlaut{&Utf8CharClass::Marc8Umlaut, &Utf8CharClass::Utf8Umlaut};
constexpr Mark kHacek{&Utf8CharClass::Marc8Hacek, &Utf8CharClass::Utf8Hacek};
constexpr Mark kAngstrom{&Utf8CharClass::Marc8Angstrom, &Utf8CharClass::Utf8Angstrom};
constexpr Mark kCedilla{&Utf8CharClass::Marc8Cedilla, &Utf8CharClass::Utf8Cedilla};

// Letters with a mark: the base letter and its mark.
struct LetterWithMark {
  unsigned char byte;
  char letter;
  const Mark* mark;
};
constexpr LetterWithMark kLettersWithMarks[] = {
    {0xC0, 'A', &kGrave},  {0xC1, 'A', &kAcute},  {0xC2, 'A', &kCircumflex}, {0xC3, 'A', &kTilde},
    {0xC4, 'A', &kUmlaut}, {0xC5, 'A', &kAngstrom}, {0xC7, 'C', &kCedilla},
    {0xC8, 'E', &kGrave},  {0xC9, 'E', &kAcute},  {0xCA, 'E', &kCircumflex}, {0xCB, 'E', &kUmlaut},
    {0xCC, 'I', &kGrave},  {0xCD, 'I', &kAcute},  {0xCE, 'I', &kCircumflex}, {0xCF, 'I', &kUmlaut},
    {0xD1, 'N', &kTilde},
    {0xD2, 'O', &kGrave},  {0xD3, 'O', &kAcute},  {0xD4, 'O', &kCircumflex}, {0xD5, 'O', &kTilde},
    {0xD6, 'O', &kUmlaut},
    {0x8A, 'S', &kHacek},
    {0xD9, 'U', &kGrave},  {0xDA, 'U', &kAcute},  {0xDB, 'U', &kCircumflex}, {0xDC, 'U', &kUmlaut},
    {0xDD, 'Y', &kAcute},  {0x9F, 'Y', &kUmlaut},
    {0x8E, 'Z', &kHacek},
    {0xE0, 'a', &kGrave},  {0xE1, 'a', &kAcute},  {0xE2, 'a', &kCircumflex}, {0xE3, 'a', &kTilde},
    {0xE4, 'a', &kUmlaut}, {0xE5, 'a', &kAngstrom}, {0xE7, 'c', &kCedilla},
    {0xE8, 'e', &kGrave},  {0xE9, 'e', &kAcute},  {0xEA, 'e', &kCircumflex}, {0xEB, 'e', &kUmlaut},
    {0xEC, 'i', &kGrave},  {0xED, 'i', &kAcute},  {0xEE, 'i', &kCircumflex}, {0xEF, 'i', &kUmlaut},
    {0xF1, 'n', &kTilde},
    {0xF2, 'o', &kGrave},  {0xF3, 'o', &kAcute},  {0xF4, 'o', &kCircumflex}, {0xF5, 'o', &kTilde},
    {0xF6, 'o', &kUmlaut},
    {0x9A, 's', &kHacek},
    {0xF9, 'u', &kGrave},  {0xFA, 'u', &kAcute},  {0xFB, 'u', &kCircumflex}, {0xFC, 'u', &kUmlaut},
    {0xFD, 'y', &kAcute},  {0xFF, 'y', &kUmlaut},
    {0x9E, 'z', &kHacek},
};

// One named character of the same form in every MARC-8 set (bare marks
// included).
struct Named {
  unsigned char byte;
  Mark forms;
};
constexpr Named kNamed[] = {
    {0x88, kCircumflex},
    {0x8C, {&Utf8CharClass::Marc8OEUpper, &Utf8CharClass::Utf8OEUpper}},
    {0x91, kGrave},
    {0x92, {&Utf8CharClass::Marc8MiagkiiZnak, &Utf8CharClass::Utf8MiagkiiZnak}},
    {0x94, {&Utf8CharClass::Marc8TvyerdiZnak, &Utf8CharClass::Utf8TvyerdiZnak}},
    {0x98, kTilde},
    {0x9C, {&Utf8CharClass::Marc8OELower, &Utf8CharClass::Utf8OELower}},
    {0xA3, {&Utf8CharClass::Marc8BritishPound, &Utf8CharClass::Utf8BritishPound}},
    {0xA8, kUmlaut},
    {0xAE, {&Utf8CharClass::Marc8Registered, &Utf8CharClass::Utf8Registered}},
    {0xB1, {&Utf8CharClass::Marc8PlusMinus, &Utf8CharClass::Utf8PlusMinus}},
    {0xB4, kAcute},
    {0xB8, {&Utf8CharClass::Marc8HookLeft, &Utf8CharClass::Utf8HookLeft}},
    {0xC6, {&Utf8CharClass::Marc8AEUpper, &Utf8CharClass::Utf8AEUpper}},
    {0xD0, {&Utf8CharClass::Marc8DSlashUpper, &Utf8CharClass::Utf8DSlashUpper}},
    {0xD8, {&Utf8CharClass::Marc8OSlashUpper, &Utf8CharClass::Utf8OSlashUpper}},
    {0xDE, {&Utf8CharClass::Marc8ThornUpper, &Utf8CharClass::Utf8ThornUpper}},
    {0xE6, {&Utf8CharClass::Marc8AELower, &Utf8CharClass::Utf8AELower}},
    {0xF0, {&Utf8CharClass::Marc8Eth, &Utf8CharClass::Utf8Eth}},
    {0xF8, {&Utf8CharClass::Marc8OSlashLower, &Utf8CharClass::Utf8OSlashLower}},
    {0xFE, {&Utf8CharClass::Marc8ThornLower, &Utf8CharClass::Utf8ThornLower}},
};

// Symbols whose MARC-8 form depends on the output set (single bytes in
// "V", escape sequences for the superscripts elsewhere).
struct SetSymbol {
  unsigned char byte;
  std::string (*marc8)(std::string_view);
  std::string (*utf8)();
};
constexpr SetSymbol kSetSymbols[] = {
    {0xA1, &Utf8CharClass::Marc8ExclamationInverted, &Utf8CharClass::Utf8ExclamationInverted},
    {0xA9, &Utf8CharClass::Marc8Copyright, &Utf8CharClass::Utf8Copyright},
    {0xB0, &Utf8CharClass::Marc8Degree, &Utf8CharClass::Utf8Degree},
    {0xB2, &Utf8CharClass::Marc8Superscript2, &Utf8CharClass::Utf8Superscript2},
    {0xB3, &Utf8CharClass::Marc8Superscript3, &Utf8CharClass::Utf8Superscript3},
    {0xB9, &Utf8CharClass::Marc8Superscript1, &Utf8CharClass::Utf8Superscript1},
    {0xBA, &Utf8CharClass::Marc8Superscript0, &Utf8CharClass::Utf8Superscript0},
    {0xBF, &Utf8CharClass::Marc8QuestionInverted, &Utf8CharClass::Utf8QuestionInverted},
};

// Plain ASCII texts, the same in every form.
struct Plain {
  unsigned char byte;
  std::string_view text;
};
constexpr Plain kPlain[] = {
    {0x80, "euro"}, {0x85, "..."}, {0x89, "0/00"}, {0x8B, "<"},   {0x93, "\""}, {0x96, "-"},
    {0x97, "--"},   {0x99, "(TM)"}, {0x9B, ">"},   {0xA2, "cent"}, {0xA5, "yen"}, {0xAA, "a"},
    {0xAB, "\""},   {0xBB, "\""},  {0xAD, "-"},    {0xB5, "mu"},  {0xB7, "*"},  {0xBC, "1/4"},
    {0xBD, "1/2"},  {0xBE, "3/4"}, {0xD7, "x"},    {0xDF, "ss"},
};

// Every byte 0x80-0xFF not listed above is dropped: 0x81-0x84, 0x86, 0x87,
// 0x8D, 0x8F, 0x90, 0x95, 0x9D, 0xA0, 0xA4, 0xA6, 0xA7, 0xAC, 0xAF, 0xB6,
// 0xF7.

// The replacements of one mode and set, indexed by byte - 0x80.
using ReplacementTable = std::array<std::string, 128>;

ReplacementTable BuildTable(bool utf8_mode, std::string_view set) {
  ReplacementTable table;
  auto at = [&table](unsigned char b) -> std::string& { return table[b - 0x80u]; };
  for (const LetterWithMark& e : kLettersWithMarks) {
    // MARC-8 writes the mark before its letter, UTF-8 after.
    at(e.byte) = utf8_mode ? std::string(1, e.letter) + e.mark->utf8()
                           : e.mark->marc8() + std::string(1, e.letter);
  }
  for (const Named& e : kNamed) at(e.byte) = utf8_mode ? e.forms.utf8() : e.forms.marc8();
  for (const SetSymbol& e : kSetSymbols) at(e.byte) = utf8_mode ? e.utf8() : e.marc8(set);
  for (const Plain& e : kPlain) at(e.byte) = std::string(e.text);
  return table;
}

const ReplacementTable& TableFor(bool utf8_mode, std::string_view set) {
  static const ReplacementTable kUtf8 = BuildTable(true, "U");
  static const ReplacementTable kVariantV = BuildTable(false, "V");
  static const ReplacementTable kMarc8 = BuildTable(false, "M");
  if (utf8_mode) return kUtf8;
  return set == "V" ? kVariantV : kMarc8;
}

}  // namespace

namespace internal {

std::string MsoftAscii2Marc(std::string_view text, bool utf8_mode, std::string_view charset_out) {
  const ReplacementTable& table = TableFor(utf8_mode, charset_out);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += table[b - 0x80u];
    }
  }
  return out;
}

}  // namespace internal

std::string Utf8MarcRecordClass::MsoftAscii2Marc(std::string_view sIn) const {
  return internal::MsoftAscii2Marc(sIn, utf8_mode_, charset_out_);
}

}  // namespace quillmend::marc
