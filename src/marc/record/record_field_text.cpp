// Field text operations on the current field: the subfields that count when
// headings are compared, a filing form with its subfields in filing order,
// a bracketed medium designator $h put into a title with its punctuation
// moved, and a last-occurrence search that can ignore case.
#include "marc/utf8_marc_record.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "marc/record/record_internal.h"

namespace quillmend::marc {

using internal::FieldEntry;
using internal::kDelimiter;
using internal::SubfieldEntry;

namespace {

// A medium designator in square brackets: "[" put in front unless it opens
// the text, "]" at the end unless the text holds one anywhere.
std::string Bracketed(std::string_view text) {
  // Blank text gives "[]", "map" gives "[map]", and "[map] :" stays as it is, because its "]" need
  // not come last. The result holds a "]" in every case, which FldInsertSubfieldH relies on when
  // it cuts after the last one.
  std::string h(text);
  if (!h.starts_with("[")) h.insert(0, "[");
  if (h.find(']') == std::string::npos) h += ']';
  return h;
}

}  // namespace

std::string Utf8MarcRecordClass::FldTextNormalizable() const {
  const FieldEntry* f = internal::FieldAt(fields_, fld_pointer_);
  if (f == nullptr) return {};
  // A control field has no subfield codes to choose by, so its whole text counts.
  if (f->control) return internal::FieldText(*f, texts_);
  const std::string codes = ListSubfieldsForNormalization(format_code_, f->tag);
  std::string out;
  // The walk follows the links, not the slots, so a subfield inserted later comes out at its place
  // in the field.
  for (int s = f->first_sfd; s >= 0; s = f->subfields[static_cast<size_t>(s)].next) {
    assert(s < static_cast<int>(f->subfields.size()));
    const SubfieldEntry& e = f->subfields[static_cast<size_t>(s)];
    const std::string_view code = CodeOf(e);
    // The test for an empty code is needed: find() of an empty string gives 0, which would pass as
    // a listed code.
    if (e.deleted || code.empty() || codes.find(code) == std::string::npos) continue;
    out += kDelimiter;
    out += code;
    out += TextOf(e);
  }
  return out;
}

void Utf8MarcRecordClass::FldLoadInfoNormalizable(std::string& sTag, std::string& sIndicators,
                                                  std::string& sField) const {
  sTag = FldTag();
  sIndicators = FldInd();
  sField = FldTextNormalizable();
}

// Walks the field on the record's own cursor and puts the subfield pointer back at the end. Each
// kept subfield is written as blanks, "$", code and sorting form; two blanks open a new group and
// one continues it. With no current field the result is empty and the cursor is not touched.
std::string Utf8MarcRecordClass::FldSortingForm(bool bIncludeRedundantSubfieldC) {
  if (internal::FieldAt(fields_, fld_pointer_) == nullptr) return {};
  const int saved = SfdPointer();
  const std::string tag = FldTag();
  const std::string codes = ListSubfieldsForNormalization(format_code_, tag);
  const bool personal = tag.ends_with("00");
  // Looks for a $d anywhere in the field. The search moves the cursor, so it is put back at once;
  // otherwise the outer loop would go on from the $d and not from the subfield in hand.
  auto has_d = [this] {
    const int here = SfdPointer();
    const bool found = SfdFindFirst("d", "");
    SfdPointer(here);
    return found;
  };
  std::string out;
  bool q_held = false;
  bool c_held = false;
  std::string held_q;
  std::string held_c;
  for (bool ok = SfdMoveFirst(true); ok; ok = SfdMoveNext(true)) {
    const std::string code = SfdCode();
    if (code.empty() || codes.find(code) == std::string::npos) continue;
    if (code == "a") {
      out += " $a" + SfdSortingForm(personal);
    } else if (code == "d") {
      out += " $d" + SfdSortingForm(personal);
      // For a personal name with $a, $q and $d in that order, the held $q comes out last: $a, $d,
      // $q.
      if (q_held) out += " $q" + held_q;
      q_held = false;
      if (bIncludeRedundantSubfieldC && c_held) {
        out += " $c" + held_c;
        c_held = false;
      }
    } else if (code == "q") {
      if (!personal) {
        out += " $q" + SfdSortingForm(false);
      } else if (has_d()) {
        held_q = SfdSortingForm(true);  // goes out after the next $d
        q_held = true;
      } else {
        out += "  $q" + SfdSortingForm(true);
      }
    } else if (code == "k") {
      // Only the first $k after a plain heading opens a group. Its own two blanks are then found
      // in the text, so a second $k gets one blank, as does a $k after a $t.
      const bool after_title = out.find("$t") != std::string::npos || out.find("  ") != std::string::npos;
      out += (after_title ? " $k" : "  $k") + SfdSortingForm(personal);
    } else if (code == "c") {
      if (!personal) {
        out += "  $c" + SfdSortingForm(false);
      } else {
        held_c = SfdNorm();
        c_held = true;
        // Without a $d the $c goes out here. With one it is only held, and the $d branch writes it
        // when the caller asked for the redundant $c. Without a $d nothing reads the held copy, so
        // the $c cannot come out twice.
        if (!has_d()) out += "  $c" + SfdSortingForm(true);
      }
    } else if (code == "t") {
      out += "  $t" + SfdSortingForm(personal);
    } else {
      out += " $" + code + SfdSortingForm(personal);
    }
  }
  SfdPointer(saved);
  // Trimming takes off the blanks that the first subfield put in front of itself.
  return internal::Trim(out);
}

// Does nothing when there is no current field or the field has an $h already. The new $h goes
// after the title part: in a 245 before its $b, or its $c when there is no $b, else after the last
// subfield.
void Utf8MarcRecordClass::FldInsertSubfieldH(std::string_view sSubfieldHText) {
  if (internal::FieldAt(fields_, fld_pointer_) == nullptr) return;
  if (SfdFindFirst("h", "")) return;
  bool at_end = false;
  if (FldTag() == "245" && (SfdFindFirst("b", "") || SfdFindFirst("c", ""))) {
    const int found = SfdPointer();
    if (!SfdMovePrev(true)) {
      // The $b or $c opens the field: no title to take punctuation from,
      // so the $h goes in front of it.
      SfdPointer(found);
      const std::string h = Bracketed(sSubfieldHText);
      SfdInsertBefore("h", h);
      return;
    }
  } else {
    at_end = FldTag() == "245";
    // A field without subfields gets the $h as its only one, closed with a period in a 245.
    if (!SfdMoveLast(true)) {
      const std::string h = Bracketed(sSubfieldHText);
      SfdAdd("h", h + (at_end ? "." : ""));
      return;
    }
  }
  std::string text = SfdText();
  std::string moved;
  // Ending punctuation is taken off from the back and put at the front of the moved part, which
  // keeps its order: "Title /" leaves "Title" and moves " /", so the $h ends as "[map] /".
  while (!text.empty() && std::string_view("., /:;=").find(text.back()) != std::string_view::npos) {
    moved.insert(moved.begin(), text.back());
    text.pop_back();
  }
  if (moved.empty() && at_end) moved = ".";
  // The shortened text is stored while the cursor still stands on that subfield, before the
  // insertion.
  SfdText(text);
  std::string h = Bracketed(sSubfieldHText);
  // Moved punctuation replaces whatever the caller wrote after the last "]": "[map] :" with " /"
  // moved becomes "[map] /". With nothing moved, the caller's ending stays.
  if (!moved.empty()) h = h.substr(0, h.rfind(']') + 1) + moved;
  SfdInsertAfter("h", h);
}

// Gives the 1-based octet position of the last occurrence, or 0 for none. Only comparison type 1
// ignores case, and only for ASCII letters.
int32_t Utf8MarcRecordClass::RatExtended(std::string_view sSourceString, std::string_view sStringToFind,
                                         int ComparisonType) const {
  if (ComparisonType != 1) return Rat(sSourceString, sStringToFind);
  // The size test also keeps the unsigned subtraction below from wrapping round.
  if (sStringToFind.empty() || sSourceString.empty() || sStringToFind.size() > sSourceString.size())
    return 0;
  // Starts at the last place where the text fits and goes down: for "bc" in "abcABC" that is 6 - 2
  // + 1 = 5, where "BC" matches.
  for (size_t start = sSourceString.size() - sStringToFind.size() + 1; start >= 1; --start) {
    if (internal::AsciiUpper(sSourceString.substr(start - 1, sStringToFind.size())) ==
        internal::AsciiUpper(sStringToFind))
      return static_cast<int32_t>(start);
  }
  return 0;
}

}  // namespace quillmend::marc
