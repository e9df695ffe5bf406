// Floating subdivisions: whether the subfields after a matched old heading
// fit its subfield pattern ("$*" and what follows), taking the subfields
// the pattern names into the captured subfields, group by group, for the
// new heading's pattern.
#include "correction/marc_corr_class_utf8.h"

#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::kDelimiter;

// sSfc1 holds the codes an element accepts, sSfc2 the one code of a subfield. While overlook_vx_
// is set, an element "v" also takes an "x" and the other way round.
bool MarcCorrClassUtf8::PMCHOF_DoSubfieldCodesMatch(std::string_view sSfc1, std::string_view sSfc2) const {
  if (sSfc1.find(sSfc2) != std::string_view::npos) return true;
  constexpr std::string_view kVX = "vx";
  return overlook_vx_ && kVX.find(sSfc2) != std::string_view::npos && kVX.find(sSfc1) != std::string_view::npos;
}

// Compares normalized forms, never the text as written. A wildcard entry is tested by the first of
// its three flags that is set, and one with none of them fits nothing.
bool MarcCorrClassUtf8::SubfieldTextFitsElement(const SubfieldPatternEntry& element, const FloatItem& item) const {
  const std::string& form = item.form;
  const std::string& wanted = element.TextForm;
  const auto length = static_cast<std::size_t>(element.TextFormLength);
  if (!element.IsWildcard) return form == wanted;
  if (element.Contains) return internal::Contains(form, wanted);
  // The size test must come first: with a form shorter than the wanted text the subtraction would
  // wrap round and substr would throw.
  if (element.EndsWith) return form.size() >= length && std::string_view(form).substr(form.size() - length) == wanted;
  if (element.StartsWith) return form.size() >= length && std::string_view(form).substr(0, length) == wanted;
  return false;
}

// The look-ahead test: the walk asks it whether an item belongs to the next element, and so where
// a run of floating subfields stops.
bool MarcCorrClassUtf8::SubfieldFitsElement(const SubfieldPatternEntry& element, const FloatItem& item) const {
  if (internal::Contains(element.Codes, "*")) return true;
  if (!PMCHOF_DoSubfieldCodesMatch(element.Codes, item.code)) return false;
  // A text element is found ahead by its text test, so that one with "*"
  // in its text is found there too.
  return !element.IsLiteral || SubfieldTextFitsElement(element, item);
}

// One walk of the subfields after a matched heading along the old
// heading's pattern: the element and the item it is at, and the subfields
// skipped so far.
struct MarcCorrClassUtf8::FloatWalk {
  // A reference to the list in prep_, which must not change while a walk is under way.
  const std::vector<SubfieldPatternEntry>& elements;
  std::vector<FloatItem> items;
  std::size_t e = 0;
  std::size_t g = 0;
  std::string skipped;
};

// Returns 0 when the subfields fit and 1 when they do not. The captures count only after 0, since
// a walk that fails partway leaves what it had taken until the next call clears it. An empty
// pattern fits at once and leaves the arguments as they were.
int MarcCorrClassUtf8::PrivateMarcCorrectionHandleOldFloaters(std::string& sSfc, std::string& sNextSfc,
                                                              std::string& sSubfield, std::string& sBibField,
                                                              std::string& sSkippedSubfields,
                                                              std::string& sFloatingSubfields) {
  (void)sSfc;
  (void)sSubfield;
  (void)sFloatingSubfields;
  floating_subfields_.clear();
  FloatWalk w{prep_.old_subfield_pattern, {}, 0, 0, {}};
  if (w.elements.empty()) return 0;
  // A field that ends with the fixed part never fits a pattern.
  if (sBibField.empty()) return 1;

  {
    // sBibField starts with the text of the subfield whose code is in sNextSfc, so the mark is put
    // back before splitting: "x" and "History$vMaps" give the items $x History and $v Maps.
    const std::string remainder = std::string{kDelimiter, internal::CharAt(sNextSfc, 0)} + sBibField;
    for (const internal::TextSubfield& s : internal::SubfieldsOf(remainder))
      if (s.code != '\0') w.items.push_back({std::string(1, s.code), std::string(s.text), {}});
    std::string& last = w.items.back().text;
    // The field's closing full stop goes before the forms are made, and so is also missing from
    // the text captured or handed back.
    if (last.ends_with('.')) last.pop_back();
    last = internal::Trimmed(last);
    for (FloatItem& item : w.items) item.form = internal::Trimmed(record_->NormString(item.text, true, "V"));
  }

  const std::size_t n = w.items.size();
  // Each step that goes on has moved w.e forward, so the loop ends. Items left over once the
  // elements are used up are no misfit.
  while (w.e < w.elements.size()) {
    // With no items left, the remaining elements must all be content with nothing: exclusions, or
    // elements with Count 0 that ask for no text.
    if (w.g >= n) {
      for (std::size_t rest = w.e; rest < w.elements.size(); ++rest) {
        const SubfieldPatternEntry& open = w.elements[rest];
        if (open.IsExclusion || (!open.IsLiteral && open.Count == 0)) continue;
        sNextSfc.clear();
        sBibField.clear();
        return 1;
      }
      break;
    }
    const FloatStep step = w.elements[w.e].Codes != "*" ? FloatCodedElement(w) : FloatAnyCodeElement(w);
    if (step == FloatStep::kNoFit) return 1;
    if (step == FloatStep::kPatternEnds) break;
  }

  sSkippedSubfields = w.skipped;
  sNextSfc.clear();
  sBibField.clear();
  // The first unused item goes back in the shape the arguments came in, its code apart from its
  // text, and the later ones follow with their marks.
  if (w.g < n) {
    sNextSfc = w.items[w.g].code;
    sBibField = w.items[w.g].text;
    for (std::size_t rest = w.g + 1; rest < n; ++rest) sBibField += kDelimiter + w.items[rest].code + w.items[rest].text;
  }
  return 0;
}

// Records the item twice, in the skipped text and as a capture under its group, but does not move
// w.g; the callers do that.
void MarcCorrClassUtf8::FloatTake(FloatWalk& w, std::size_t g, const std::string& group) {
  w.skipped += kDelimiter + w.items[g].code + w.items[g].text;
  floating_subfields_.push_back({w.items[g].text, w.items[g].code, group, false});
}

bool MarcCorrClassUtf8::FloatCodeFits(const FloatWalk& w, const SubfieldPatternEntry& element, std::size_t g) const {
  return g < w.items.size() && PMCHOF_DoSubfieldCodesMatch(element.Codes, w.items[g].code);
}

// Takes the rest of an open-ended element. As the last element it takes all items; otherwise it
// stops at the first that fits the next element, passes over that item uncaptured and moves past
// both elements. After a first $z, the items $z $x before an element "x" give one more capture,
// $z. False means that no item fitted the next element.
bool MarcCorrClassUtf8::FloatRestStep(FloatWalk& w) {
  const std::size_t n = w.items.size();
  if (w.e + 1 >= w.elements.size()) {
    while (w.g < n) FloatTake(w, w.g++, w.elements[w.e].GroupMark);
    ++w.e;
    return true;
  }
  const SubfieldPatternEntry& next = w.elements[w.e + 1];
  while (w.g < n && !SubfieldFitsElement(next, w.items[w.g])) FloatTake(w, w.g++, next.GroupMark);
  if (w.g >= n) return false;
  w.e += 2;
  ++w.g;
  return true;
}

MarcCorrClassUtf8::FloatStep MarcCorrClassUtf8::FloatLiteralElement(FloatWalk& w) {
  const SubfieldPatternEntry& el = w.elements[w.e];
  if (!SubfieldTextFitsElement(el, w.items[w.g])) return FloatStep::kNoFit;
  // Only an equality element captures its subfield; other text elements just require it and step
  // over it.
  if (el.IsEquality) FloatTake(w, w.g, el.GroupMark);
  ++w.g;
  ++w.e;
  return FloatStep::kGoOn;
}

MarcCorrClassUtf8::FloatStep MarcCorrClassUtf8::FloatCodedElement(FloatWalk& w) {
  const SubfieldPatternEntry& el = w.elements[w.e];
  std::size_t& g = w.g;
  if (FloatCodeFits(w, el, g)) {
    if (el.IsExclusion) return FloatStep::kNoFit;
    if (el.IsLiteral) return FloatLiteralElement(w);
    if (el.Count == 0) {
      while (FloatCodeFits(w, el, g)) FloatTake(w, g++, el.GroupMark);
      ++w.e;
      return FloatStep::kGoOn;
    }
    FloatTake(w, g++, el.GroupMark);
    if (el.Count == 2) {
      if (!FloatCodeFits(w, el, g)) return FloatStep::kNoFit;
      FloatTake(w, g++, el.GroupMark);
    }
    // Without OrMore the count is exact: Count 1 on two $x in a row is a misfit, not one match
    // with a remainder.
    if (!el.OrMore) {
      if (FloatCodeFits(w, el, g)) return FloatStep::kNoFit;
    } else {
      while (FloatCodeFits(w, el, g)) FloatTake(w, g++, el.GroupMark);
    }
    ++w.e;
    return FloatStep::kGoOn;
  }
  // The absence of the code is what an exclusion asks for, so the item stays for the next element.
  if (el.IsExclusion) {
    ++w.e;
    return FloatStep::kGoOn;
  }
  if (el.IsLiteral || el.Count != 0) return FloatStep::kNoFit;
  // An optional last element that finds nothing ends the walk, and the items from here on go back
  // to the caller.
  if (w.e + 1 >= w.elements.size()) return FloatStep::kPatternEnds;
  const SubfieldPatternEntry& next = w.elements[w.e + 1];
  if (!SubfieldFitsElement(next, w.items[g])) {
    // The item floats: it and those after it go with the next element
    // until one fits that element.
    while (g < w.items.size() && !SubfieldFitsElement(next, w.items[g])) FloatTake(w, g++, next.GroupMark);
    if (g >= w.items.size()) return FloatStep::kNoFit;
  }
  // Only the optional element is passed. Unlike in FloatRestStep, the item that fits the next
  // element stays in place, and that element handles it on the next turn.
  ++w.e;
  return FloatStep::kGoOn;
}

MarcCorrClassUtf8::FloatStep MarcCorrClassUtf8::FloatAnyCodeElement(FloatWalk& w) {
  const SubfieldPatternEntry& el = w.elements[w.e];
  std::size_t& g = w.g;
  if (el.IsExclusion) return FloatStep::kNoFit;  // no subfield at all may stand here
  if (el.IsLiteral) return FloatLiteralElement(w);
  if (el.Count == 1) {
    FloatTake(w, g++, el.GroupMark);
    if (!el.OrMore) {
      ++w.e;
    } else if (!FloatRestStep(w)) {
      return FloatStep::kNoFit;
    }
    return FloatStep::kGoOn;
  }
  if (el.Count == 2) {
    if (g + 1 >= w.items.size()) return FloatStep::kNoFit;
    // Both go with the skipped subfields; the first is captured.
    FloatTake(w, g, el.GroupMark);
    w.skipped += kDelimiter + w.items[g + 1].code + w.items[g + 1].text;
    g += 2;
    if (!el.OrMore) {
      ++w.e;
    } else if (!FloatRestStep(w)) {
      return FloatStep::kNoFit;
    }
    return FloatStep::kGoOn;
  }
  // Here "*" may stand for nothing: if the item already fits the next element, both elements and
  // the item are passed with no capture. Otherwise it takes this item and runs on as an open-ended
  // element.
  if (w.e + 1 >= w.elements.size() || !SubfieldFitsElement(w.elements[w.e + 1], w.items[g])) {
    FloatTake(w, g++, el.GroupMark);
    if (!FloatRestStep(w)) return FloatStep::kNoFit;
  } else {
    w.e += 2;
    ++g;
  }
  return FloatStep::kGoOn;
}

}  // namespace quillmend::correction
