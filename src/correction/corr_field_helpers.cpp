// Field helpers the passes share: whether a field to be added is already
// in the record, the indicator pattern of a heading, whether a record
// field's indicators fit the working old indicators, and the deletion of a
// field's linked 880 partner. Each leaves the current field as it found it.
#include "correction/marc_corr_class_utf8.h"

#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::CharAt;
using internal::OccurrenceNumber;
using internal::kDelimiter;
using internal::Trimmed;

namespace {

// The $6 text of the current field's first $6; false without one.
bool FirstSubfield6(marc::Utf8MarcRecordClass& record, std::string& text) {
  if (!record.SfdFindFirst("6")) return false;
  text = record.SfdText();
  return true;
}

}  // namespace

std::vector<int> MarcCorrClassUtf8::FieldsInOrderNow() {
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(record_->FldCount()));
  if (record_->FldMoveTop())
    while (record_->FldMoveNext(true)) out.push_back(record_->FldPointer());
  return out;
}

bool MarcCorrClassUtf8::IsFieldAlreadyPresent(std::string_view tag, std::string_view indicators,
                                             std::string_view text) {
  const int remembered = record_->FldPointer();
  const bool subject = !tag.empty() && tag[0] == '6';
  const auto key = [&](std::string_view field_tag, std::string_view field_indicators, std::string_view field_text) {
    std::string k(field_tag);
    k += ':';
    if (subject) k += CharAt(field_indicators, 1);
    k += Trimmed(record_->NormString(record_->RemoveDelimiters(field_text, ""), true, "V"));
    return k;
  };
  const std::string wanted = key(tag, indicators, text);
  bool found = false;
  for (const int index : FieldsInOrderNow()) {
    record_->FldPointer(index);
    std::string field_tag, field_indicators, field_text;
    record_->FldLoadInfo(field_tag, field_indicators, field_text);
    if (field_tag.empty() || tag.empty() || field_tag[0] != tag[0]) continue;
    if (key(field_tag, field_indicators, field_text) == wanted) {
      found = true;
      break;
    }
  }
  record_->FldPointer(remembered);
  return found;
}

void MarcCorrClassUtf8::PrepareIndicatorPattern(std::string_view record_type, std::string_view tag,
                                                std::string& pattern, std::string_view indicators,
                                                std::string& text) const {
  // A missing indicator counts as a blank, and so as "any".
  pattern = std::string(indicators);
  if (pattern.size() < 2) pattern.resize(2, ' ');
  if (pattern[0] == ' ') pattern[0] = 'X';
  if (pattern[1] == ' ') pattern[1] = 'X';
  if (record_type != "A") return;
  const int position = NonfilingIndicatorPosition(record_type, tag);
  if (position == 0) return;
  const char count = pattern[static_cast<std::size_t>(position - 1)];
  if (count < '1' || count > '9') {
    record_->RemoveNonfilingZone(text);
  } else if (internal::ContainsMark(text, 'a')) {
    std::string definition_indicators(indicators);
    text = record_->RemoveNonfilingCharacters(record_type, tag, definition_indicators, text, true);
  }
  pattern[static_cast<std::size_t>(position - 1)] = '0';
}

bool MarcCorrClassUtf8::IsOfOldSubjectSystem(std::string_view tag, std::string_view indicators,
                                             std::string_view text) const {
  const char wanted = CharAt(prep_.old_subject_indicator, 0, 'X');
  if (wanted == 'X') return true;
  const char second = CharAt(indicators, 1);
  const auto first_source_is = [&](std::string_view code) {
    const internal::SourceSubfield source = internal::FirstSourceSubfield(text);
    return source.at != std::string_view::npos && source.code == code;
  };
  if (!prep_.named_source.empty()) return second == '7' && first_source_is(prep_.named_source);
  if (second == wanted) return true;
  // A genre/form term of the system may stand under 7 with the system's
  // own code in $2.
  const bool genre = tag == "655" || (tag == "650" && treat_form_genre_as_topical_);
  return genre && second == '7' && !prep_.old_genre_source.empty() && first_source_is(prep_.old_genre_source);
}

bool MarcCorrClassUtf8::DoIndicatorsMatch(std::string_view tag, std::string_view indicators,
                                          std::string_view text) {
  std::string& w = work_old_indicators_;
  const char w1 = CharAt(w, 0, 'X');
  char w2 = CharAt(w, 1, 'X');
  if (tag.starts_with("6")) {
    // The thesaurus of a subject field is compared in every mode and pass,
    // whatever the working indicators inherited from the pass before.
    if (!IsOfOldSubjectSystem(tag, indicators, text)) return false;
    if (tag == "655" && CharAt(indicators, 1) == '7') return true;
    w2 = 'X';
  }
  const std::string_view last_two = internal::LastTwo(work_old_tag_);
  if (w1 != 'X' && w1 != CharAt(indicators, 0)) {
    // Corporate and meeting names: the first indicator is not compared;
    // personal names: surname and multiple surname count as one.
    const bool one_of_12 = (w1 == '1' || w1 == '2') && (CharAt(indicators, 0) == '1' || CharAt(indicators, 0) == '2');
    if (!(last_two == "10" || last_two == "11" || (last_two == "00" && one_of_12))) return false;
  }
  if (w2 != 'X' && w2 != CharAt(indicators, 1)) {
    if (tag != "810" && tag != "811") return false;
    // Series added entries: no second indicator compared for the rest of
    // the pass.
    w = std::string(1, w1) + "X";
  }
  return true;
}

void MarcCorrClassUtf8::DeleteWithPartner() {
  if (record_->SfdFindFirst("6") && !Delete880Partner()) linked_880_needs_review_ = true;
  record_->FldDelete();
}

bool MarcCorrClassUtf8::Delete880Partner() {
  const int field = record_->FldPointer();
  const int subfield = record_->SfdPointer();
  bool deleted = false;
  std::string six;
  if (FirstSubfield6(*record_, six) && six.starts_with("880-")) {
    const int n = OccurrenceNumber(six);
    const std::string link = record_->FldTag() + "-";
    for (const int index : FieldsInOrderNow()) {
      record_->FldPointer(index);
      std::string partner;
      if (record_->FldTag() == "880" && FirstSubfield6(*record_, partner) && partner.starts_with(link) &&
          OccurrenceNumber(partner) == n) {
        record_->FldDelete();
        deleted = true;
        break;
      }
    }
    if (deleted) {
      // The links above the deleted one close up, so that they stay without
      // gaps; the field the caller deletes keeps its own number.
      for (const int index : FieldsInOrderNow()) {
        record_->FldPointer(index);
        std::string other;
        if (!FirstSubfield6(*record_, other)) continue;
        const int m = OccurrenceNumber(other);
        if (m <= n) continue;
        std::string number = std::to_string(m - 1);
        if (number.size() < 2) number.insert(0, "0");
        const std::size_t slash = other.find('/');
        record_->SfdText(other.substr(0, 4) + number + (slash == std::string::npos ? "" : other.substr(slash)));
      }
    }
  }
  record_->FldPointer(field);
  record_->SfdPointer(subfield);
  return deleted;
}

}  // namespace quillmend::correction
