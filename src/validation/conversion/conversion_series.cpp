// Series conversion: the traced series fields 400, 410, 411 and 440 (with
// their 880 partners) become a 490 with first indicator 1 and a series added
// entry 800, 810, 811 or 830. 440 has been obsolete since 2008; catalogues
// still hold it, and the host may also turn a 490 and its duplicating 830
// back into a 440 (HandleSeriesMoves).
#include <string>
#include <vector>

#include "common/component_error.h"
#include "marc/utf8_marc_record.h"
#include "validation/orvik_class_utf8.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';
// Occurrence numbers are two digits: past 99 no new 880 pair is made, where
// the number would otherwise wrap onto a pair already in the record.
constexpr int kMaxOccurrence = 99;

struct PendingField {
  std::string tag;
  std::string indicators;
  std::string text;
};

// A $6 text's numeric occurrence number, capped so that no digit run can
// overflow.
int OccurrenceValue(std::string_view occurrence) {
  int value = 0;
  for (const char c : occurrence) {
    if (c < '0' || c > '9') break;
    value = std::min(value * 10 + (c - '0'), 100000);
  }
  return value;
}

// A field text split at its first $6: the text before it, the $6 text and
// the rest from the next delimiter on. False without a $6.
struct SixSplit {
  std::string before;
  std::string six;
  std::string rest;
};
bool SplitAtSix(std::string_view text, SixSplit& out) {
  const std::size_t at = text.find("\x1f" "6");
  if (at == std::string_view::npos) return false;
  const std::size_t end = text.find(kDelimiter, at + 2);
  out.before = std::string(text.substr(0, at));
  out.six = std::string(text.substr(at + 2, end == std::string_view::npos ? std::string_view::npos : end - at - 2));
  out.rest = end == std::string_view::npos ? std::string() : std::string(text.substr(end));
  return true;
}

std::string WithSix(const SixSplit& split, std::string_view six) {
  return split.before + kDelimiter + "6" + std::string(six) + split.rest;
}

// The 490 form of a series text: the subfields that a series statement does
// not code join the subfield before them, their delimiter and code a blank.
std::string MergedFor490(std::string_view text) {
  constexpr std::string_view kKept = "0123456789avx";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kDelimiter && i + 1 < text.size() && kKept.find(text[i + 1]) == std::string_view::npos) {
      out += ' ';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string SeriesEntryTag(std::string_view tag) {
  std::string out = "8" + std::string(tag.substr(1));
  return out == "840" ? "830" : out;
}

}  // namespace

std::string OrvikClassUtf8::RemoveSubfieldXFromSeries(std::string_view field) const {
  const std::size_t at = field.find("\x1f" "x");
  if (at == std::string_view::npos) return std::string(field);
  const std::size_t end = field.find(kDelimiter, at + 2);
  std::string_view before = field.substr(0, at);
  const std::string_view x_text =
      field.substr(at + 2, end == std::string_view::npos ? std::string_view::npos : end - at - 2);
  const std::string_view rest = end == std::string_view::npos ? std::string_view() : field.substr(end);
  constexpr std::string_view kMoved = ";, ";
  std::size_t keep = x_text.size();
  while (keep > 0 && kMoved.find(x_text[keep - 1]) != std::string_view::npos) --keep;
  const std::string_view moved = x_text.substr(keep);
  while (!before.empty() && kMoved.find(before.back()) != std::string_view::npos) before.remove_suffix(1);
  return std::string(before) + std::string(moved) + std::string(rest);
}

std::string OrvikClassUtf8::AddTerminalBibPunctuation(std::string_view sTag, std::string_view sField) {
  if (sTag.empty() || std::string_view("15678").find(sTag[0]) == std::string_view::npos) return std::string(sField);
  constexpr std::string_view kControl = "0123456789wu";
  constexpr std::string_view kEnding = "-.)]";
  std::size_t passed = std::string_view::npos;
  std::size_t at = sField.size();
  while (at > 0) {
    const std::size_t d = sField.rfind(kDelimiter, at - 1);
    if (d == std::string_view::npos) break;
    const bool control = d + 1 < sField.size() && kControl.find(sField[d + 1]) != std::string_view::npos;
    if (!control) {
      std::string out(sField);
      if (passed == std::string_view::npos) {
        if (out.empty() || kEnding.find(out.back()) == std::string_view::npos) out += '.';
      } else if (passed == 0 || kEnding.find(out[passed - 1]) == std::string_view::npos) {
        out.insert(passed, 1, '.');
      }
      return out;
    }
    passed = d;
    at = d;
  }
  return std::string(sField);
}

void OrvikClassUtf8::MyConvertSeries4XXTo8XX(bool& converted) {
  converted = false;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string format = record.MarcRecordFormat();
  if (format.size() != 1 || std::string_view("BDFMPSU").find(format[0]) == std::string_view::npos) return;

  // Unlinked 880s of a 4XX (occurrence 00) become 490 880s, each with an
  // unlinked 8XX 880 beside it; the highest occurrence number is noted.
  int highest = 0;
  std::string tag, indicators, text, linked_tag, occurrence, suffix;
  for (bool found = record.FldMoveTop() && record.FldFindNext("880"); found; found = record.FldFindNext("880")) {
    if (!record.SfdFindFirst("6")) continue;
    record.IdentifySubfield6Pieces(record.SfdText(), linked_tag, occurrence, suffix);
    highest = std::max(highest, OccurrenceValue(occurrence));
    if (linked_tag.empty() || linked_tag[0] != '4' || linked_tag == "490" || occurrence != "00") continue;
    const int position = record.FldPointer();
    record.FldLoadInfo(tag, indicators, text);
    const std::size_t six = text.find("\x1f" "6");
    if (six == std::string::npos) continue;
    std::string as_490 = text;
    as_490.replace(six + 2, 3, "490");
    std::string as_8xx = text;
    if (six + 2 < as_8xx.size()) as_8xx[six + 2] = '8';
    if (as_8xx.compare(six + 2, 3, "840") == 0) as_8xx.replace(six + 2, 3, "830");
    record.FldReset("880", "0 ", as_490);
    record.FldAdd("880", indicators, as_8xx, false);
    marc_record_modified_ = true;
    record.FldPointer(position);
  }

  // Each 4XX with a $a becomes a 490 in its place; its 8XX (and the 880
  // copy of the 8XX, when the 4XX has a partner) waits until all are done.
  std::vector<PendingField> pending;
  for (bool found = record.FldMoveTop() && record.FldFindNext("4"); found; found = record.FldFindNext("4")) {
    if (record.FldDeleted() || record.FldTag() == "490" || !record.SfdFindFirst("a")) continue;
    const int position = record.FldPointer();
    record.FldLoadInfo(tag, indicators, text);
    const std::string new_tag = SeriesEntryTag(tag);

    std::string series = text;
    SixSplit own;
    bool have_partner = false;
    std::string partner_indicators;
    SixSplit partner;
    std::string partner_suffix;
    if (SplitAtSix(text, own)) {
      std::string own_tag, own_occurrence, own_suffix;
      record.IdentifySubfield6Pieces(own.six, own_tag, own_occurrence, own_suffix);
      own.six = "880-" + own_occurrence + own_suffix;
      suffix = own_suffix;
      const int wanted = OccurrenceValue(own_occurrence);
      for (bool p = record.FldMoveTop() && record.FldFindNext("880"); p; p = record.FldFindNext("880")) {
        if (!record.SfdFindFirst("6")) continue;
        record.IdentifySubfield6Pieces(record.SfdText(), linked_tag, occurrence, partner_suffix);
        if (OccurrenceValue(occurrence) != wanted) continue;
        std::string partner_tag, partner_text;
        record.FldLoadInfo(partner_tag, partner_indicators, partner_text);
        record.FldDelete();
        if (SplitAtSix(partner_text, partner)) {
          partner.six = "490-" + occurrence + partner_suffix;
          have_partner = true;
        }
        break;
      }
      series = have_partner ? WithSix(own, own.six) : own.before + own.rest;
    }

    record.FldPointer(position);
    record.FldReset("490", "1 ", MergedFor490(series));
    marc_record_modified_ = true;
    if (have_partner) record.FldAdd("880", "1 ", MergedFor490(WithSix(partner, partner.six)), false);

    PendingField entry{new_tag, indicators, have_partner ? own.before + own.rest : series};
    PendingField copy;
    const bool paired = have_partner && highest < kMaxOccurrence;
    if (paired) {
      ++highest;
      const std::string nn = highest < 10 ? "0" + std::to_string(highest) : std::to_string(highest);
      entry.text = WithSix(own, "880-" + nn + suffix);
      copy = {"880", partner_indicators, WithSix(partner, new_tag + "-" + nn + partner_suffix)};
    }
    if (new_tag != "830") {
      entry.indicators = std::string(1, indicators.empty() ? ' ' : indicators[0]) + " ";
      copy.indicators = std::string(1, copy.indicators.empty() ? ' ' : copy.indicators[0]) + " ";
    } else {
      entry.text = record.RemoveNonfilingCharacters("B", "440", entry.indicators, entry.text, true);
      if (paired) copy.text = record.RemoveNonfilingCharacters("B", "440", copy.indicators, copy.text, true);
    }
    pending.push_back(std::move(entry));
    if (paired) pending.push_back(std::move(copy));

    record.FldPointer(position);
  }

  // The new fields go after the last 800 to 82X, where the record's order
  // allows that.
  for (PendingField& field : pending) {
    int noted = -1;
    for (bool found = record.FldMoveTop() && record.FldFindNext("8"); found; found = record.FldFindNext("8"))
      if (record.FldTag() < "830") noted = record.FldPointer();
    if (!RetainSubfieldXInNew8XX()) field.text = RemoveSubfieldXFromSeries(field.text);
    field.text = AddTerminalBibPunctuation("830", field.text);
    bool placed = false;
    if (noted >= 0) {
      record.FldPointer(noted);
      try {
        record.FldInsertAfter(field.tag, field.indicators, field.text);
        placed = true;
      } catch (const ComponentError&) {
        // Placed by the record's order below instead.
      }
    }
    if (!placed) record.FldAdd(field.tag, field.indicators, field.text, false);
    marc_record_modified_ = true;
  }
}

namespace {

// Tag, indicators and text of every undeleted 4XX and 8XX, each line ended.
std::string SeriesFieldList(marc::Utf8MarcRecordClass& record) {
  std::string list = "\n";
  for (bool more = record.FldMoveTop(); more; more = record.FldMoveNext(true)) {
    const std::string tag = record.FldTag();
    if (tag.empty() || (tag[0] != '4' && tag[0] != '8')) continue;
    list += tag + record.FldInd() + record.FldText() + "\n";
  }
  return list;
}

}  // namespace

bool OrvikClassUtf8::HandleSeriesMoves(std::string& sMarcRecordAsString, bool bUse4XX, bool bUse4908XX,
                                       bool& bInvolvesSubfield6) {
  bInvolvesSubfield6 = false;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (!record.IsMarc(sMarcRecordAsString)) return false;
  MarcRecordIn(sMarcRecordAsString);
  const std::string before = SeriesFieldList(record);
  if (before.size() <= 2) return false;
  marc_record_modified_ = false;
  if (bUse4XX) {
    const bool remove = RemoveDuplicateSeries();
    const bool test = TestVariableFields();
    const bool no_change = MakeNoChange();
    RemoveDuplicateSeries(true);
    TestVariableFields(true);
    MakeNoChange(false);
    MyValidateMarcRecordSeriesDuplication();
    RemoveDuplicateSeries(remove);
    TestVariableFields(test);
    MakeNoChange(no_change);
  } else if (bUse4908XX) {
    MyConvertSeries4XXTo8XX(bInvolvesSubfield6);
    if (!marc_record_modified_) return false;
  } else {
    return false;
  }
  if (SeriesFieldList(record) == before) {
    bInvolvesSubfield6 = false;
    return false;
  }
  sMarcRecordAsString = MarcRecordOut();
  return true;
}

}  // namespace quillmend::validation
