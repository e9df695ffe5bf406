// Untraced series statements in a series correction: a statement of a 490
// with first indicator "0" that names the old series, or already reads as
// the new one, is traced: it stays, in a 490 with first indicator "1", and
// a series added entry of the new heading with the statement's numbering
// is added. Statements that name neither stay untraced.
#include "correction/marc_corr_class_utf8.h"

#include "common/misc_non_utf8.h"
#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::CharAt;
using internal::kDelimiter;
using internal::Mark;
using internal::Trimmed;

// How a statement names a series heading: (a) the statement is the
// heading, (b) articles and the heading, (c) articles, the heading and a
// numbering; kind '\0' when it does not.
struct MarcCorrClassUtf8::SeriesNaming {
  char kind = '\0';
  std::string article;
  std::string numbering;
};

MarcCorrClassUtf8::SeriesNaming MarcCorrClassUtf8::FindSeriesInStatement(const std::string& form,
                                                                         const std::string& a_text,
                                                                         const std::string& numbering,
                                                                         const std::string& heading) {
  SeriesNaming f;
  f.numbering = numbering;
  if (form.empty() || heading.empty()) return f;
  if (form == heading) {
    f.kind = 'a';
    return f;
  }
  if (form.size() > heading.size() && form.ends_with(heading)) {
    std::string article;
    if (MatchInitialArticlePrefix(form, a_text, article, static_cast<int>(form.size() - heading.size())) &&
        !article.empty()) {
      f.kind = 'b';
      f.article = article;
      return f;
    }
  }
  const std::size_t p = form.find(heading);
  if (numbering.empty() && p != std::string::npos && p > 0) {
    std::string article;
    std::string found_numbering;
    if (MatchInitialArticlePrefix(form, a_text, article, static_cast<int>(p)) && !article.empty() &&
        ExtractTrailingNumbering(form, a_text, found_numbering, static_cast<int>(p + heading.size() + 2))) {
      f.kind = 'c';
      f.article = article;
      f.numbering = found_numbering;
    }
  }
  return f;
}

std::string MarcCorrClassUtf8::SeriesAddedEntryText(const std::string& tag, const SeriesNaming& named) const {
  std::string text = prep_.new_field;
  std::string numbering = named.numbering;
  if (!numbering.empty()) text = AppendRestWithPunctuation(tag, text, numbering, "v", false, false);
  // The request's captions are the heading's, as in the entries the
  // heading pass changes.
  if (!prep_.old_caption_pattern.empty() || !prep_.new_caption_pattern.empty()) RecaptionSeriesNumbering(tag, text);
  std::string none;
  return AppendRestWithPunctuation(tag, text, none, "", false, false);
}

int MarcCorrClassUtf8::PrivateMarcCorrection_Special490Handling(int& lPtr, std::string_view sInField,
                                                                int& iReturnCode) {
  const std::string a_mark = Mark('a');
  // The statements begin at the first $a; only a linkage ($6) or other
  // numeric subfields may stand before it, and they stay with the 490 that
  // is rewritten in place.
  const std::size_t first_a = sInField.find(a_mark);
  if (first_a == std::string_view::npos) return iReturnCode;
  if (first_a > 0)
    for (const internal::TextSubfield& lead : internal::SubfieldsOf(sInField.substr(0, first_a)))
      if (!common::IsAsciiDigit(static_cast<unsigned char>(lead.code))) return iReturnCode;
  const std::string added_tag = "8" + work_new_tag_.substr(std::min<std::size_t>(1, work_new_tag_.size()), 2);

  const std::string original(sInField);
  record_->FldPointer(lPtr);
  const std::string original_indicators = record_->FldInd();
  const bool linked = record_->SfdFindFirst("6") && record_->SfdText().starts_with("880-");
  record_->FldPointer(lPtr);
  bool rewritten = false;
  bool split = false;  // the statements now stand in more than one 490
  std::string remainder;
  // Every field this writes is logged, so that the record is handed back.
  const auto add = [&](std::string_view tag, std::string_view indicators, const std::string& text) {
    record_->FldAdd(tag, indicators, text, false);
    AddLogMessage(tag, indicators, text, "...", "...", "<new field added>");
    record_->FldPointer(lPtr);
  };
  const auto trace = [&](const std::string& kept) {
    if (rewritten) {
      split = true;
      add("490", "1 ", kept);
      return;
    }
    record_->FldPointer(lPtr);
    if (!SetPartnerIndicatorsAsGiven("1 ") && linked) linked_880_needs_review_ = true;
    record_->FldChange("490", "1 ", kept);
    lPtr = record_->FldPointer();
    AddLogMessage("490", original_indicators, original, "490", "1 ", record_->FldText());
    rewritten = true;
  };

  std::string statements(sInField.substr(first_a + 2));
  while (!statements.empty()) {
    std::string head;
    common::SplitAtSeparator(statements, head, a_mark);
    const std::string statement = Trimmed(head);
    const std::string kept = a_mark + statement;
    const std::size_t d = statement.find(kDelimiter);
    std::string a_text = statement.substr(0, d);
    const std::string subfields = d == std::string::npos ? std::string() : statement.substr(d);
    std::string numbering;
    if (record_->ExtractSubfield(subfields, "v", numbering) == 0) {
      numbering.clear();
      if (const std::size_t semicolon = a_text.find(" ; "); semicolon != std::string::npos) {
        numbering = Trimmed(std::string_view(a_text).substr(semicolon + 3));
        a_text = Trimmed(std::string_view(a_text).substr(0, semicolon));
      }
    }
    const std::string form = Trimmed(record_->NormString(a_text, true, "V"));
    // A statement of the old series is traced, and so is one that already
    // reads as the new: the statement stays as transcribed, the added entry
    // carries the heading and the numbering (an ISSN only identifies the
    // statement).
    SeriesNaming named;
    if (!form.empty()) {
      named = FindSeriesInStatement(form, a_text, numbering, prep_.prepared_old_text);
      if (named.kind == '\0') named = FindSeriesInStatement(form, a_text, numbering, prep_.new_comparison_form);
    }
    if (named.kind == '\0') {
      remainder += kept;
      continue;
    }
    // The 8XX is written without the article, with the working new
    // indicators' second indicator as its nonfiling count.
    std::string indicators = work_new_indicators_;
    if (named.kind != 'a' && added_tag != "830") indicators = std::string(1, CharAt(work_new_indicators_, 0)) + " ";
    trace(kept);
    add(added_tag, indicators, SeriesAddedEntryText(added_tag, named));
    if (iReturnCode < kRecordUnreadable) iReturnCode = kRecordChanged;
  }

  if (remainder.empty() && !rewritten) {
    record_->FldPointer(lPtr);
    record_->FldDelete();
  } else if (!remainder.empty() && rewritten) {
    split = true;
    add("490", "0 ", remainder);
  }
  // A partner holds every statement of its 490: it cannot follow a split.
  if (linked && split) linked_880_needs_review_ = true;
  return iReturnCode;
}

}  // namespace quillmend::correction
