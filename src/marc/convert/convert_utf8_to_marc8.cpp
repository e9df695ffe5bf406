// UTF-8 to MARC-8: the whole-record pass with its 066 field, one field with
// the script code of an 880's $6, the character pass with its escape
// sequences and the tidying of escapes in Hebrew, Cyrillic and Arabic 880s.
#include "marc/utf8_marc_record.h"

#include <vector>

#include "charset/utf8_char_class.h"
#include "marc/convert/convert_internal.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

namespace {

using charset::Utf8CharClass;
using convert::kDelimiter;
using convert::kEscape;

bool IsExtendedSet(std::string_view code) { return code == ":" || code == ";"; }

// The escape sequences of the sets of a field's script codes (blank
// separated), each behind `separator`; sets that need none give nothing.
std::string ScriptCodesToEscapeDesignations(std::string_view codes, std::string_view separator) {
  std::string out;
  size_t i = 0;
  while (i < codes.size()) {
    while (i < codes.size() && codes[i] == ' ') ++i;
    const size_t start = i;
    while (i < codes.size() && codes[i] != ' ') ++i;
    const std::string_view code = codes.substr(start, i - start);
    if (code.empty()) continue;
    if (code.size() == 1 && std::string_view("1234sgbp").find(code[0]) != std::string_view::npos)
      continue;
    if (code.size() == 1 && code[0] >= '5' && code[0] <= '9') {
      out += separator;
      out += Utf8MarcRecordClass::TranslateUtf82MarcShortCodeToLong(code);
    } else if (code.size() == 2) {
      out += separator;
      out += code;
    }
  }
  return out;
}

// Octet classes of an escape sequence's neighbourhood.
struct EscapeClasses {
  bool intermediate = false;  // 0x20..0x2F: blank and punctuation
  bool final = false;         // 0x30..0x3F: digits and ":;<=>?"
  bool other = false;         // anything else
};
EscapeClasses ClassifyEscapeSequenceBytes(std::string_view text) {
  EscapeClasses k;
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x20 && b <= 0x2F)
      k.intermediate = true;
    else if (b >= 0x30 && b <= 0x3F)
      k.final = true;
    else
      k.other = true;
  }
  return k;
}

enum class Tidy { kKeep, kJoin, kSplit };

// Whether the basic-set text `q` between two runs of the script set `p`
// joins the runs, splits around its digits, or stays apart.
Tidy TidyRule(std::string_view p, std::string_view q) {
  const EscapeClasses k = ClassifyEscapeSequenceBytes(q);
  if (k.other) return Tidy::kKeep;
  if (p == "(2" || p == "(N") return q.empty() ? Tidy::kKeep : Tidy::kJoin;
  if (p != "(3") return Tidy::kKeep;
  if (q.size() == 1 && std::string_view(",;?%").find(q[0]) != std::string_view::npos)
    return Tidy::kKeep;
  if (!k.intermediate) return Tidy::kKeep;
  if (!k.final) return Tidy::kJoin;
  for (const char c : q)
    if (c >= '0' && c <= '9') return Tidy::kSplit;
  return Tidy::kJoin;
}

// Rewrites the escape sequences of a translated 880 piece so that blanks,
// punctuation and (outside Arabic) digits between two runs of the same
// Hebrew, Cyrillic or Arabic set stay inside the run.
void TranslateUtf82MarcOneFieldEscapes(std::string& text) {
  if (text.find("\x1b(3") == std::string::npos && text.find("\x1b(N") == std::string::npos &&
      text.find("\x1b(2") == std::string::npos)
    return;
  const std::string esc_basic = "\x1b(B";
  std::string rest = text;
  std::string result;
  std::string previous;
  while (!rest.empty()) {
    const size_t first = rest.find(kEscape);
    if (first == std::string::npos) {
      result += rest;
      break;
    }
    if (first > 0) {
      result.append(rest, 0, first);
      rest.erase(0, first);
      continue;
    }
    const std::string d = rest.substr(1, 2);
    rest.erase(0, 1 + d.size());
    const size_t next = rest.find(kEscape);
    const std::string q = rest.substr(0, next);
    rest.erase(0, q.size());
    if (next == std::string::npos) {  // the last piece
      const Tidy rule = d == "(B" ? TidyRule(previous, q) : Tidy::kKeep;
      if (rule == Tidy::kJoin) {
        result += q + esc_basic;
      } else if (rule == Tidy::kSplit) {
        const size_t digit = q.find_first_of("0123456789");
        result += q.substr(0, digit) + esc_basic + q.substr(digit);
      } else {
        result += "\x1b" + d + q;
      }
      continue;
    }
    const bool same_again = rest.size() >= 3 && rest.compare(1, 2, previous) == 0;
    const Tidy rule =
        !previous.empty() && d == "(B" && same_again ? TidyRule(previous, q) : Tidy::kKeep;
    if (rule == Tidy::kJoin) {
      result += q;
      rest.erase(0, 3);
      const size_t after = rest.find(kEscape);
      result.append(rest, 0, after);
      rest.erase(0, after == std::string::npos ? rest.size() : after);
    } else if (rule == Tidy::kSplit) {
      const size_t head = q.find_first_of("0123456789");
      const size_t last = q.find_last_of("0123456789");
      result += q.substr(0, head) + esc_basic + q.substr(head, last + 1 - head);
      rest.insert(3, q.substr(last + 1));
      previous = "(B";
    } else {
      result += "\x1b" + d + q;
      previous = d;
    }
  }
  text = std::move(result);
}

}  // namespace

std::string Utf8MarcRecordClass::TranslateUtf82MarcShortCodeToLong(
    std::string_view sShortCharacterSetCode) {
  static constexpr std::string_view kLong[][2] = {
      {"1", "(B"}, {"2", "g"},  {"3", "b"},  {"4", "p"},  {"5", "(2"}, {"6", "(N"},
      {"7", "(3"}, {"8", "(S"}, {"9", "$1"}, {":", ")Q"}, {";", ")4"},
  };
  for (const auto& row : kLong)
    if (row[0] == sShortCharacterSetCode) return std::string(row[1]);
  return std::string(sShortCharacterSetCode);
}

namespace {

// One piece (text before the first delimiter, or one subfield with its
// delimiter and code) from UTF-8 to MARC-8.
//
// Each letter is written after its combining marks, the marks in their
// UTF-8 order and in the basic set. A designation stands in front of every
// run whose set differs from the one before; the piece starts and ends in
// the basic set. After a run in Extended Cyrillic or Extended Arabic, which
// take G1, ANSEL is designated back into G1 so that later marks and
// specials do not read as letters of the extended set. A character without
// a MARC-8 form becomes a reference, written in the basic set.
//
// For an 880 field `record_codes` gains each set code once and `field_codes`
// one code per letter, in text order.
struct CharacterPass {
  CharacterPass(std::string_view set_out, bool tag_880, std::string& record_list,
                std::string& field_list, bool& changed_flag, bool& error_flag)
      : charset_out(set_out),
        is_880(tag_880),
        record_codes(record_list),
        field_codes(field_list),
        changed(changed_flag),
        error(error_flag) {}

  std::string_view charset_out;
  bool is_880;
  std::string& record_codes;
  std::string& field_codes;
  bool& changed;
  bool& error;

  std::string out;
  std::string current = "1";  // set of the run being written
  bool wrote_escape = false;
  std::vector<char> piece_codes;  // set codes of the letters, text order

  void Designate(std::string_view code) {
    const bool leaving_extended = IsExtendedSet(current) && !IsExtendedSet(code);
    out += kEscape;
    out += Utf8MarcRecordClass::TranslateUtf82MarcShortCodeToLong(code);
    if (leaving_extended) out += "\x1b)!E";
    current = std::string(code);
    wrote_escape = true;
  }

  // A letter (set `code`, octets `marc8`) with the marks that follow it.
  void Emit(std::string_view code, std::string_view marc8, const std::string& marks,
            bool has_marks) {
    if (has_marks) {
      if (current != "1") Designate("1");
      out += marks;
    }
    if (code.empty()) return;  // marks at the start of the text
    if (is_880) piece_codes.push_back(code[0]);
    if (code != current) Designate(code);
    out += marc8;
  }

  void Run(std::string_view text) {
    std::string base_code;  // "" while no letter waits
    std::string base_octets;
    std::string marks;
    bool has_marks = false;
    auto flush = [&] {
      Emit(base_code, base_octets, marks, has_marks);
      base_code.clear();
      base_octets.clear();
      marks.clear();
      has_marks = false;
    };
    size_t i = 0;
    while (i < text.size()) {
      char32_t cp;
      size_t len;
      const bool well_formed = convert::DecodeUtf8At(text, i, cp, len);
      if (!well_formed) cp = static_cast<unsigned char>(text[i]);
      const std::string_view ch = text.substr(i, len);
      i += len;
      std::string table = "1";
      std::string marc8;
      bool ch_changed = false;
      bool ch_error = !well_formed;
      if (well_formed)
        Utf8CharClass::TranslateUtf82MarcOneCharacter(charset_out, table, ch, marc8, ch_changed,
                                                      ch_error);
      if (ch_changed) changed = true;
      if (ch_error) {
        error = true;
        changed = true;
        flush();
        base_code = "1";
        base_octets = convert::CharacterReference(cp);
        continue;
      }
      const bool is_mark =
          table == "1" &&
          (marc8.empty() ||
           (marc8.size() == 1 && convert::IsMarc8CombiningByte(static_cast<unsigned char>(marc8[0]))));
      if (is_mark) {
        marks += marc8;
        has_marks = true;
        continue;
      }
      flush();
      base_code = table;
      base_octets = marc8;
    }
    flush();
    if (wrote_escape && current != "1") {
      const bool basic_g0 = is_880 || out.find("\x1b(") != std::string::npos ||
                            out.find("\x1b$") != std::string::npos;
      const bool leaving_extended = IsExtendedSet(current);
      out += kEscape;
      out += basic_g0 ? "(B" : "s";
      if (leaving_extended) out += "\x1b)!E";
      current = "1";
    }
    if (is_880) {
      // The record list gains codes in the order met from the end.
      for (auto it = piece_codes.rbegin(); it != piece_codes.rend(); ++it) {
        const std::string entry = std::string(" ") + *it + " ";
        if (record_codes.find(entry) == std::string::npos) record_codes += entry;
      }
      for (const char c : piece_codes) field_codes += std::string(" ") + c + " ";
    }
  }
};

}  // namespace

void Utf8MarcRecordClass::TranslateUtf82MarcOneField(std::string& sMarc8CharacterSetCodes,
                                                     std::string_view sTag, std::string& sText,
                                                     bool& bChanged, bool& bError) {
  const bool is_880 = sTag == "880";
  std::string field_codes;
  std::string result;
  std::string_view rest = sText;
  while (!rest.empty()) {
    // An empty subfield is kept, as the other translations and the load
    // keep it.
    size_t start = 0;
    if (rest[0] == kDelimiter) start = std::min<size_t>(rest.size(), 1 + convert::Utf8LengthAt(rest, 1));
    size_t end = rest.find(kDelimiter, start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view piece = rest.substr(0, end);
    rest.remove_prefix(end);
    CharacterPass pass(CharacterSetOut(), is_880, sMarc8CharacterSetCodes, field_codes, bChanged,
                       bError);
    pass.Run(piece);
    if (is_880) TranslateUtf82MarcOneFieldEscapes(pass.out);
    result += pass.out;
  }

  // The script of an 880 goes into its $6 ("245-01/(2/r").
  const std::string designations = ScriptCodesToEscapeDesignations(field_codes, "/");
  const size_t six = result.find("\x1f" "6");
  if (!designations.empty() && six != std::string::npos) {
    const size_t value = six + 2;
    size_t value_end = result.find(kDelimiter, value);
    if (value_end == std::string::npos) value_end = result.size();
    const size_t slash = result.find('/', std::min(value + 1, value_end));
    const size_t cut = slash == std::string::npos || slash > value_end ? value_end : slash;
    const size_t first_end = designations.find('/', 1);
    const std::string first = designations.substr(1, first_end == std::string::npos
                                                         ? std::string::npos
                                                         : first_end - 1);
    std::string script = "/" + first;
    if (first == "(2" || first == "(3") script += "/r";
    result.replace(cut, value_end - cut, script);
  }
  if (result != sText) {
    bChanged = true;
    sText = std::move(result);
  }
}

bool Utf8MarcRecordClass::Utf8TextContainsOnlyMarc8Characters(std::string_view sIn) const {
  Utf8CharClass c;
  for (size_t i = 0; i < sIn.size();) {
    const size_t len = convert::Utf8LengthAt(sIn, i);
    c.Utf8Char(sIn.substr(i, len));
    const std::string set = c.Utf8CharCategoryMarc8();
    if (set != "1" && set != "3") return false;
    i += len;
  }
  return true;
}

void Utf8MarcRecordClass::TranslateRecordUtf8ToMarc8() {
  const int saved_field = fld_pointer_;
  std::string record_codes;
  ForEachFieldNow([&](std::string& tag, std::string&, std::string& text) {
    if (tag >= "000" && tag <= "009") return;
    bool changed = false;
    bool error = false;
    TranslateUtf82MarcOneField(record_codes, tag, text, changed, error);
    if (changed) {
      FldText(text);
      marc_record_translated_ = true;
    }
    context_->Yield();
  });
  for (internal::FieldEntry& f : fields_)
    if (f.tag == "066") f.deleted = true;
  const std::string squeezed = RemoveRepeatedCharacters(internal::Trim(record_codes), " ");
  const std::string designations = ScriptCodesToEscapeDesignations(squeezed, "\x1f" "c");
  if (!designations.empty()) {
    // The 066 stands by its tag, also where the order keys leave it
    // nowhere in particular (every key "*" puts a new field last, after
    // the local 9XX fields): before the first field with a greater tag,
    // when its key allows that place (FldInsertBefore falls back on the
    // key's place otherwise).
    int before = -1;
    for (int i = head_; i >= 0; i = fields_[static_cast<size_t>(i)].next) {
      const internal::FieldEntry& f = fields_[static_cast<size_t>(i)];
      if (!f.deleted && f.tag > "066") {
        before = i;
        break;
      }
    }
    if (before >= 0) {
      FldPointer(before);
      FldInsertBefore("066", "  ", designations);
    } else {
      FldAddGeneric("066", "  ", designations);
    }
  }
  if (leader_.size() > 9) leader_[9] = ' ';
  FldPointer(saved_field);
}

}  // namespace quillmend::marc
