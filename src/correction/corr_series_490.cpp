// Untraced series statements in a series correction: a statement of a 490
// with first indicator "0" that names the old series is traced (it stays,
// in a 490 with first indicator "1", and a series added entry with the new
// heading is added); one that already reads as the new series becomes the
// old-style series field that is statement and added entry at once.
// Statements that name neither stay untraced.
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

std::string MarcCorrClassUtf8::OldStyleSeriesText(const std::string& tag, const SeriesNaming& named,
                                                  const std::string& issn) const {
  std::string text = tag == "440" && !named.article.empty()
                         ? Mark('a') + named.article + prep_.new_field.substr(std::min<std::size_t>(2, prep_.new_field.size()))
                         : prep_.new_field;
  std::string value;
  const auto append = [&](const std::string& v, std::string_view code) {
    if (v.empty()) return;
    value = v;
    text = AppendRestWithPunctuation(tag, text, value, code, false, true);
  };
  if (isbd_punctuation_) {
    append(issn, "x");
    append(named.numbering, "v");
  } else {
    append(named.numbering, "v");
    append(issn, "x");
  }
  return text;
}

int MarcCorrClassUtf8::PrivateMarcCorrection_Special490Handling(int& lPtr, std::string_view sInField,
                                                                int& iReturnCode) {
  const std::string a_mark = Mark('a');
  if (!sInField.starts_with(a_mark)) return iReturnCode;
  const std::string added_tag = "8" + work_new_tag_.substr(std::min<std::size_t>(1, work_new_tag_.size()), 2);
  std::string old_style_tag = "4" + added_tag.substr(1);
  if (old_style_tag == "430") old_style_tag = "440";

  const std::string original(sInField);
  record_->FldPointer(lPtr);
  const std::string original_indicators = record_->FldInd();
  bool rewritten = false;
  bool changed = false;
  std::string remainder;
  // Every field this writes is logged, so that the record is handed back.
  const auto write = [&](std::string_view tag, std::string_view indicators, const std::string& text) {
    if (!rewritten) {
      record_->FldPointer(lPtr);
      record_->FldChange(tag, indicators, text);
      lPtr = record_->FldPointer();
      AddLogMessage("490", original_indicators, original, tag, indicators, text);
    } else {
      record_->FldAdd(tag, indicators, text, false);
      AddLogMessage(tag, indicators, text, "...", "...", "<new field added>");
      record_->FldPointer(lPtr);
    }
    rewritten = true;
  };
  const auto add = [&](std::string_view tag, std::string_view indicators, const std::string& text) {
    record_->FldAdd(tag, indicators, text, false);
    AddLogMessage(tag, indicators, text, "...", "...", "<new field added>");
    record_->FldPointer(lPtr);
  };
  const auto changed_something = [&] {
    changed = true;
    if (iReturnCode < kRecordUnreadable) iReturnCode = kRecordChanged;
  };

  std::string statements(sInField.substr(2));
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
    std::string issn;
    if (record_->ExtractSubfield(subfields, "x", issn) == 0) issn.clear();
    const std::string form = Trimmed(record_->NormString(a_text, true, "V"));

    if (form.empty()) {
      remainder += kept;
      continue;
    }
    const SeriesNaming old_series = FindSeriesInStatement(form, a_text, numbering, prep_.prepared_old_text);
    if (old_series.kind != '\0') {
      // The 8XX is written without the article, with the working new
      // indicators' second indicator as its nonfiling count.
      std::string indicators = work_new_indicators_;
      if (old_series.kind != 'a' && added_tag != "830") indicators = std::string(1, CharAt(work_new_indicators_, 0)) + " ";
      write("490", "1 ", kept);
      std::string none;
      std::string text;
      if (old_series.kind == 'c') {
        std::string value = old_series.numbering;
        text = AppendRestWithPunctuation(added_tag, prep_.new_field, value, "v", false, false);
      } else {
        text = AppendRestWithPunctuation(added_tag, prep_.new_field, none, "", false, old_series.kind == 'b');
        if (old_series.kind == 'b' && !old_series.numbering.empty()) text += Mark('v') + old_series.numbering;
      }
      add(added_tag, indicators, text);
      changed_something();
      continue;
    }
    const SeriesNaming new_series = FindSeriesInStatement(form, a_text, numbering, prep_.new_comparison_form);
    if (new_series.kind != '\0') {
      std::string indicators;
      if (old_style_tag == "440") {
        indicators = " " + std::to_string(record_->LengthInCharacters(new_series.article));
      } else {
        indicators = std::string(1, CharAt(work_new_indicators_, 0)) + "0";
      }
      if (indicators.size() == 2) {
        write(old_style_tag, indicators, OldStyleSeriesText(old_style_tag, new_series, issn));
        changed_something();
        continue;
      }
    }
    remainder += kept;
  }

  if (remainder.empty() && !rewritten) {
    record_->FldPointer(lPtr);
    record_->FldDelete();
  } else if (!remainder.empty() && changed) {
    add("490", "0 ", remainder);
  }
  return iReturnCode;
}

}  // namespace quillmend::correction
