// Character names in brackets: special characters, diacritics, directional
// marks and Hebrew and Arabic characters written as "<-name->" and read back.
#include "marc/utf8_marc_record.h"

#include <algorithm>
#include <array>
#include <map>

#include "marc/convert/convert_internal.h"

namespace quillmend::marc {

namespace {

using convert::CharacterLabel;
using convert::kCharacterLabels;

constexpr std::string_view kOpen = "<-";
constexpr std::string_view kClose = "->";

std::string LabelOf(const CharacterLabel& row) {
  std::string label(kOpen);
  if (row.group == 4) label += "Hebrew ";
  if (row.group == 5) label += "Arabic ";
  label += row.name;
  label += kClose;
  return label;
}

// The MARC-8 octet of a group 1 or 2 row in the output set `set`; -1 none.
int Marc8OctetOf(const CharacterLabel& row, std::string_view set) {
  if (set == "V" && row.variant_v >= 0) return row.variant_v;
  if (set == "O" && row.variant_o >= 0) return row.variant_o;
  return row.marc8;
}

// Label of a Hebrew (group 4) or Arabic (group 5) code point; "" when the
// script's table has no name for it.
std::string ScriptCharacterLabel(int group, char32_t cp) {
  for (const CharacterLabel& row : kCharacterLabels)
    if (row.group == group && row.code == cp) return LabelOf(row);
  return {};
}

// Every label of the vocabulary and its first row: a name used twice
// reads back as the earlier row.
const std::map<std::string, size_t, std::less<>>& LabelIndex() {
  static const std::map<std::string, size_t, std::less<>> index = [] {
    std::map<std::string, size_t, std::less<>> m;
    for (size_t i = 0; i < std::size(kCharacterLabels); ++i)
      m.emplace(LabelOf(kCharacterLabels[i]), i);
    return m;
  }();
  return index;
}

}  // namespace

std::string Utf8MarcRecordClass::TranslateDiacriticsIntoLabels(std::string_view sText) {
  std::string out;
  out.reserve(sText.size());
  if (!utf8_mode_) {
    // Every byte by itself: escape sequences are not followed.
    std::array<int, 256> row_of{};
    row_of.fill(-1);
    for (size_t i = 0; i < std::size(kCharacterLabels); ++i) {
      const CharacterLabel& row = kCharacterLabels[i];
      if (row.group > 2) continue;
      const int octet = Marc8OctetOf(row, charset_out_);
      if (octet >= 0 && row_of[static_cast<size_t>(octet)] < 0)
        row_of[static_cast<size_t>(octet)] = static_cast<int>(i);
    }
    for (const char ch : sText) {
      const int row = row_of[static_cast<unsigned char>(ch)];
      if (row >= 0)
        out += LabelOf(kCharacterLabels[static_cast<size_t>(row)]);
      else
        out += ch;
    }
    return out;
  }
  for (size_t i = 0; i < sText.size();) {
    char32_t cp;
    size_t len;
    const bool well_formed = convert::DecodeUtf8At(sText, i, cp, len);
    std::string label;
    if (well_formed) {
      for (const CharacterLabel& row : kCharacterLabels) {
        if (row.group > 3) break;
        if (row.code == cp) {
          label = LabelOf(row);
          break;
        }
      }
      if (label.empty() && cp >= 0x0590 && cp <= 0x05FF) label = ScriptCharacterLabel(4, cp);
      if (label.empty() && cp >= 0x0600 && cp <= 0x06FF) label = ScriptCharacterLabel(5, cp);
    }
    if (label.empty())
      out.append(sText.substr(i, len));
    else
      out += label;
    i += len;
  }
  return out;
}

std::string Utf8MarcRecordClass::TranslateLabelsIntoDiacritics(std::string_view sText) const {
  std::string t(sText);
  if (t.size() < 4) return t;
  const auto& index = LabelIndex();
  // Backwards, so an inner label is read before the brackets around it and
  // a replacement never moves what is still to be read.
  for (size_t p = t.size() - 1; p-- > 0;) {
    if (t.compare(p, kOpen.size(), kOpen) != 0) continue;
    const size_t close = t.find(kClose, p + 1);
    if (close == std::string::npos) continue;
    const size_t len = close + kClose.size() - p;
    const auto hit = index.find(std::string_view(t).substr(p, len));
    if (hit == index.end()) continue;
    const CharacterLabel& row = kCharacterLabels[hit->second];
    std::string character;
    if (row.group == 1 || row.group >= 4 || utf8_mode_) {
      character = convert::EncodeUtf8(row.code);
    } else if (row.group == 2) {
      character = std::string(1, static_cast<char>(Marc8OctetOf(row, charset_out_)));
    }  // group 3 has no MARC-8 form: the label goes
    t.replace(p, len, character);
  }
  return t;
}

}  // namespace quillmend::marc
