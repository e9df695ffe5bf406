// Clean-up after the heading pass wrote a heading: a 130 or 240 uniform
// title that now equals the title proper of the 245 goes, and so does
// another field of the changed field's tag that now duplicates it.
#include "correction/marc_corr_class_utf8.h"

#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::kDelimiter;

namespace {

// The first live field of a tag in field order, -1 when none.
int FirstField(marc::Utf8MarcRecordClass& record, std::string_view tag) {
  return record.FldFindFirst(tag) ? record.FldPointer() : -1;
}

}  // namespace

std::string MarcCorrClassUtf8::DuplicateComparisonForm(std::string_view tag, std::string text) const {
  const std::string_view last_two = internal::LastTwo(tag);
  std::string drop;
  if (last_two == "00" || last_two == "10" || last_two == "30" || last_two == "40" || last_two == "50" ||
      last_two == "51") {
    drop = "0123456789ew";
  } else if (last_two == "11") {
    drop = "0123456789w";
  }
  if (!tag.starts_with("6")) drop += 'x';
  if (!drop.empty() && text.find(kDelimiter) != std::string::npos) {
    for (std::size_t d = text.rfind(kDelimiter); d != std::string::npos;
         d = d == 0 ? std::string::npos : text.rfind(kDelimiter, d - 1)) {
      // A delimiter at the very end has no code and goes too.
      const bool at_end = d + 1 >= text.size();
      if (!at_end && drop.find(text[d + 1]) == std::string::npos) continue;
      const std::size_t next = at_end ? std::string::npos : text.find(kDelimiter, d + 2);
      text.erase(d, next == std::string::npos ? std::string::npos : next - d);
    }
  }
  for (std::size_t d = text.find(kDelimiter); d != std::string::npos; d = text.find(kDelimiter, d))
    text.replace(d, std::min<std::size_t>(2, text.size() - d), " ");
  return internal::Trimmed(record_->NormString(text, true, "V"));
}

void MarcCorrClassUtf8::CleanUpAfterFieldChange(int& saved_index, int added_index, std::string_view tag,
                                                std::string_view indicators, std::string_view text) {
  // The title proper of the first 245: $a without its nonfiling characters,
  // then $n and $p, each in comparison form.
  const auto title_form = [&]() {
    std::string tag245, ind245, text245;
    record_->FldFindFirst("245");
    record_->FldLoadInfo(tag245, ind245, text245);
    std::string form;
    if (!record_->SfdMoveTop()) return form;
    while (record_->SfdMoveNext(true)) {
      const std::string code = record_->SfdCode();
      if (code == "a") {
        std::string ind = ind245;
        form = internal::Trimmed(record_->NormString(
            record_->RemoveNonfilingCharacters("B", "245", ind, record_->SfdText(), true), true, "V"));
      } else if (code == "n" || code == "p") {
        form = internal::Trimmed(form + " " + record_->SfdNorm());
      }
    }
    return internal::Trimmed(form);
  };

  if (FirstField(*record_, "130") >= 0 && FirstField(*record_, "245") >= 0) {
    const std::string title = title_form();
    FirstField(*record_, "130");
    if (record_->FldNorm() == title) {
      record_->FldDelete();
      record_->FldFindFirst("245");
      record_->FldInd(std::string("0") + internal::CharAt(record_->FldInd(), 1));
    }
  }
  if (FirstField(*record_, "240") >= 0 && FirstField(*record_, "245") >= 0) {
    const std::string title = title_form();
    FirstField(*record_, "240");
    if (record_->FldNorm() == title) {
      DeleteWithPartner();
    }
  }

  // Another field of the changed field's tag (for subject fields, of the
  // same thesaurus) with the same heading is deleted.
  int excluded = saved_index;
  if (excluded < 0 && record_->FldMoveLast(true)) excluded = record_->FldPointer();
  const bool subject = tag.starts_with("6");
  const char thesaurus = internal::CharAt(indicators, 1);
  const std::string changed = DuplicateComparisonForm(tag, std::string(text));
  int duplicate = -1;
  for (const int index : FieldsInOrderNow()) {
    if (index == excluded) continue;
    record_->FldPointer(index);
    std::string field_tag, field_indicators, field_text;
    record_->FldLoadInfo(field_tag, field_indicators, field_text);
    if (field_tag != tag) continue;
    if (subject && internal::CharAt(field_indicators, 1) != thesaurus) continue;
    if (DuplicateComparisonForm(field_tag, field_text) == changed) {
      duplicate = index;
      break;
    }
  }
  if (duplicate < 0 || duplicate == added_index) return;
  record_->FldPointer(duplicate);
  if (record_->SfdFindFirst("6")) {
    // A duplicate that was linked always asks for review.
    linked_880_needs_review_ = true;
    Delete880Partner();
  }
  record_->FldDelete();
}

}  // namespace quillmend::correction
