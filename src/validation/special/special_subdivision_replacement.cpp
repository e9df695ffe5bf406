// Special force 50: a form subdivision of the LCSH headings involved ($v or
// $x equal to an old text) replaced by a $v with a new text, or removed;
// the linked 880 treated alike; a 655 genre heading added when the record
// has none for the genre; and the subject headings the change made
// duplicates deleted. As a test it changes nothing and gives no result.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ascii.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

// An empty new_text means the subdivision is removed. The genre is whatever follows the third
// semicolon.
struct Replacement {
  std::string old_text;
  std::string new_text;
  std::string genre;
};

// The argument c;OLD;NEW;GENRE. False when it is unusable.
bool ReadReplacement(const marc::Utf8MarcRecordClass& record, std::string_view argument, Replacement& out,
                     bool strict) {
  std::string rest(argument);
  std::string code;
  common::SplitAtSeparator(rest, code, ";");
  common::SplitAtSeparator(rest, out.old_text, ";");
  common::SplitAtSeparator(rest, out.new_text, ";");
  out.genre = rest;
  // Later calls skip the checks, because a digestion of 1 records that the same argument has
  // already passed them.
  if (!strict) return true;
  return code.size() == 1 && (code == "v" || code == "x") && !record.NormString(out.old_text, true, "V").empty() &&
         !out.genre.empty();
}

// Returns an offset, not just a yes or no: callers compare it with 0 or 2 to require a match at
// the start of the content.
std::size_t FindIgnoringCase(std::string_view text, std::string_view wanted) {
  return common::AsciiUpper(text).find(common::AsciiUpper(wanted));
}

// Comparing as strings orders three-digit tags as numbers would; 655 falls outside the range and
// is handled as genre.
bool IsLcshTag(std::string_view tag) { return tag >= "600" && tag <= "651"; }

// Writes one line per change. Each line starts with the tag, which is how the force later takes
// dll_change_.Tag from the first three characters.
void AppendChange(std::string& changes, std::string_view tag) {
  if (!changes.empty()) changes += '\n';
  changes.append(tag);
  changes += " field changed";
}

}  // namespace

// Edits text in place and leaves storing it to the caller; on the entry only State is set. The two
// flags are raised but never cleared here, so any_change can gather results over several calls,
// while changed must start as false.
void OrvikClassUtf8::ReplaceSubdivisionInField(FieldInvolved* entry, std::string_view tag, std::string& text,
                                               std::string_view old_text, std::string_view old_form,
                                               std::string_view replacement, bool& changed, bool& any_change,
                                               std::string& linkage) {
  // Cheap way out before normalising each subfield. It also leaves linkage empty, so no partner
  // 880 is looked for.
  if (FindIgnoringCase(text, old_text) == std::string::npos) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  // Goes from the last subfield to the first, so a replacement of another length does not shift
  // the offsets still to be visited.
  for (std::size_t end = text.size(); end > 0;) {
    const std::size_t at = text.rfind(internal::kSubfieldDelimiter, end - 1);
    if (at == std::string::npos) break;
    std::size_t next = text.find(internal::kSubfieldDelimiter, at + 1);
    if (next == std::string::npos) next = text.size();
    const char code = at + 1 < text.size() ? text[at + 1] : '\0';
    // The min covers a delimiter at the very end of the text with no code after it, where at + 2
    // would lie beyond next.
    const std::string_view content = std::string_view(text).substr(std::min(at + 2, next), next - std::min(at + 2, next));
    if (code == '6') {
      // Builds the $6 that the partner 880 should carry: in a 650 with $6 "880-01", the tag and
      // "-01" give "650-01".
      linkage = std::string(tag) + std::string(internal::Mid(content, 4));
    } else if ((code == 'v' || code == 'x') && record.NormString(content, true, "V") == old_form) {
      // An empty replacement takes out the whole subfield, delimiter and code included.
      text.replace(at, next - at, replacement);
      if (entry != nullptr) entry->State = 1;
      changed = true;
      any_change = true;
    }
    end = at;
  }
}

void OrvikClassUtf8::SpecialTest_00050_SubdivisionReplacement(bool correct) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  Replacement r;
  // The digestion is 0 for an unread argument, 1 for a usable one and -1 for one that is ignored
  // from then on. A genre that normalises to nothing is refused, since an empty form would be
  // found in every field.
  if (match_spec_digestion_ == 0) {
    const bool usable = ReadReplacement(record, match_spec_code_, r, true);
    match_spec_digestion_ = usable && !record.NormString(r.genre, true, "V").empty() ? 1 : -1;
  } else if (match_spec_digestion_ == 1) {
    ReadReplacement(record, match_spec_code_, r, false);
  }
  if (match_spec_digestion_ != 1 || !correct) return;

  const std::string old_form = record.NormString(r.old_text, true, "V");
  const std::string genre_form = record.NormString(r.genre, true, "V");
  const std::string replacement = r.new_text.empty() ? std::string() : internal::SubfieldKey('v') + r.new_text;
  std::string genre_text = internal::SubfieldKey('a') + r.genre;
  // Adds the closing full stop unless the genre already ends in a mark that takes its place.
  if (!r.genre.ends_with(")") && !r.genre.ends_with(".") && !r.genre.ends_with("-")) genre_text += '.';

  std::string changes;
  bool any_change = false;
  bool genre_present = false;
  for (FieldInvolved& entry : fields_involved_) {
    std::string tag = entry.Tag;
    const char ind2 = entry.Ind.size() > 1 ? entry.Ind[1] : ' ';
    bool subject = IsLcshTag(tag) && ind2 == '0';
    bool genre = tag == "655" && ind2 == '0';
    // An 880 is classed by the tag that opens its $6, and its second indicator has to be '4' where
    // the other fields need '0'.
    if (tag == "880") {
      std::string link;
      if (record.ExtractSubfield(entry.Text, "6", link) > 0) {
        const std::string linked = link.substr(0, 3);
        subject = IsLcshTag(linked) && ind2 == '4';
        genre = linked == "655" && ind2 == '4';
      }
    }
    // Offset 2 is just past the first delimiter and code, so the genre must open the field; a
    // longer term beginning with it also counts.
    if (genre && FindIgnoringCase(entry.Text, genre_form) == 2) genre_present = true;
    if (!subject) continue;
    std::string text = entry.Text;
    std::string linkage;
    bool changed = false;
    ReplaceSubdivisionInField(&entry, tag, text, r.old_text, old_form, replacement, changed, any_change, linkage);
    if (!changed) continue;
    // Removing or replacing the last subdivision can take the final punctuation with it.
    if (!text.ends_with(".") && !text.ends_with(")") && !text.ends_with("-")) text += '.';
    entry.Text = text;
    AppendChange(changes, tag);
    if (linkage.empty()) continue;
    // The search starts from the top for each changed heading, as its partner may stand anywhere
    // among the 880s. The partner is written straight back to the record through FldText, unlike
    // the entry.
    record.FldMoveTop();
    while (record.FldFindNext("880")) {
      std::string partner_link;
      std::string partner = record.FldText();
      if (record.ExtractSubfield(partner, "6", partner_link) == 0 || partner_link != linkage) continue;
      bool partner_changed = false;
      std::string unused;
      ReplaceSubdivisionInField(&entry, "880", partner, r.old_text, old_form, replacement, partner_changed,
                                any_change, unused);
      if (!partner_changed) continue;
      record.FldText(partner);
      AppendChange(changes, "880");
    }
  }

  // A genre heading is added only when some subdivision was really replaced or removed, and only
  // after the record's own 655s have been searched too.
  if (any_change) {
    special_record_modified_ = true;
    if (!genre_present) {
      record.FldMoveTop();
      while (!genre_present && record.FldFindNext("655")) {
        genre_present = FindIgnoringCase(record.FldNorm(), genre_form) == 0;
      }
    }
    if (!genre_present) {
      record.FldAdd("655", " 0", genre_text, false);
      AppendChange(changes, "655");
    }
  }

  // Headings the change made duplicates of an involved one go, whether or
  // not this call changed anything.
  for (const FieldInvolved& entry : fields_involved_) {
    std::string contributing;
    // The key comes from the entry's present text, so a replacement made above counts when
    // duplicates are sought.
    const std::string key = record.NormalizeWholeField("P", "B", entry.Tag, entry.Ind, entry.Text, contributing);
    record.FldMoveTop();
    while (record.FldFindNext("6")) {
      const std::string ind = record.FldInd();
      // The entry's own field is passed over by its pointer; without that it could match its own
      // key and be deleted. Others must share the tag and have second indicator '0'.
      if (record.FldPointer() == entry.FldPointer || record.FldTag() != entry.Tag || ind.size() < 2 || ind[1] != '0')
        continue;
      if (record.FldNormNaco() != key) continue;
      record.FldDelete();
      special_record_modified_ = true;
      AppendChange(changes, entry.Tag);
    }
  }
  if (!changes.empty()) {
    dll_change_.Text = changes;
    dll_change_.Tag = changes.substr(0, 3);
  }
}

}  // namespace quillmend::validation
