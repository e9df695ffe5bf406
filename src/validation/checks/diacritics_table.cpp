// The diacritics table: diacritics.cfg read into the single and double
// tables the combining-mark test works from, in the encoding the validator
// writes (UTF-8 for CharacterSetOut "U", MARC-8 otherwise).
#include "validation/orvik_class_utf8.h"

#include <string>
#include <string_view>
#include <vector>

#include "charset/utf8_char_class.h"
#include "common/ascii.h"
#include "common/misc_non_utf8.h"
#include "platform/profile_file.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr std::string_view kCoded = "&H";

// A coded form ("&H0301", "&HE2") as octets: the first two characters go
// unread, whatever they are; a Unicode form's digits are a code point.
std::string Decode(std::string_view form, bool unicode) {
  const std::string_view digits = form.size() > 2 ? form.substr(2) : std::string_view();
  return unicode ? charset::Utf8CharClass::UcsHex2Utf8(digits) : common::Hex2String(digits);
}

// The characters of a base list: "&H" items become the character they
// code in this encoding ("&H41/&H0041" either way; a bare six-character
// "&H0301" in UTF-8 only) or go; everything else stands for itself.
std::string DecodeBaseList(std::string text, bool utf8) {
  std::size_t from = 0;
  for (std::size_t at = text.find(kCoded, from); at != std::string::npos; at = text.find(kCoded, from)) {
    const std::size_t blank = text.find(' ', at);
    const std::size_t end = blank == std::string::npos ? text.size() : blank;
    const std::string_view item = std::string_view(text).substr(at, end - at);
    std::string replacement;
    if (const std::size_t slash = item.find('/'); slash != std::string_view::npos) {
      replacement = utf8 ? Decode(item.substr(slash + 1), true) : Decode(item.substr(0, slash), false);
    } else if (utf8 && item.size() == 6) {
      replacement = Decode(item, true);
    }
    text.replace(at, end - at, replacement);
    // A decoded octet pair may itself read "&H": the search goes on after it.
    from = at + replacement.size();
  }
  return text;
}

// True when a blank-separated item of the list is longer than one
// character (octets in MARC-8, UTF-8 characters in UTF-8).
bool HoldsPair(std::string_view list, bool utf8) {
  const charset::Utf8CharClass ch;
  int run = 0;
  for (std::size_t i = 0; i < list.size();) {
    if (list[i] == ' ') {
      run = 0;
      ++i;
      continue;
    }
    if (++run > 1) return true;
    i += utf8 ? static_cast<std::size_t>(ch.Utf8CharOctets(list.substr(i))) : 1;
  }
  return false;
}

// Splits `text` at '/' into its pieces.
std::vector<std::string_view> Forms(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t from = 0;;) {
    const std::size_t slash = text.find('/', from);
    out.push_back(text.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
    if (slash == std::string_view::npos) return out;
    from = slash + 1;
  }
}

// Every run of tabs of `line` made one tab.
std::string CollapseTabs(std::string_view line) {
  std::string out;
  for (const char c : line) {
    if (c == '\t' && !out.empty() && out.back() == '\t') continue;
    out += c;
  }
  return out;
}

}  // namespace

void OrvikClassUtf8::ReadAdditionalConfiguration_Diacritics() {
  diacritics_.clear();
  diacritic_combinations_.clear();
  diacritic_characters_.clear();
  diacritic_combination_string_.clear();
  const bool utf8 = character_set_out_ == "U";

  const platform::ProfileFileText file = platform::ReadProfileFile(FileIn(configuration_file_path_, "diacritics.cfg"));
  if (!file.ok) return;
  bool double_section = false;
  std::string_view rest = file.text;
  while (!rest.empty()) {
    const std::size_t newline = rest.find('\n');
    std::string_view line = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      double_section = line.find("Double") != std::string_view::npos;
      continue;
    }
    std::string columns = CollapseTabs(line);
    std::string name;
    std::string marc8;
    std::string unicode;
    common::SplitAtSeparator(columns, name, "\t");
    common::SplitAtSeparator(columns, marc8, "\t");
    common::SplitAtSeparator(columns, unicode, "\t");
    const std::string_view column = common::Trim(utf8 ? unicode : marc8);
    const std::string bases = " " + DecodeBaseList(columns, utf8) + " ";

    if (double_section) {
      DiacriticCombination entry;
      for (const std::string_view form : Forms(column)) entry.Combination += Decode(form, utf8);
      // A line without its diacritics would match everywhere: it is passed
      // over.
      if (entry.Combination.empty()) continue;
      if (diacritic_combinations_.size() >= static_cast<std::size_t>(internal::kMaxIndex)) break;
      entry.Name = name;
      entry.BaseList = bases;
      entry.PairList = HoldsPair(bases, utf8);
      diacritic_combination_string_ += ":" + entry.Combination + ":";
      diacritic_combinations_.push_back(std::move(entry));
      continue;
    }
    const std::vector<std::string_view> forms = Forms(column);
    const bool pair = HoldsPair(bases, utf8);
    for (std::size_t i = 0; i < forms.size(); ++i) {
      DiacriticEntry entry;
      entry.Character = Decode(forms[i], utf8);
      if (entry.Character.empty()) continue;
      if (diacritics_.size() >= static_cast<std::size_t>(internal::kMaxIndex)) return;
      entry.Name = name;
      entry.BaseList = bases;
      entry.LeftHalf = forms.size() > 1 && i + 1 < forms.size();
      entry.RightHalf = forms.size() > 1 && i > 0;
      entry.PairList = entry.LeftHalf || entry.RightHalf || pair;
      diacritic_characters_ += entry.Character;
      diacritics_.push_back(std::move(entry));
    }
  }
}

}  // namespace quillmend::validation
