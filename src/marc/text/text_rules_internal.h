// Byte-level text rules of the record object that need neither its
// character object nor its fields: splicing, searching, squeezing, padding,
// delimiter edits and the byte maps of the plain comparison form. The
// record's members in text/text_*.cpp are thin wrappers over these or
// build on them; tests reach them directly where no record is needed.
//
// Positions are 1-based elements (octets or bytes) as at the public members;
// nothing here reads past a view's end, whatever the arguments.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "marc/record/byte_store.h"
#include "marc/text/text_mode.h"

namespace quillmend::marc::text_rules {

inline constexpr char kDelimiter = '\x1F';
inline constexpr char kEscape = '\x1B';

// --- Small helpers (ASCII case, trimming: common/ascii.h) -----------------

// 1-based position of the first occurrence of `needle` at or after 1-based
// `start`, compared without regard to ASCII case; 0 when none.
std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t start = 1);

// Width of the UTF-8 character announced by octet `c`: 2 for 0xC0-0xDF,
// 3 for 0xE0-0xEF, 4 for 0xF0-0xFF, 1 for everything else.
constexpr int Utf8Width(unsigned char c) {
  return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

// --- One UTF-8 character, read through the character tables ---------------

// The first character of `text`: as many octets as its first octet
// announces, fewer when the text ends sooner; "" for "".
inline std::string_view FirstChar(std::string_view text) {
  if (text.empty()) return {};
  return text.substr(0, static_cast<std::size_t>(Utf8Width(static_cast<unsigned char>(text[0]))));
}
// The key of a character in the character tables: its octets read as one
// big-endian number.
inline std::uint64_t CharKey(std::string_view ch) {
  std::uint64_t key = 0;
  for (char c : ch) key = (key << 8) | static_cast<unsigned char>(c);
  return key;
}
// Two-letter general category; "Cc" for the empty character, "" for one
// the tables do not list.
std::string_view CharCategory(std::string_view ch);
// Simple upper-/lower-case form; the character itself when it has none.
std::string CharUCase(std::string_view ch);
std::string CharLCase(std::string_view ch);
// Heading-comparison form: `naco_at` keeps "@", `naco_delimiter` keeps the
// subfield delimiter.
std::string CharNorm(std::string_view ch, bool naco_at, bool naco_delimiter);
// Appends CharNorm(ch, ...) to `out`, without a string of its own for
// ASCII and two-octet characters.
void AppendCharNorm(std::string& out, std::string_view ch, bool naco_at, bool naco_delimiter);
// Value of a decimal digit ("Nd"); 0 for anything else.
int CharDigitValue(std::string_view ch);

// How the record's texts are encoded at the moment of a call: TextMode
// (marc/text_mode.h).

// --- Splicing and searching -------------------------------------------------

// Replaces `length` elements at 1-based `start` by `replacement`; a length
// of 0 or less inserts. Never fails: a start below 1 puts the replacement in
// front, a start past the end appends, an empty text gives the replacement.
std::string SafeStuff(std::string_view text, long start, int length, std::string_view replacement);

// 1-based position of the last occurrence of `find`; 0 when either text is
// empty, `find` is the longer, or it does not occur. `yield` (may be empty)
// runs before each position tried.
long Rat(std::string_view source, std::string_view find, const std::function<void()>& yield = {});

// 1-based position where two texts first differ; 0 when the shorter is a
// prefix of the longer (1 for a non-empty first text against an empty one).
// With `utf8` the texts are compared character by character.
long CLCL(std::string_view s1, std::string_view s2, bool utf8);

// Every occurrence of `find` replaced, scanning from the end over the text
// as it changes; with `squeeze_blanks` and a one-blank replacement, runs of
// blanks become one afterwards.
std::string ReplaceCharacters(std::string_view in, std::string_view find, std::string_view replacement,
                              bool squeeze_blanks);

// Every run of `unit` reduced to one copy. An empty unit gives the text back.
std::string RemoveRepeatedCharacters(std::string_view text, std::string_view unit);

std::string RemoveSpaces(std::string_view text);
// The text without its leading (trailing) copies of `unit`; an empty unit
// gives the text back.
std::string RemoveLeadingCharacter(std::string_view text, std::string_view unit);
std::string RemoveTrailingCharacter(std::string_view text, std::string_view unit);

// `in` brought to `length` elements: filled on the left with the first
// character of `pad`, or cut to its last `length` elements.
std::string LeftPad(std::string_view in, int length, std::string_view pad);
// The decimal form of `number` left-padded and cut to its last `length`.
std::string LeftPadNumber(long number, int length, std::string_view pad);

// --- Character-aware primitives (text/text_primitives.cpp) ---------------

// Up to `length` characters (elements outside UTF-8) from `start`; -1 for
// the rest. `start_in_chars` makes a UTF-8 start count characters.
std::string SafeMid(std::string_view text, long start, long length, bool start_in_chars, bool utf8);
// The last `length` characters; "" for a length below 1.
std::string SafeRight(std::string_view text, long length, bool utf8);
long LengthInCharacters(std::string_view text, bool utf8);
// Digit test of the first character; `value` receives the digit unless it
// holds -99 on entry.
bool CharIsNumeric(std::string_view text, int& value, bool utf8);
std::string LastNondiacriticCharacter(std::string_view text, bool utf8);
// The text read as UTF-8 without modifier letters and nonspacing marks.
std::string RemoveDiacritics(std::string_view text);

// --- Case rules (text/text_case.cpp) --------------------------------------

std::string SafeUCase(std::string_view text, bool utf8);
std::string SafeLCase(std::string_view text, bool utf8);
std::string UCaseFirstWord(std::string_view text, bool at_hyphens, bool utf8);
std::string LCaseFirstWord(std::string_view text, bool utf8);
std::string SafeTitleCase(std::string_view text, std::string_view words_not_uppercased, const TextMode& mode);
std::string SafeSentenceCase(std::string_view text, bool utf8);

// --- Comparison forms (text/text_norm.cpp) --------------------------------

// Plain comparison form of a text.
std::string NormString(std::string_view text, bool trim, const TextMode& mode);
// NormString(text, trim, mode) appended to `out`: a string that is used
// again keeps its buffer.
void AppendNormString(std::string& out, std::string_view text, bool trim, const TextMode& mode);
// "$a" form of a NACO key: with the comma kept, the plain forms of the part
// before the first comma and of the rest, joined by ", "; the plain form of
// the whole text when nothing follows that comma or it is not kept.
std::string NacoSubfieldA(std::string_view text, bool keep_comma, const TextMode& mode);
// NacoSubfieldA(text, keep_comma, mode) into `out` (replaced).
void NacoSubfieldAInto(std::string_view text, bool keep_comma, const TextMode& mode, std::string& out);
// NormString(text, true, plain_mode) into `plain` and NacoSubfieldA(text,
// true, naco_mode) into `naco`: the forms of a subfield $a with a comma,
// the plain one mostly joined from the NACO one's parts.
void NormStringAndNacoSubfieldA(std::string_view text, const TextMode& plain_mode, const TextMode& naco_mode,
                                std::string& plain, std::string& naco);
// NormStringAndNacoSubfieldA with both modes UTF-8, `comma` being the first
// comma of `text` and followed by more of it.
void Utf8SubfieldAForms(std::string_view text, std::size_t comma, const TextMode& plain_mode,
                        const TextMode& naco_mode, std::string& plain, std::string& naco);
// What the one-pass UTF-8 comparison form keeps of a text beyond the
// character forms (see Utf8ComparisonForm).
struct Utf8FormRules {
  bool trim = true;
  bool naco_at = false;          // "@" kept
  bool naco_delimiter = false;   // subfield delimiters kept
  bool keep_first_comma = false; // the first "," kept as it is
  bool keep_hyphens = false;     // every "-" kept as it is
};
// The character forms of UTF-8 `text` (CharNorm) with runs of blanks made
// one, and with `trim` no blank at either end: NormString's UTF-8 form in
// one pass.
std::string Utf8ComparisonForm(std::string_view text, const Utf8FormRules& rules);
// Utf8ComparisonForm(text, rules) appended to `out`.
void AppendUtf8ComparisonForm(std::string& out, std::string_view text, const Utf8FormRules& rules);
// Two such forms of one text; each output is replaced. A text that holds no
// byte on which the two rules differ is walked once.
void Utf8ComparisonForms(std::string_view text, const Utf8FormRules& first_rules, std::string& first,
                         const Utf8FormRules& second_rules, std::string& second);
// The NACO form's last steps, on the squeezed and trimmed UTF-8 form: a
// final comma dropped by the comma rule, the hyphens of a closed date made
// blanks by the hyphen rule.
void FinishNacoForm(std::string& out, bool comma_rule, bool hyphen_rule);
// The same on the `size` octets at `form`, in place; answers their new size.
std::size_t FinishNacoForm(char* form, std::size_t size, bool comma_rule, bool hyphen_rule);
// The forms of a field's first $a, its nonfiling zone removed: with a comma
// inside, NormStringAndNacoSubfieldA; otherwise the plain forms of
// `plain_mode` and, in UTF-8, of `naco_mode` (outside UTF-8 the plain
// form twice). "@" is no NACO character here.
void FirstSubfieldAForms(std::string_view filing, const TextMode& plain_mode, const TextMode& naco_mode,
                         std::string& plain, std::string& naco);
// NACO comparison form of one subfield's text (always trimmed).
std::string NormStringNaco(std::string_view text, std::string_view scheme, std::string_view format,
                           std::string_view tag, std::string_view code, const TextMode& mode);
// NormString(text, true, plain_mode) into `plain` and NormStringNaco(text,
// scheme, format, tag, code, naco_mode) into `naco`, in one pass over a
// UTF-8 text: the two forms a record stores for each subfield.
void NormStringAndNaco(std::string_view text, const TextMode& plain_mode, std::string_view scheme,
                       std::string_view format, std::string_view tag, std::string_view code,
                       const TextMode& naco_mode, std::string& plain, std::string& naco);
// What NormStringAndNaco needs of its scheme, format, tag and modes, worked
// out once for all the subfields of a field, which share them.
struct FieldFormRules {
  TextMode plain_mode;
  TextMode naco_mode;
  // Views of the caller's texts, read only when one mode is UTF-8 and the
  // other is not.
  std::string_view scheme, format, tag;
  Utf8FormRules plain;
  Utf8FormRules naco;    // a code other than "a" and "d"
  Utf8FormRules naco_a;  // "a"
  Utf8FormRules naco_d;  // "d"
  bool comma_rule_a = false;   // a name's $a loses a final comma
  bool hyphen_rule_d = false;  // a personal name's closed dates lose their hyphens
  // The four UTF-8 rules above as the walk's map variants.
  std::uint8_t plain_variant = 0, naco_variant = 0, naco_a_variant = 0, naco_d_variant = 0;
  // Bit d: a tag whose first octet is the digit d names a name under the
  // scheme and format; told once, for every retag.
  std::uint16_t name_tag_digits = 0;
};
FieldFormRules FieldFormRulesOf(std::string_view scheme, std::string_view format, std::string_view tag,
                                const TextMode& plain_mode, const TextMode& naco_mode);
// Makes rules FieldFormRulesOf gave for another tag those of `tag`.
void RetagFieldFormRules(FieldFormRules& rules, std::string_view tag);
// True when the forms of a subfield with code `code` depend on the tag
// (RetagFieldFormRules): the others' are those of any tag.
constexpr bool FormsDependOnTag(std::string_view code) {
  return code.size() == 1 && (code[0] == 'a' || code[0] == 'd');
}
// NormStringAndNaco(text, plain_mode, scheme, format, tag, code, naco_mode,
// plain, naco) for the rules FieldFormRulesOf(scheme, format, tag,
// plain_mode, naco_mode) gives; the scheme, format and tag `rules` views
// must still live.
void SubfieldFormsByRules(std::string_view text, std::string_view code, const FieldFormRules& rules,
                          std::string& plain, std::string& naco);
// The same, but true, with `naco` left as it was, when the NACO form is the
// plain form: the caller then need not copy it.
bool SubfieldFormsByRulesOrSame(std::string_view text, std::string_view code, const FieldFormRules& rules,
                                std::string& plain, std::string& naco);
// SubfieldFormsByRules with the forms appended to `store` instead of put in
// strings of their own: `plain_form` and `naco_form` receive where they are
// (the NACO form shares the plain form's octets when the two are equal);
// `plain` and `naco` are scratch for the rules the store's walks do not
// take. With `readable_end`, the octets from the text up to it are readable
// (the text lies in a longer buffer), so the walks may read blocks past the
// text's end.
void SubfieldFormsIntoStore(std::string_view text, std::string_view code, const FieldFormRules& rules,
                            ByteStore& store, std::string& plain, std::string& naco, StoreSpan& plain_form,
                            StoreSpan& naco_form, const char* readable_end = nullptr);
// FirstSubfieldAForms likewise.
void FirstSubfieldAFormsIntoStore(std::string_view filing, const TextMode& plain_mode, const TextMode& naco_mode,
                                  ByteStore& store, std::string& plain, std::string& naco, StoreSpan& plain_form,
                                  StoreSpan& naco_form, const char* readable_end = nullptr);
// Where a subfield's two forms lie in a store, as a walk into it answers:
// in registers, for the caller to keep as two spans.
struct StoredForms {
  std::uint32_t plain_at = 0, plain_size = 0;
  std::uint32_t naco_at = 0, naco_size = 0;
  StoreSpan Plain() const { return {plain_at, plain_size}; }
  StoreSpan Naco() const { return {naco_at, naco_size}; }
  // No forms made: a place no store reaches (see ByteStore::Append).
  static constexpr StoredForms Unmade() { return {~std::uint32_t{0}, 0, 0, 0}; }
  bool Made() const { return plain_at != ~std::uint32_t{0}; }
};
// What a record's load needs of the rules FieldFormRulesOf("P", format,
// tag, plain_mode, naco_mode) gives, for any tag: in UTF-8 the walks' map
// variants and whether a tag's $d has the hyphen rule, outside it the byte
// set. Told once per record; the tag's part is a few instructions per $d.
struct LoadFormRules {
  std::uint8_t plain_variant = 0;
  std::uint8_t naco_variant = 0;          // a code other than "a" and "d"
  std::uint8_t naco_hyphens_variant = 0;  // a $d with the hyphen rule
  std::uint16_t name_tag_digits = 0;      // as FieldFormRules'
  char charset = 'U';                     // the plain mode's set
  // FieldFormRules::hyphen_rule_d for `tag`.
  // Without a branch on each octet: which tags a record's $d come in is
  // no pattern.
  bool HyphenRule(std::string_view tag) const {
    if (tag.size() < 3) [[unlikely]]
      return false;
    const auto octet = [&tag](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(tag[k])); };
    const unsigned first = octet(0) - unsigned{'0'};
    const unsigned name = static_cast<unsigned>(first < 10) & (name_tag_digits >> (first & 15u));
    return (name & static_cast<unsigned>(((octet(1) ^ unsigned{'0'}) | (octet(2) ^ unsigned{'0'})) == 0)) != 0;
  }
};
LoadFormRules LoadFormRulesOf(std::string_view format, const TextMode& plain_mode, const TextMode& naco_mode);
// The kinds of subfield whose forms a load makes straight into its store.
enum class LoadForm : std::uint8_t {
  kSubfield,   // a code whose forms the tag does not change (!FormsDependOnTag)
  kSubfieldD,  // a $d: the tag tells whether the hyphen rule applies
  kFirstA,     // a field's first $a, taken as its own filing part
};
// SubfieldFormsIntoStore, and FirstSubfieldAFormsIntoStore for kFirstA, for
// the rules LoadFormRulesOf tells of a load's modes, which are both UTF-8
// (`kUtf8`) or both one byte set; `tag` is read for a $d alone. One body,
// specialised by the compiler: the load picks the instance for each
// subfield. Outside UTF-8 a $d is any subfield, and a first $a gives
// StoredForms::Unmade() for a set without byte maps. In UTF-8 a first $a
// is made with the plain mode's walk without and the NACO mode's with the
// delimiter switch (naco_delimiter), as a load sets them, and gives
// StoredForms::Unmade() for a text that holds an octet 0xC2 (the lead of
// the marks of a nonfiling zone). Unmade leaves the store as it was. The
// rules come by value, in a register: the caller's stay where they are.
template <bool kUtf8, LoadForm kForm>
StoredForms LoadFormsIntoStore(std::string_view text, LoadFormRules rules, std::string_view tag,
                               ByteStore& store, const char* readable_end);
std::string GenerateNacoFormFromRaw(std::string_view tag, std::string_view field, const TextMode& mode);
// Removes marked nonfiling zones; true when one was removed.
bool RemoveNonfilingZone(std::string& text, bool utf8);
std::string RemoveNonfilingCharacters(std::string_view record_type, std::string_view tag,
                                      std::string& indicators, std::string_view field,
                                      bool uppercase_first_word, bool utf8);
// The text RemoveNonfilingCharacters gives, without copying it: a view into
// `field` or into `scratch`. `indicators` is only read; `reset` receives the
// index of the indicator RemoveNonfilingCharacters sets to "0" (npos: none).
std::string_view NonfilingCharactersRemoved(std::string_view record_type, std::string_view tag,
                                           std::string_view indicators, std::string_view field,
                                           bool uppercase_first_word, bool utf8, std::string& scratch,
                                           std::size_t& reset);
// Heading key of a whole field in scheme "V", "P" or "Q"; `contributing`
// receives the counted subfields as stored.
std::string NormalizeWholeField(std::string_view scheme, std::string_view format, std::string_view tag,
                                std::string_view indicators, std::string_view field,
                                std::string& contributing, const TextMode& mode);

// --- Delimiter edits --------------------------------------------------------

// Every delimiter (or `alternate` when non-empty) replaced. With an empty or
// one-blank replacement the code after each delimiter goes too and the pair
// becomes one blank; any other replacement keeps the codes (a replacement
// that is the delimiter itself becomes "$"). Each occurrence of the original
// text is replaced once, so a replacement that contains what it replaces
// cannot loop. `yield` runs once per replacement.
std::string RemoveDelimiters(std::string_view text, std::string_view replacement,
                             std::string_view alternate, const std::function<void()>& yield = {});

// A blank after each delimiter and code, and before each delimiter that is
// not the first element; a delimiter at the very end is left alone.
std::string AddSpacesAroundDelimiters(std::string_view text);
// Blanks next to each delimiter and code removed (and blanks at the very
// ends of the text once any delimiter is found).
std::string RemoveSpacesAroundDelimiters(std::string_view text);

// True when a dissertation note refers to another work: it holds, in any
// case, one of a fixed list of phrases ("abstract of", "based on", ...).
bool NoteRefersToOtherWork(std::string_view note);

// --- Byte maps of the plain comparison form ---------------------------------

// First map for output set "V"; the result has 0 to 2 bytes.
std::string_view NormStringMapV(unsigned char byte);
// First map for output sets "M" and "O".
std::string_view NormStringMapMarc8(unsigned char byte);
// Second map, common to all byte sets.
std::string_view NormStringFinalMap(unsigned char byte);

// The byte path of the plain comparison form for output set `charset` ("V",
// "M" or "O"; any other gives ""), before blanks are squeezed: escape
// sequences read, delimiters and codes made blanks, both maps applied.
std::string NormStringBytes(std::string_view text, char charset);
// NormStringBytes with runs of blanks made one, and with `trim` no blank at
// either end: NormString's byte form in one pass.
std::string NormStringBytesSqueezed(std::string_view text, char charset, bool trim);
// NormStringBytesSqueezed(text, charset, trim) appended to `out`.
void AppendNormStringBytesSqueezed(std::string& out, std::string_view text, char charset, bool trim);

// Subfield codes that count in a heading's comparison key, by record format
// code and tag.
std::string_view ListSubfieldsForNormalization(std::string_view format, std::string_view tag);

// The "tag:indicator" list of nonfiling indicators for a record type; empty
// when the type has none.
std::string_view NonfilingIndicatorList(std::string_view record_type);
// The lists by tag number: the indicator's number (1 or 2), 0 for a tag the
// list leaves out; authority, bibliographic, then "Q".
using NonfilingTable = std::array<std::uint8_t, 1000>;
extern const std::array<NonfilingTable, 3> kNonfilingTables;

// The list of a record type (see NonfilingIndicatorList) as a table by tag
// number; none for a type with no list.
inline const NonfilingTable* NonfilingTableOf(std::string_view record_type) {
  // The list by the type's letter, read from a table rather than through a
  // switch: the type is one letter of a few, and a table has no jump to
  // mispredict.
  static constexpr std::array<std::uint8_t, 256> kListOfType = [] {
    std::array<std::uint8_t, 256> lists{};
    for (std::uint8_t& list : lists) list = 3;  // none
    lists['A'] = 0;
    for (const char type : {'B', 'D', 'F', 'M', 'P', 'S', 'U'}) lists[static_cast<unsigned char>(type)] = 1;
    lists['Q'] = 2;
    return lists;
  }();
  if (record_type.size() != 1) return nullptr;
  const std::uint8_t list = kListOfType[static_cast<unsigned char>(record_type[0])];
  return list < kNonfilingTables.size() ? &kNonfilingTables[list] : nullptr;
}

// Index into the indicators of the nonfiling indicator of `tag` in the list
// `table` (NonfilingTableOf); npos when there is no list or it leaves the
// tag out. Inline: every field's first $a asks while its forms are made.
inline std::size_t NonfilingIndicatorOf(const NonfilingTable* table, std::string_view tag) {
  if (table == nullptr || tag.size() != 3) return std::string_view::npos;
  const unsigned hundreds = static_cast<unsigned char>(tag[0]) - unsigned{'0'};
  const unsigned tens = static_cast<unsigned char>(tag[1]) - unsigned{'0'};
  const unsigned units = static_cast<unsigned char>(tag[2]) - unsigned{'0'};
  if (hundreds > 9 || tens > 9 || units > 9) return std::string_view::npos;
  const std::uint8_t number = (*table)[hundreds * 100 + tens * 10 + units];
  return number == 0 ? std::string_view::npos : std::size_t{number} - 1;
}

// The same for the list of a record type.
inline std::size_t NonfilingIndicatorOf(std::string_view record_type, std::string_view tag) {
  return NonfilingIndicatorOf(NonfilingTableOf(record_type), tag);
}

// True when the nonfiling indicator of `tag` among `indicators` counts
// characters to skip (1 to 9), by the list `table` (NonfilingTableOf): a
// caller that asks for many fields of one record finds the list once.
inline bool SkipsNonfilingCharacters(const NonfilingTable* table, std::string_view tag,
                                     std::string_view indicators) {
  // NonfilingIndicatorOf with fewer branches: a tag is asked for each
  // field's first $a, and which tags come is no pattern.
  if (table == nullptr || tag.size() != 3) return false;
  const unsigned hundreds = static_cast<unsigned char>(tag[0]) - unsigned{'0'};
  const unsigned tens = static_cast<unsigned char>(tag[1]) - unsigned{'0'};
  const unsigned units = static_cast<unsigned char>(tag[2]) - unsigned{'0'};
  if (hundreds > 9 || tens > 9 || units > 9) return false;
  // A tag the list leaves out (0) gives the highest index, which no
  // indicators reach.
  const std::size_t indicator = std::size_t{(*table)[hundreds * 100 + tens * 10 + units]} - 1;
  return indicator < indicators.size() &&
         static_cast<unsigned>(static_cast<unsigned char>(indicators[indicator])) - unsigned{'1'} < 9;
}

// The same by the record type.
inline bool SkipsNonfilingCharacters(std::string_view record_type, std::string_view tag,
                                     std::string_view indicators) {
  return SkipsNonfilingCharacters(NonfilingTableOf(record_type), tag, indicators);
}

// True for a normalised degree abbreviation: "PH D", "M MUSIC", "D MUSIC",
// "ED D", "D MUS", or single capitals separated by single blanks ("M A").
bool IsDegreeAbbreviation(std::string_view normalized);

// --- Dissertation notes (text/text_thesis.cpp) ----------------------------

// What the note parser needs of the record object.
struct ThesisNoteRules {
  // The plain comparison form, trimmed (NormString with scheme "V").
  std::function<std::string(std::string_view)> normalize;
  // The text with its first cased letter upper-cased (UCaseFirstWord).
  std::function<std::string(std::string_view)> ucase_first_word;
  // The library's own institution: notes naming it get the home rules.
  std::string_view home_institution;
  std::function<void()> yield;
};

struct ThesisNoteParts {
  std::string degree;
  std::string institution;
  std::string date;
  std::string miscellaneous;
};

// Reads a free-text dissertation note into its parts. Returns 1 when all
// were found (then every part is set), 99 for a note already re-cast, or a
// negative code naming why the note cannot be read with confidence; with
// another result only `miscellaneous` may be set.
long ParseThesisNote(std::string_view note, std::string_view date_from_008, bool uppercase_degree,
                     const ThesisNoteRules& rules, ThesisNoteParts& parts);

}  // namespace quillmend::marc::text_rules
