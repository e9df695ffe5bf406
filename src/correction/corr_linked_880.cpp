// Keeping a changed field's linked 880 in line: its indicators, the tag its
// $6 names, and the subfields that do not depend on the script (dates,
// numbers, subdivisions). Where that cannot be done the record is marked
// for review. Each member leaves the current field and subfield as found.
#include "correction/marc_corr_class_utf8.h"

#include <algorithm>

#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::CharAt;
using internal::kDelimiter;

namespace {

// The subfields whose contents do not depend on the script, by the changed
// field's tag and first indicator.
std::string ScriptFreeCodes(std::string_view tag, char first_indicator) {
  // The result is a set searched one code at a time, so its order carries no meaning. A 610 with
  // first indicator "1" gives "vxyzadnklf", a 700 gives "dklf", and a 245 gives "klf".
  std::string codes;
  if (tag.starts_with("6")) codes += "vxyz";
  const std::string_view last_two = internal::LastTwo(tag);
  if (last_two == "00") {
    codes += "d";
  } else if (last_two == "10" || last_two == "11") {
    if (first_indicator == '1') codes += "a";
    codes += "dn";
  }
  return codes + "klf";
}

// A subfield as its field's text holds it: its delimiter and code, but for
// the text before the first delimiter (code '\0'), then its text.
std::string SubfieldText(char code, std::string_view text) {
  // Code '\0' gets no delimiter, so joining the results for a whole field gives back its text as
  // it was split, including anything before the first mark.
  return code == '\0' ? std::string(text) : internal::Mark(code) + std::string(text);
}

// The closing mark of a subfield's text: a final "," "." ";" or ":" with
// the blanks before it; "" when it has none.
std::string_view ClosingMark(std::string_view text) {
  // The empty test has to come first, since back() may not be called on an empty view.
  if (text.empty() || std::string_view(",.;:").find(text.back()) == std::string_view::npos) return {};
  std::size_t at = text.size() - 1;
  while (at > 0 && text[at - 1] == ' ') --at;
  // The blanks count as part of the mark: "Paris :" yields " :", so taking the mark off leaves no
  // blank behind.
  return text.substr(at);
}

// `text` with its closing mark replaced by `mark`.
std::string WithClosingMark(std::string_view text, std::string_view mark) {
  return std::string(text.substr(0, text.size() - ClosingMark(text).size())) + std::string(mark);
}

// The first $6 of the current field, or "".
std::string FirstSix(marc::Utf8MarcRecordClass& record) {
  // The text is read from the subfield the search has just made current, so a call can move the
  // record's subfield pointer.
  return record.SfdFindFirst("6") ? record.SfdText() : std::string();
}

}  // namespace

// Returns the index of the linked 880, or -1. The link has to hold from both sides: a 245 whose $6
// is "880-03" is paired with the first 880 whose $6 begins "245-" and carries the number 3, as
// "245-03/..." does.
int MarcCorrClassUtf8::Find880Partner() {
  const int field = record_->FldPointer();
  const int subfield = record_->SfdPointer();
  int partner = -1;
  const std::string six = FirstSix(*record_);
  if (six.starts_with("880-")) {
    const int n = internal::OccurrenceNumber(six);
    // Taken before the loop, because the loop moves the field pointer and FldTag() then answers
    // for another field.
    const std::string link = record_->FldTag() + "-";
    for (const int index : FieldsInOrderNow()) {
      record_->FldPointer(index);
      if (record_->FldTag() != "880") continue;
      const std::string other = FirstSix(*record_);
      if (other.starts_with(link) && internal::OccurrenceNumber(other) == n) {
        partner = index;
        break;
      }
    }
  }
  // Reached with or without a match, so a failed search puts the pointers back too. The field is
  // restored before the subfield, as in the other members here.
  record_->FldPointer(field);
  record_->SfdPointer(subfield);
  return partner;
}

// Gives the partner the changed field's indicators, except where the record format and the tag
// call for a mixture with the partner's own. Without a partner nothing happens, and the record is
// not marked for review.
void MarcCorrClassUtf8::SetPartnerIndicators(std::string_view indicators) {
  const int partner = Find880Partner();
  if (partner < 0) return;
  const int field = record_->FldPointer();
  const int subfield = record_->SfdPointer();
  // The tag of the changed field picks the rule below; once the pointer moves to the partner,
  // FldTag() would answer "880".
  const std::string tag = record_->FldTag();
  record_->FldPointer(partner);
  const std::string own = record_->FldInd();
  std::string wanted(indicators);
  const std::string& format = record_->MarcRecordFormat();
  if (format.size() == 1 && std::string_view("BDFMPSU").find(format[0]) != std::string_view::npos) {
    // 630 has to be tested before the 600 to 655 range that contains it: its first indicator
    // counts nonfiling characters, which depend on the partner's script, so the partner's own is
    // kept.
    if (tag == "630") {
      wanted = std::string(1, CharAt(own, 0)) + "4";
    } else if (tag >= "600" && tag <= "655") {
      wanted = std::string(1, CharAt(indicators, 0)) + "4";
    } else if (tag == "240" || tag == "242" || tag == "243" || tag == "245" || tag == "440" || tag == "830") {
      // In these title fields the second indicator is the nonfiling count, so the partner keeps
      // its own: "10" given to a partner holding "04" makes "14".
      wanted = std::string(1, CharAt(indicators, 0)) + CharAt(own, 1);
    } else if (tag == "130" || tag == "730" || tag == "740") {
      // Here the nonfiling count is the first indicator, so the mixture is the other way round.
      wanted = std::string(1, CharAt(own, 0)) + CharAt(indicators, 1);
    }
  }
  record_->FldInd(wanted);
  record_->FldPointer(field);
  record_->SfdPointer(subfield);
}

// Writes the indicators without the format and tag rules of SetPartnerIndicators. The result tells
// whether there was a partner to write to.
bool MarcCorrClassUtf8::SetPartnerIndicatorsAsGiven(std::string_view indicators) {
  const int partner = Find880Partner();
  if (partner < 0) return false;
  const int field = record_->FldPointer();
  const int subfield = record_->SfdPointer();
  record_->FldPointer(partner);
  record_->FldInd(indicators);
  record_->FldPointer(field);
  record_->SfdPointer(subfield);
  return true;
}

// Has to run while the current field still carries its old tag, because the partner is found
// through that tag. Once the $6 is rewritten, the pair is found again only when the field itself
// has the new tag.
void MarcCorrClassUtf8::RetagPartnerLink(std::string_view tag) {
  const int partner = Find880Partner();
  if (partner < 0) return;
  const int field = record_->FldPointer();
  const int subfield = record_->SfdPointer();
  record_->FldPointer(partner);
  if (record_->SfdFindFirst("6")) {
    const std::string six = record_->SfdText();
    // Only the first three characters change, so the occurrence number and whatever follows it
    // stay: "245-03/..." retagged to 246 becomes "246-03/...".
    record_->SfdText(std::string(tag) + six.substr(std::min<std::size_t>(3, six.size())));
  }
  record_->FldPointer(field);
  record_->SfdPointer(subfield);
}

void MarcCorrClassUtf8::GiveControlNumberToPartner() {
  const int partner = Find880Partner();
  if (partner < 0) return;
  const int field = record_->FldPointer();
  const int subfield = record_->SfdPointer();
  record_->FldPointer(partner);
  const std::string text = record_->FldText();
  const std::string numbered = internal::WithControlNumber(text, heading_control_number_);
  // The field is written only when the numbering altered its text.
  if (numbered != text) record_->FldText(numbered);
  record_->FldPointer(field);
  record_->SfdPointer(subfield);
}

// Repeats in the partner a change of subdivisions made in the current field. `form_before` is what
// stood before the matched stretch and `matched` is that stretch in comparison form; an empty
// `new_text` means removal. The partner is rewritten only if its own stretch at the same place
// compares equal to `matched`; otherwise the record is marked for review.
void MarcCorrClassUtf8::ChangeSubdivisionsOfPartner(std::string_view form_before, std::string_view matched,
                                                    std::string_view new_text, bool can_follow) {
  // A field that claims no 880 has nothing to keep in line and is not marked. One that claims an
  // 880 which cannot be found is marked below.
  if (!FirstSix(*record_).starts_with("880-")) return;
  const int partner = Find880Partner();
  if (partner < 0 || !can_follow) {
    linked_880_needs_review_ = true;
    return;
  }
  const auto subdivision = [](char code) { return code == 'v' || code == 'x' || code == 'y' || code == 'z'; };
  // The stretch is located by counting subdivisions, not by position in the field, so a difference
  // in the other subfields does not shift it.
  std::size_t place = 0;
  for (const internal::TextSubfield& s : internal::SubfieldsOf(form_before))
    if (subdivision(s.code)) ++place;
  // The number of subfields matched, one delimiter to each.
  const auto count = static_cast<std::size_t>(std::count(matched.begin(), matched.end(), kDelimiter));

  const int field = record_->FldPointer();
  const int subfield = record_->SfdPointer();
  record_->FldPointer(partner);
  const std::string partner_text = record_->FldText();
  // These are views into `partner_text`, which therefore has to stay unaltered until the new text
  // has been built.
  const std::vector<internal::TextSubfield> own = internal::SubfieldsOf(partner_text);
  std::vector<std::size_t> subdivisions;
  for (std::size_t i = 0; i < own.size(); ++i)
    if (subdivision(own[i].code)) subdivisions.push_back(i);
  // The partner's subfields in the field's place, one run of them.
  const bool placed = count > 0 && place + count <= subdivisions.size() &&
                      subdivisions[place + count - 1] - subdivisions[place] + 1 == count;
  // With the partner's subfields coded 6, a, x, z, y, the subdivisions stand at 2, 3, 4. One
  // subdivision before the match and two in it give first 3 and last 4. The zeros of an unplaced
  // stretch are never used as positions.
  const std::size_t first = placed ? subdivisions[place] : 0;
  const std::size_t last = placed ? first + count - 1 : 0;
  std::string stretch;
  for (std::size_t i = first; placed && i <= last; ++i) stretch += SubfieldText(own[i].code, own[i].text);
  // A subdivision written in another script or worded differently fails this comparison, so it is
  // left for a person instead of being overwritten.
  if (!placed || StandardFieldNormalization(stretch, true) != matched) {
    linked_880_needs_review_ = true;
  } else {
    std::string rebuilt;
    for (std::size_t i = 0; i < first; ++i) rebuilt += SubfieldText(own[i].code, own[i].text);
    // The partner's closing mark goes with the replacement, or, when the
    // subfields are removed, to the subfield before them.
    const std::string_view mark = ClosingMark(own[last].text);
    // The new text is split as well, so that its last subfield alone can take the partner's mark.
    const std::vector<internal::TextSubfield> added =
        new_text.empty() ? std::vector<internal::TextSubfield>() : internal::SubfieldsOf(new_text);
    // Removing $x from "$aDogs$xFood." gives "$aDogs.". The mark is dropped when the subfield
    // before has one already or is not coded with a letter, such as a $0, where it would become
    // part of an identifier.
    if (added.empty() && first > 0 && common::IsAsciiLetter(static_cast<unsigned char>(own[first - 1].code)) &&
        ClosingMark(own[first - 1].text).empty())
      rebuilt += mark;
    for (std::size_t j = 0; j < added.size(); ++j)
      rebuilt += SubfieldText(added[j].code, j + 1 < added.size() ? std::string(added[j].text)
                                                                   : WithClosingMark(added[j].text, mark));
    for (std::size_t i = last + 1; i < own.size(); ++i) rebuilt += SubfieldText(own[i].code, own[i].text);
    if (rebuilt != partner_text) record_->FldText(rebuilt);
  }
  record_->FldPointer(field);
  record_->SfdPointer(subfield);
}

// Cuts `text` down to what depends on the script and hands back the rest: the codes in field
// order, and their normalised texts in the same order. With codes "dnklf", "$aX$n1$tY$n2$lZ"
// leaves "$aX$tY$n2" and the codes "nl": an $n after the title belongs to the title and stays.
void MarcCorrClassUtf8::ExtractCodedSubfields(std::string& text, std::string_view codes, std::string& found_codes,
                                              std::string& found_texts) const {
  found_codes.clear();
  found_texts.clear();
  // What stands before the heading proper, such as a $6, is cut off so that it cannot make two
  // texts differ. Without $a or $k nothing is cut.
  std::size_t start = text.find(internal::Mark('a'));
  if (start == std::string::npos) start = text.find(internal::Mark('k'));
  if (start != std::string::npos && start > 0) text.erase(0, start);
  const std::string title = internal::Mark('t');
  // Walking from the end keeps the positions still to be visited valid after an erase. The test
  // for 0 ends the loop: d - 1 would wrap round and restart the search at the end.
  for (std::size_t d = text.rfind(kDelimiter); d != std::string::npos;
       d = d == 0 ? std::string::npos : text.rfind(kDelimiter, d - 1)) {
    const char c = CharAt(text, d + 1, '\0');
    const bool listed = c != '\0' && codes.find(c) != std::string_view::npos;
    const bool title_before = std::string_view(text).substr(0, d).find(title) != std::string_view::npos;
    if (!((listed && c != 'n') || (listed && c == 'n' && !title_before) || (c == 'k' && !listed && title_before)))
      continue;
    const std::size_t next = text.find(kDelimiter, d + 1);
    const std::string sub = text.substr(d + 2 > text.size() ? text.size() : d + 2,
                                        next == std::string::npos ? std::string::npos : next - d - 2);
    // Inserted at the front because the walk runs backwards.
    found_codes.insert(0, 1, c);
    // The leading delimiter keeps neighbours apart, so "ab" and "c" cannot compare equal to "a"
    // and "bc".
    found_texts.insert(0, kDelimiter + internal::Trimmed(record_->NormString(internal::Trimmed(sub), true, "V")));
    text.erase(d, next == std::string::npos ? std::string::npos : next - d);
  }
}

// Expects the current field to hold its new text already, with the former text in `old_text`. When
// there is a partner, `old_text` comes back without its script-free subfields and without what
// precedes the heading; when there is none, it is left as given.
void MarcCorrClassUtf8::CopyCodedSubfieldsToPartner(std::string& old_text) {
  std::string tag, indicators, new_text;
  record_->FldLoadInfo(tag, indicators, new_text);
  const int partner = Find880Partner();
  if (partner < 0) return;
  const std::string codes = ScriptFreeCodes(tag, CharAt(indicators, 0));
  std::string new_rest = new_text, new_codes, new_forms;
  std::string old_rest = old_text, old_codes, old_forms;
  ExtractCodedSubfields(new_rest, codes, new_codes, new_forms);
  ExtractCodedSubfields(old_rest, codes, old_codes, old_forms);

  const int field = record_->FldPointer();
  const int subfield = record_->SfdPointer();
  record_->FldPointer(partner);
  std::string partner_text = record_->FldText();
  std::string partner_rest = partner_text, partner_codes, partner_forms;
  ExtractCodedSubfields(partner_rest, codes, partner_codes, partner_forms);
  bool in_line = false;
  // The identifiers a control number replaced are the partner's own step
  // (GiveControlNumberToPartner), no reason to leave its subfields.
  const auto without_identifiers = [](std::string_view text) {
    return internal::WithoutSubfields(internal::WithoutSubfields(text, '0'), '1');
  };
  // The copy is made only when the script-free texts are the sole difference between old and new,
  // identifiers aside, and the partner has the same sequence of such codes. A change in any other
  // subfield cannot be carried into another script.
  if (!new_codes.empty() && new_codes == old_codes && new_forms != old_forms &&
      without_identifiers(new_rest) == without_identifiers(old_rest) && partner_codes == new_codes) {
    // Both walked in step from their first $a; the changed field's
    // script-free subfields give the partner's at the same step their text.
    const std::vector<internal::TextSubfield> changed = internal::SubfieldsOf(new_text);
    std::vector<internal::TextSubfield> linked = internal::SubfieldsOf(partner_text);
    const auto first_a = [](const std::vector<internal::TextSubfield>& s) {
      for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].code == 'a') return i;
      return s.size();
    };
    const std::size_t c0 = first_a(changed);
    const std::size_t p0 = first_a(linked);
    std::vector<std::string> texts;
    // Copies, because `linked` holds views into `partner_text` and some of the texts are about to
    // be replaced.
    for (const internal::TextSubfield& s : linked) texts.emplace_back(s.text);
    if (c0 < changed.size() && p0 < linked.size()) {
      // A copied subfield keeps the partner's own closing mark; as the
      // partner's last it ends as the changed field's text does, before
      // the identifiers and codes that may follow it.
      const std::vector<internal::TextSubfield> ending =
          internal::SubfieldsOf(std::string_view(new_text).substr(0, internal::TrailingCodeRunStart(new_text)));
      const std::string_view field_end = ending.empty() ? std::string_view() : ClosingMark(ending.back().text);
      // Steps are counted from each field's own $a, so differing subfields ahead of it do no harm:
      // with $a at 1 in the changed field and at 2 in the partner, step 1 pairs subfield 2 with
      // subfield 3.
      for (std::size_t k = 1; c0 + k < changed.size() && p0 + k < linked.size(); ++k) {
        if (codes.find(changed[c0 + k].code) == std::string::npos) continue;
        const bool last = p0 + k + 1 == linked.size();
        texts[p0 + k] = WithClosingMark(changed[c0 + k].text, last ? field_end : ClosingMark(linked[p0 + k].text));
      }
      std::string rebuilt;
      for (std::size_t i = 0; i < linked.size(); ++i) rebuilt += SubfieldText(linked[i].code, texts[i]);
      if (rebuilt != partner_text) record_->FldText(rebuilt);
      // Set even when nothing had to be written: a partner that already agrees needs no review.
      in_line = true;
    }
  }
  if (!in_line) linked_880_needs_review_ = true;
  old_text = old_rest;
  record_->FldPointer(field);
  record_->SfdPointer(subfield);
}

}  // namespace quillmend::correction
