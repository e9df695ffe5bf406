// Series-treatment policies of a series authority record: how the Library
// of Congress, the PCC and the local institution analyse, trace, classify
// and number the series (fields 642 to 646, each institution named in $5).
#include "marc/utf8_marc_record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "marc/record/record_internal.h"

namespace quillmend::marc {
namespace {

using internal::CursorKeeper;

enum class Take { kFirstCharacter, kFirstSubfieldA, kFirstSubfield };

// Policies are stated for series only: 008/12 a, b, c or z (or no 008) and
// an LC control number.
bool PassesSeriesGate(Utf8MarcRecordClass& rec) {
  const std::string kind = rec.Get008Value(12, 1);
  if (!kind.empty() && std::string_view("abcz").find(kind) == std::string_view::npos) return false;
  return rec.FldFindFirst("010");
}

// Value of the field just found, leaving the subfield the $5 search starts
// after as the current one; false when the field has no such subfield.
bool TakeValue(Utf8MarcRecordClass& rec, Take take, std::string& value) {
  if (take == Take::kFirstSubfieldA) {
    if (!rec.SfdFindFirst("a")) return false;
    value = rec.SfdText();
    return true;
  }
  value = rec.SfdText();
  if (take == Take::kFirstCharacter) value = value.substr(0, value.empty() ? 0 : 1);
  return true;
}

// Walks the fields of `tag` in order; the first whose value can be taken and
// that has a $5 passing `passes` gives the result.
template <typename Pass>
bool Walk(Utf8MarcRecordClass& rec, std::string_view tag, Take take, Pass passes,
          std::string& value, int32_t& field) {
  for (bool found = rec.FldFindFirst(tag); found; found = rec.FldFindNext(tag)) {
    std::string v;
    if (!TakeValue(rec, take, v)) continue;
    while (rec.SfdFindNext("5")) {
      if (passes(rec.SfdText())) {
        value = std::move(v);
        field = rec.FldPointer();
        return true;
      }
    }
  }
  return false;
}

bool BeginsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Symbol of a $5 as far as its first hyphen (an institution's sub-unit
// follows it).
std::string_view BeforeHyphen(std::string_view text) {
  return text.substr(0, text.find('-'));
}

// Where "5" + symbol occurs in the local $5 list, npos when not at all. A
// symbol that only begins a local one counts for it. An empty symbol names
// no institution, so it is never local.
std::size_t LocalMatch(const Utf8MarcRecordClass& rec, std::string_view local_list,
                       std::string_view subfield5) {
  const std::string_view symbol = BeforeHyphen(subfield5);
  if (rec.Nuc().empty() || symbol.empty()) return std::string_view::npos;
  return local_list.find("5" + std::string(symbol));
}

// A $5 of another institution: trimmed, cut before its hyphen (or else its
// slash), and not the start of a symbol of Nuc.
bool NamesOtherInstitution(const Utf8MarcRecordClass& rec, std::string_view subfield5) {
  const std::string trimmed = internal::Trim(subfield5);
  std::string_view symbol = trimmed;
  const std::size_t hyphen = symbol.find('-');
  symbol = symbol.substr(0, hyphen != std::string_view::npos ? hyphen : symbol.find('/'));
  return (" " + rec.Nuc()).find(" " + std::string(symbol)) == std::string::npos;
}

}  // namespace

std::string Utf8MarcRecordClass::SeriesPolicyDlc(std::string_view tag, bool numbering,
                                                 int32_t& lReturnFieldPointer) {
  CursorKeeper keep(*this);
  if (!PassesSeriesGate(*this)) return {};
  std::string value;
  Walk(*this, tag, numbering ? Take::kFirstSubfieldA : Take::kFirstCharacter,
       [](std::string_view s5) { return BeginsWith(s5, "DLC"); }, value, lReturnFieldPointer);
  return value;
}

std::string Utf8MarcRecordClass::SeriesPolicyLocal(std::string_view tag, bool numbering,
                                                   int32_t& lReturnFieldPointer) {
  CursorKeeper keep(*this);
  std::string value;
  Walk(*this, tag, numbering ? Take::kFirstSubfieldA : Take::kFirstCharacter,
       [this](std::string_view s5) {
         return LocalMatch(*this, local_5_list_, s5) != std::string_view::npos;
       },
       value, lReturnFieldPointer);
  return value;
}

std::string Utf8MarcRecordClass::SeriesAnalysisPolicyDlc(int32_t& lReturnFieldPointer) {
  return SeriesPolicyDlc("644", false, lReturnFieldPointer);
}
std::string Utf8MarcRecordClass::SeriesClassificationPolicyDlc(int32_t& lReturnFieldPointer) {
  return SeriesPolicyDlc("646", false, lReturnFieldPointer);
}
std::string Utf8MarcRecordClass::SeriesTracingPolicyDlc(int32_t& lReturnFieldPointer) {
  return SeriesPolicyDlc("645", false, lReturnFieldPointer);
}
std::string Utf8MarcRecordClass::SeriesNumberingPatternDlc(int32_t& lReturnFieldPointer) {
  return SeriesPolicyDlc("642", true, lReturnFieldPointer);
}

std::string Utf8MarcRecordClass::SeriesAnalysisPolicyLocal(int32_t& lReturnFieldPointer) {
  return SeriesPolicyLocal("644", false, lReturnFieldPointer);
}
std::string Utf8MarcRecordClass::SeriesClassificationPolicyLocal(int32_t& lReturnFieldPointer) {
  return SeriesPolicyLocal("646", false, lReturnFieldPointer);
}
std::string Utf8MarcRecordClass::SeriesNumberingPatternLocal(int32_t& lReturnFieldPointer) {
  return SeriesPolicyLocal("642", true, lReturnFieldPointer);
}

// The first local symbol is the institution itself and wins at once; a
// field of another local symbol only stands in when none names the first.
std::string Utf8MarcRecordClass::SeriesTracingPolicyLocal(int32_t& lReturnFieldPointer) {
  CursorKeeper keep(*this);
  std::string fallback;
  int32_t fallback_field = 0;
  bool have_fallback = false;
  for (bool found = FldFindFirst("645"); found; found = FldFindNext("645")) {
    std::string value = SfdText().substr(0, SfdText().empty() ? 0 : 1);
    SfdMoveFirst(true);
    while (SfdFindNext("5")) {
      const std::size_t at = LocalMatch(*this, local_5_list_, SfdText());
      if (at == 1) {
        lReturnFieldPointer = FldPointer();
        return value;
      }
      if (at != std::string_view::npos && !have_fallback) {
        have_fallback = true;
        fallback = value;
        fallback_field = FldPointer();
      }
    }
  }
  if (have_fallback) lReturnFieldPointer = fallback_field;
  return fallback;
}

std::string Utf8MarcRecordClass::SeriesTracingPolicyDpcc(int32_t& lReturnFieldPointer) {
  CursorKeeper keep(*this);
  if (!PassesSeriesGate(*this)) return {};
  std::string value;
  if (Walk(*this, "645", Take::kFirstCharacter,
           [](std::string_view s5) { return BeginsWith(s5, "DPCC"); }, value, lReturnFieldPointer))
    return value;
  if (Get008Value(12, 1) == "c") {
    lReturnFieldPointer = 0;
    return "n";
  }
  for (bool found = FldFindFirst("645"); found; found = FldFindNext("645")) {
    const std::string first = SfdText();
    if (!BeginsWith(first, "t")) continue;
    while (SfdFindNext("5")) {
      if (NamesOtherInstitution(*this, SfdText())) {
        lReturnFieldPointer = FldPointer();
        return first;
      }
    }
  }
  lReturnFieldPointer = 0;
  return {};
}

std::string Utf8MarcRecordClass::SeriesNumberingPatternDpcc(int32_t& lReturnFieldPointer) {
  CursorKeeper keep(*this);
  if (!PassesSeriesGate(*this)) return {};
  std::string value;
  if (Walk(*this, "642", Take::kFirstSubfieldA,
           [](std::string_view s5) { return BeginsWith(s5, "DPCC"); }, value, lReturnFieldPointer))
    return value;
  if (Walk(*this, "642", Take::kFirstSubfield,
           [this](std::string_view s5) {
             const std::string trimmed = internal::Trim(s5);
             return !BeginsWith(trimmed, "DLC") && NamesOtherInstitution(*this, trimmed);
           },
           value, lReturnFieldPointer))
    return value;
  lReturnFieldPointer = 0;
  return {};
}

std::string Utf8MarcRecordClass::SeriesAnalysisPolicyDpcc(int32_t& lReturnFieldPointer) {
  lReturnFieldPointer = 0;
  return {};
}
std::string Utf8MarcRecordClass::SeriesClassificationPolicyDpcc(int32_t& lReturnFieldPointer) {
  lReturnFieldPointer = 0;
  return {};
}

}  // namespace quillmend::marc
