// Script, linkage and reference tests: which non-Latin scripts a text or
// field holds, right-to-left text, and the tag an 880 stands for.
#include "marc/utf8_marc_record.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

#include "marc/record/record_internal.h"

namespace quillmend::marc {
namespace {

using internal::FieldEntry;
using internal::SubfieldEntry;

struct ScriptRange {
  std::string_view from;  // UTF-8 octets as upper-case hex, compared as text
  std::string_view to;
  char code;
};

// First match wins; a classified character in none of them is "Z".
constexpr std::array<ScriptRange, 21> kScriptRanges = {{
    {"CDB0", "CFBF", 'G'},         {"D080", "D3BF", 'R'},         {"D480", "D4AF", 'R'},
    {"D690", "D7BF", 'H'},         {"D880", "DBBF", 'A'},         {"E18480", "E187BF", 'K'},
    {"E1BC80", "E1BFBF", 'G'},     {"E2BA80", "E2BF95", 'C'},     {"E2BFB0", "E2BFBB", 'C'},
    {"E38180", "E3829F", 'J'},     {"E382A0", "E383BF", 'J'},     {"E384B0", "E3868F", 'K'},
    {"E38690", "E3869F", 'C'},     {"E387B0", "E387BF", 'J'},     {"E39080", "E4B7BF", 'C'},
    {"E4B880", "E9BFBF", 'C'},     {"EAB080", "ED9EAE", 'K'},     {"EFA480", "EFABBF", 'C'},
    {"EFBDA0", "EFBF8D", 'J'},     {"F0A08080", "F0AA9B96", 'C'}, {"F0AFA080", "F0AFA89D", 'C'},
}};

// Hex of the character starting at `pos`: as many octets as its lead octet
// announces, fewer at the end of the text.
std::string CharHex(std::string_view text, std::size_t pos, std::size_t width) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = pos; i < text.size() && i < pos + width; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
  }
  return out;
}

std::size_t LeadWidth(unsigned char c) {
  if (c < 0xC0) return 1;
  if (c < 0xE0) return 2;
  if (c < 0xF0) return 3;
  return 4;
}

// Octets stepped over at `pos` and whether the character there is classified.
std::size_t Step(std::string_view text, std::size_t pos, bool& classified) {
  const auto c = static_cast<unsigned char>(text[pos]);
  const std::size_t width = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  classified = false;
  if (c < 0xC0 || c <= 0xCC) return width;
  if (c == 0xCD) {
    classified = pos + 1 < text.size() && static_cast<unsigned char>(text[pos + 1]) >= 0xB0;
  } else if (c == 0xE2) {
    const std::string hex = CharHex(text, pos, 3);
    // General punctuation to the currency signs, script l, the
    // sound-recording sign, flat and sharp are no script.
    classified = !((hex >= "E28080" && hex <= "E2838F") || hex == "E28493" || hex == "E28497" ||
                   hex == "E299AD" || hex == "E299AF");
  } else if (c == 0xEF) {
    const std::string hex = CharHex(text, pos, 3);
    classified = !(hex >= "EFB8A0" && hex <= "EFB8A3");  // halves of double diacritics
  } else {
    classified = true;
  }
  return width;
}

}  // namespace

bool Utf8MarcRecordClass::VernacularDataCharacterize(std::string_view sIn,
                                                     std::string& sCharacterSetsPresent) const {
  bool found = false;
  for (std::size_t pos = 0; pos < sIn.size();) {
    context_->Yield();
    bool classified = false;
    const std::size_t step = Step(sIn, pos, classified);
    if (classified) {
      found = true;
      const std::string hex = CharHex(sIn, pos, LeadWidth(static_cast<unsigned char>(sIn[pos])));
      char code = 'Z';
      for (const ScriptRange& r : kScriptRanges) {
        if (hex >= r.from && hex <= r.to) {
          code = r.code;
          break;
        }
      }
      if (sCharacterSetsPresent.find(code) == std::string::npos) sCharacterSetsPresent += code;
    }
    pos += step;
  }
  return found;
}

bool Utf8MarcRecordClass::VernacularDataPresent(std::string_view sIn) const {
  std::string codes;
  return VernacularDataCharacterize(sIn, codes);
}

bool Utf8MarcRecordClass::FldCharacterizeVernacularData(std::string& sCharacterSetsContained) const {
  sCharacterSetsContained.clear();
  const FieldEntry* f = internal::FieldAt(fields_, fld_pointer_);
  if (f == nullptr) return false;
  bool found = false;
  std::string working;
  for (int s = f->first_sfd; s >= 0; s = f->subfields[static_cast<size_t>(s)].next) {
    assert(s < static_cast<int>(f->subfields.size()));
    const SubfieldEntry& e = f->subfields[static_cast<size_t>(s)];
    if (e.deleted || !VernacularDataCharacterize(TextOf(e), working)) continue;
    found = true;
    for (const char code : working) {
      if (sCharacterSetsContained.find(code) == std::string::npos) sCharacterSetsContained += code;
    }
  }
  return found;
}

bool Utf8MarcRecordClass::FldContainsVernacularData() const {
  std::string codes;
  return FldCharacterizeVernacularData(codes);
}

bool Utf8MarcRecordClass::SfdContainsVernacularData() const {
  if (sfd_top_pending_) return false;
  const SubfieldEntry* e = internal::CurrentSubfieldOf(fields_, fld_pointer_, sfd_pointer_);
  return e != nullptr && VernacularDataPresent(TextOf(*e));
}

bool Utf8MarcRecordClass::ContainsRightToLeftCharacters(std::string_view sIn) const {
  for (std::size_t pos = 0; pos < sIn.size(); ++pos) {
    context_->Yield();
    const auto c = static_cast<unsigned char>(sIn[pos]);
    if (c >= 0xD6 && c <= 0xDB) {
      const std::string hex = CharHex(sIn, pos, 2);
      if (hex >= "D690" && hex <= "DBBF") return true;
    } else if (c == 0xE2) {
      const std::string hex = CharHex(sIn, pos, 3);
      if (hex == "E280AA" || hex == "E280AB" || hex == "E2808E" || hex == "E2808F" ||
          hex == "E280AD" || hex == "E280AE")
        return true;
    }
  }
  return false;
}

std::string Utf8MarcRecordClass::FldTagTrue() const {
  const FieldEntry* f = internal::FieldAt(fields_, fld_pointer_);
  if (f == nullptr) return {};
  if (f->tag != "880") return f->tag;
  for (int s = f->first_sfd; s >= 0; s = f->subfields[static_cast<size_t>(s)].next) {
    assert(s < static_cast<int>(f->subfields.size()));
    const SubfieldEntry& e = f->subfields[static_cast<size_t>(s)];
    if (CodeOf(e) == "6") return std::string(TextOf(e).substr(0, 3));
  }
  return f->tag;
}

namespace {

// A tracing-control position (1-based) is set when it holds anything but
// "n"; a $w too short to reach it reads as "n".
bool ControlPositionSet(std::string_view control, std::size_t position) {
  return position <= control.size() && control[position - 1] != 'n';
}

}  // namespace

bool Utf8MarcRecordClass::ReferenceControlSet(std::size_t position) {
  const FieldEntry* f = internal::FieldAt(fields_, fld_pointer_);
  if (format_code_ != "A" || f == nullptr || f->tag.empty() ||
      (f->tag[0] != '4' && f->tag[0] != '5'))
    return false;
  const int saved = SfdPointer();
  bool set = false;
  if (SfdFindFirst("w")) set = ControlPositionSet(SfdText(), position);
  SfdPointer(saved);
  return set;
}

bool Utf8MarcRecordClass::FldIsFormerHeading() { return ReferenceControlSet(3); }

bool Utf8MarcRecordClass::FldIsSuppressedReference() { return ReferenceControlSet(4); }

bool Utf8MarcRecordClass::FldFormerHeading() const {
  const FieldEntry* f = internal::FieldAt(fields_, fld_pointer_);
  if (format_code_ != "A" || f == nullptr) return false;
  for (int s = f->first_sfd; s >= 0; s = f->subfields[static_cast<size_t>(s)].next) {
    assert(s < static_cast<int>(f->subfields.size()));
    const SubfieldEntry& e = f->subfields[static_cast<size_t>(s)];
    if (!e.deleted && CodeOf(e) == "w") return ControlPositionSet(internal::Trim(TextOf(e)), 3);
  }
  return false;
}

}  // namespace quillmend::marc
