// Floating subdivisions: whether the subfields after a matched old heading
// fit its subfield pattern ("$*" and what follows), taking the subfields
// the pattern names into the captured subfields, group by group, for the
// new heading's pattern.
#include "correction/marc_corr_class_utf8.h"

#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::kDelimiter;

bool MarcCorrClassUtf8::PMCHOF_DoSubfieldCodesMatch(std::string_view sSfc1, std::string_view sSfc2) const {
  if (sSfc1.find(sSfc2) != std::string_view::npos) return true;
  constexpr std::string_view kVX = "vx";
  return overlook_vx_ && kVX.find(sSfc2) != std::string_view::npos && kVX.find(sSfc1) != std::string_view::npos;
}

bool MarcCorrClassUtf8::SubfieldTextFitsElement(const SubfieldPatternEntry& element, const FloatItem& item) const {
  const std::string& form = item.form;
  const std::string& wanted = element.TextForm;
  const auto length = static_cast<std::size_t>(element.TextFormLength);
  if (!element.IsWildcard) return form == wanted;
  if (element.Contains) return internal::Contains(form, wanted);
  if (element.EndsWith) return form.size() >= length && std::string_view(form).substr(form.size() - length) == wanted;
  if (element.StartsWith) return form.size() >= length && std::string_view(form).substr(0, length) == wanted;
  return false;
}

bool MarcCorrClassUtf8::SubfieldFitsElement(const SubfieldPatternEntry& element, const FloatItem& item) const {
  if (internal::Contains(element.Codes, "*")) return true;
  if (!PMCHOF_DoSubfieldCodesMatch(element.Codes, item.code)) return false;
  // A text element is found ahead by its text test, so that one with "*"
  // in its text is found there too.
  return !element.IsLiteral || SubfieldTextFitsElement(element, item);
}

int MarcCorrClassUtf8::PrivateMarcCorrectionHandleOldFloaters(std::string& sSfc, std::string& sNextSfc,
                                                              std::string& sSubfield, std::string& sBibField,
                                                              std::string& sSkippedSubfields,
                                                              std::string& sFloatingSubfields) {
  (void)sSfc;
  (void)sSubfield;
  (void)sFloatingSubfields;
  floating_subfields_.clear();
  const std::vector<SubfieldPatternEntry>& elements = prep_.old_subfield_pattern;
  if (elements.empty()) return 0;
  // A field that ends with the fixed part never fits a pattern.
  if (sBibField.empty()) return 1;

  std::vector<FloatItem> items;
  {
    const std::string remainder = std::string{kDelimiter, internal::CharAt(sNextSfc, 0)} + sBibField;
    for (const internal::TextSubfield& s : internal::SubfieldsOf(remainder))
      if (s.code != '\0') items.push_back({std::string(1, s.code), std::string(s.text), {}});
    std::string& last = items.back().text;
    if (last.ends_with('.')) last.pop_back();
    last = internal::Trimmed(last);
    for (FloatItem& item : items) item.form = internal::Trimmed(record_->NormString(item.text, true, "V"));
  }

  std::string skipped;
  const auto take = [&](std::size_t g, const std::string& group) {
    skipped += kDelimiter + items[g].code + items[g].text;
    floating_subfields_.push_back({items[g].text, items[g].code, group, false});
  };
  const std::size_t n = items.size();
  const auto code_fits = [&](const SubfieldPatternEntry& e, std::size_t g) {
    return g < n && PMCHOF_DoSubfieldCodesMatch(e.Codes, items[g].code);
  };
  std::size_t e = 0;
  std::size_t g = 0;
  // The rest step of an element that takes any code: the items up to one
  // that fits the next element are its (or, when it is the last, every
  // item left); the one that fits counts as the next element's match.
  const auto rest_step = [&]() {
    if (e + 1 >= elements.size()) {
      while (g < n) take(g++, elements[e].GroupMark);
      ++e;
      return true;
    }
    const SubfieldPatternEntry& next = elements[e + 1];
    while (g < n && !SubfieldFitsElement(next, items[g])) take(g++, next.GroupMark);
    if (g >= n) return false;
    e += 2;
    ++g;
    return true;
  };

  for (;;) {
    if (e >= elements.size()) break;
    if (g >= n) {
      for (std::size_t rest = e; rest < elements.size(); ++rest) {
        const SubfieldPatternEntry& open = elements[rest];
        if (open.IsExclusion || (!open.IsLiteral && open.Count == 0)) continue;
        sNextSfc.clear();
        sBibField.clear();
        return 1;
      }
      break;
    }
    const SubfieldPatternEntry& el = elements[e];
    if (el.Codes != "*") {
      if (code_fits(el, g)) {
        if (el.IsExclusion) return 1;
        if (el.IsLiteral) {
          if (!SubfieldTextFitsElement(el, items[g])) return 1;
          if (el.IsEquality) {
            take(g, el.GroupMark);
          }
          ++g;
          ++e;
          continue;
        }
        if (el.Count == 0) {
          while (code_fits(el, g)) take(g++, el.GroupMark);
          ++e;
          continue;
        }
        take(g++, el.GroupMark);
        if (el.Count == 2) {
          if (!code_fits(el, g)) return 1;
          take(g++, el.GroupMark);
        }
        if (!el.OrMore) {
          if (code_fits(el, g)) return 1;
        } else {
          while (code_fits(el, g)) take(g++, el.GroupMark);
        }
        ++e;
        continue;
      }
      if (el.IsExclusion) {
        ++e;
        continue;
      }
      if (el.IsLiteral || el.Count != 0) return 1;
      if (e + 1 >= elements.size()) break;  // the pattern ends here
      const SubfieldPatternEntry& next = elements[e + 1];
      if (!SubfieldFitsElement(next, items[g])) {
        // The item floats: it and those after it go with the next element
        // until one fits that element.
        while (g < n && !SubfieldFitsElement(next, items[g])) take(g++, next.GroupMark);
        if (g >= n) return 1;
      }
      ++e;
      continue;
    }

    // Any code.
    if (el.IsExclusion) return 1;  // no subfield at all may stand here
    if (el.IsLiteral) {
      if (!SubfieldTextFitsElement(el, items[g])) return 1;
      if (el.IsEquality) take(g, el.GroupMark);
      ++g;
      ++e;
      continue;
    }
    if (el.Count == 1) {
      take(g++, el.GroupMark);
      if (!el.OrMore) {
        ++e;
      } else if (!rest_step()) {
        return 1;
      }
      continue;
    }
    if (el.Count == 2) {
      if (g + 1 >= n) return 1;
      // Both go with the skipped subfields; the first is captured.
      take(g, el.GroupMark);
      skipped += kDelimiter + items[g + 1].code + items[g + 1].text;
      g += 2;
      if (!el.OrMore) {
        ++e;
      } else if (!rest_step()) {
        return 1;
      }
      continue;
    }
    if (e + 1 >= elements.size() || !SubfieldFitsElement(elements[e + 1], items[g])) {
      take(g++, el.GroupMark);
      if (!rest_step()) return 1;
    } else {
      e += 2;
      ++g;
    }
  }

  sSkippedSubfields = skipped;
  sNextSfc.clear();
  sBibField.clear();
  if (g < n) {
    sNextSfc = items[g].code;
    sBibField = items[g].text;
    for (std::size_t rest = g + 1; rest < n; ++rest) sBibField += kDelimiter + items[rest].code + items[rest].text;
  }
  return 0;
}

}  // namespace quillmend::correction
