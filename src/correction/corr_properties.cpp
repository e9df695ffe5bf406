// The further properties of a correction definition: the switches, the
// subject system codes of the old and new heading, the captions, the
// further headings, the volume-caption pairs, the place-name forms, and the
// comparison form of a heading text (StandardFieldNormalization).
#include "correction/marc_corr_class_utf8.h"

#include "common/ascii.h"
#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::kDelimiter;
using internal::RaiseInvalid;
using internal::Trimmed;

namespace {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;
constexpr int kVersionRevision = 0;

// The subject system codes that keep an empty source.
constexpr std::string_view kPlainSubjectCodes = "abcdknrsv*";

// A caller's place-name form: a leading delimiter and code dropped and the
// rest trimmed; any other text as it stands.
std::string WithoutLeadingCode(std::string_view form) {
  if (!form.empty() && form[0] == kDelimiter) return Trimmed(form.substr(std::min<std::size_t>(2, form.size())));
  return std::string(form);
}

}  // namespace

std::string ControlNumberFault(std::string_view number, bool utf8) {
  for (std::size_t i = 0; i < number.size(); ++i) {
    const auto b = static_cast<unsigned char>(number[i]);
    const unsigned char next = i + 1 < number.size() ? static_cast<unsigned char>(number[i + 1]) : 0;
    std::string what;
    if (b == static_cast<unsigned char>(kDelimiter)) {
      what = "a subfield delimiter";
    } else if (b == '$' || b == '|') {
      what = "\"" + std::string(1, number[i]) + "\", which stands for a subfield delimiter,";
    } else if (b == 0x1E) {
      what = "a field terminator";
    } else if (b == 0x1D) {
      what = "a record terminator";
    } else if (b < 0x20 || b == 0x7F || (!utf8 && b >= 0x80 && b <= 0x9F)) {
      what = "the control octet 0x" + common::HexPair(b);
    } else if (utf8 && b == 0xC2 && next >= 0x80 && next <= 0x9F) {
      what = "the control character U+00" + common::HexPair(next);
    } else {
      continue;
    }
    return "holds " + what + " at octet " + std::to_string(i + 1) + ": a control number is the text of one subfield";
  }
  return {};
}

void MarcCorrClassUtf8::ActionType(int vNewValue) {
  if (vNewValue < 0 || vNewValue > 3) RaiseInvalid("Invalid value for ActionType property");
  action_type_ = vNewValue;
  // The preparation reads the action: a change of it is prepared afresh.
  definition_changed_ = true;
}

void MarcCorrClassUtf8::ChangeOnlyWholeGeographicSubdivision(bool vNewValue) {
  change_only_whole_geographic_ = vNewValue;
  definition_changed_ = true;
}

void MarcCorrClassUtf8::ChangeOnlyIfNotWholeGeographicSubdivision(bool vNewValue) {
  change_only_if_not_whole_geographic_ = vNewValue;
}

void MarcCorrClassUtf8::GeographicSubdivisionCanFollow(bool vNewValue) {
  geographic_can_follow_ = vNewValue;
  definition_changed_ = true;
}

void MarcCorrClassUtf8::OverlookSubfieldVXDifferences(bool vNewValue) {
  overlook_vx_ = vNewValue;
  // The v/x variants are made by the preparation.
  definition_changed_ = true;
}

void MarcCorrClassUtf8::PreserveVXCodingDuringChange(bool vNewValue) {
  preserve_vx_ = vNewValue;
  definition_changed_ = true;
}

void MarcCorrClassUtf8::NonSubjectsOnly(bool vNewValue) {
  non_subjects_only_ = vNewValue;
  definition_changed_ = true;
}

void MarcCorrClassUtf8::ChangeOnly651s(bool vNewValue) { change_only_651s_ = vNewValue; }

void MarcCorrClassUtf8::TreatFormGenreAsTopical(bool vNewValue) {
  treat_form_genre_as_topical_ = vNewValue;
  definition_changed_ = true;
}

void MarcCorrClassUtf8::MoveTerminalNOrPToV(bool vNewValue) {
  move_terminal_n_or_p_to_v_ = vNewValue;
  definition_changed_ = true;
}

bool MarcCorrClassUtf8::CreateAddedEntryForDroppedMainEntry() const {
  return definition_changed_ ? create_added_entry_ : prep_.create_added_entry;
}

void MarcCorrClassUtf8::CreateAddedEntryForDroppedMainEntry(bool vNewValue) {
  create_added_entry_ = vNewValue;
  definition_changed_ = true;
}

void MarcCorrClassUtf8::HeadingControlNumber(std::string_view vNewValue) {
  // A delimiter in it would add subfields of its own to every field the
  // request changes.
  if (const std::string fault = ControlNumberFault(vNewValue, unicode_walk_); !fault.empty())
    RaiseInvalid("Invalid value for HeadingControlNumber property: it " + fault);
  heading_control_number_ = std::string(vNewValue);
}

void MarcCorrClassUtf8::OldCaption(std::string_view vNewValue) {
  old_caption_ = std::string(vNewValue);
  definition_changed_ = true;
}

void MarcCorrClassUtf8::NewCaption(std::string_view vNewValue) {
  new_caption_ = std::string(vNewValue);
  definition_changed_ = true;
}

void MarcCorrClassUtf8::ValidationConfigurationFilePath(std::string_view vNewValue) {
  validation_configuration_path_ = std::string(vNewValue);
  initial_articles_.clear();
}

void MarcCorrClassUtf8::FldOrderFolder(std::string_view vNewValue) {
  fld_order_folder_ = std::string(vNewValue);
  if (vNewValue.empty()) return;
  // The record object reads order files only while it holds no record, and
  // the engine's holds the last one corrected: emptied first, so that a
  // folder set between requests takes effect.
  record_->MarcRecordIn("");
  record_->FldOrderFolder(vNewValue);
}

std::string MarcCorrClassUtf8::Version() const {
  return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
         std::to_string(kVersionRevision);
}

namespace {

// The steps the old and new subject system code lets share: the code and
// its source, or 380 "(bad length)" naming `property` with nothing stored
// but the code.
void SetSubjectSystemCode(std::string_view value, std::string_view property, std::string& code,
                          std::string& source) {
  code = std::string(value.substr(0, 1));
  const char c = value.empty() ? '\0' : value[0];
  if (c == 'z') {
    const std::string_view after = value.size() > 1 && value[1] == '/' ? value.substr(2) : value.substr(1);
    std::string built = Trimmed(std::string(1, kDelimiter) + "2" + std::string(after));
    if (built.size() < 3)
      RaiseInvalid("Invalid value (" + std::string(value) + ") for " + std::string(property) +
                   " property (bad length)");
    source = std::move(built);
  } else if (c != '\0' && kPlainSubjectCodes.find(c) != std::string_view::npos) {
    source.clear();
  } else {
    code = "a";
    source = "a";
  }
}

}  // namespace

void MarcCorrClassUtf8::OldAuthoritySubjectSystemCode(std::string_view vNewValue) {
  SetSubjectSystemCode(vNewValue, "AuthoritySubjectSystemCode", subject_code_, old_subject_source_);
  definition_changed_ = true;
}

void MarcCorrClassUtf8::NewAuthoritySubjectSystemCode(std::string_view vNewValue) {
  if (vNewValue.empty()) {
    new_subject_code_.clear();
    new_subject_source_.clear();
  } else {
    SetSubjectSystemCode(vNewValue, "NewAuthoritySubjectSystemCode", new_subject_code_, new_subject_source_);
  }
  definition_changed_ = true;
}

void MarcCorrClassUtf8::AddMultipleExtension(std::string_view sTag, std::string_view sIndicators,
                                             std::string_view sField) {
  if (sTag.empty()) RaiseInvalid("Invalid value for Tag in AddMultipleExtension: must have 3 characters");
  if (sTag.size() != 3)
    RaiseInvalid("Invalid value for Tag in AddMultipleExtension (" + std::string(sTag) + "): must have 3 characters");
  for (const char c : sTag) {
    int value = -99;
    if (!record_->CharIsNumeric(std::string_view(&c, 1), value))
      RaiseInvalid("Invalid value for Tag in AddMultipleExtension (" + std::string(sTag) + "); must be numeric");
  }
  if (sIndicators.size() != 2)
    RaiseInvalid("Invalid value for Indicators in AddMultipleExtension: must have 2 characters");
  if (sField.size() < 3) RaiseInvalid("Invalid value for Field in AddMultipleExtension: must have at least 3 characters");
  if (sField[0] != kDelimiter) RaiseInvalid("Invalid value for Field in AddMultipleExtension: must begin with delimiter");

  MultipleExtensionEntry entry;
  entry.Tag = std::string(sTag);
  entry.Indicators = std::string(sIndicators);
  const std::size_t pattern = sField.find(internal::Mark('*'));
  entry.Field = std::string(sField.substr(0, pattern));
  if (pattern != std::string_view::npos) ParseSubfieldPattern(sField.substr(pattern), entry.Pattern);
  const std::size_t last = sField.rfind(kDelimiter);
  entry.LastCode = std::string(sField.substr(last + 1, 1));
  // A prepared definition takes it at once, in the record's form.
  if (!definition_changed_) prep_.multiple_extensions.push_back(HeldForm(entry));
  multiple_extensions_.push_back(std::move(entry));
}

void MarcCorrClassUtf8::AddVolumeCaptionEquivalent(std::string_view sEquivalent) {
  const std::size_t p = sEquivalent.find('=');
  const std::string head = "Invalid value (" + std::string(sEquivalent) + ") for volume caption equivalent ";
  if (p == std::string_view::npos) RaiseInvalid(head + "(no equals sign)");
  VolumeCaptionPair pair{Trimmed(sEquivalent.substr(0, p)), Trimmed(sEquivalent.substr(p + 1))};
  if (pair.Left.empty()) RaiseInvalid(head + "(nothing to left of equals sign)");
  if (pair.Right.empty()) RaiseInvalid(head + "(nothing to right of equals sign)");
  for (const VolumeCaptionPair& held : volume_caption_pairs_)
    if (held.Left == pair.Left && held.Right == pair.Right) return;
  volume_caption_pairs_.push_back(std::move(pair));
}

void MarcCorrClassUtf8::IndirectForm(std::string_view vNewValue) {
  indirect_form_cache_[WithoutLeadingCode(direct_form_)] = WithoutLeadingCode(vNewValue);
}

void MarcCorrClassUtf8::DirectForm(std::string_view vNewValue) {
  // The key the pass looks the direct form up by: the two parts of the
  // indirect form it asked about, each in comparison form.
  const std::string indirect = WithoutLeadingCode(indirect_form_);
  std::string key;
  const std::size_t d = indirect.find(kDelimiter);
  if (d == std::string::npos) {
    key = Trimmed(record_->NormString(indirect, true, "V"));
  } else {
    key = Trimmed(record_->NormString(indirect.substr(0, d), true, "V")) + kDelimiter +
          Trimmed(record_->NormString(indirect.substr(d + 1), true, "V"));
  }
  direct_form_cache_[key] = WithoutLeadingCode(vNewValue);
}

std::string MarcCorrClassUtf8::StandardFieldNormalization(std::string_view sxIn, bool bAllSubfields) {
  star_subfield_number_ = 0;
  const auto form = [&](std::string_view s) { return Trimmed(record_->NormString(s, true, "V")); };
  const std::size_t first = sxIn.find(kDelimiter);
  if (first == std::string_view::npos) {
    if (sxIn == "*") star_subfield_number_ = 1;
    return form(sxIn);
  }

  // The subfields after the first delimiter, each as its code and text.
  struct Piece {
    char code;
    std::string_view text;
  };
  std::vector<Piece> pieces;
  for (std::string_view rest = sxIn.substr(first + 1);;) {
    const std::size_t next = rest.find(kDelimiter);
    const std::string_view piece = rest.substr(0, next);
    pieces.push_back({piece.empty() ? ' ' : piece[0], piece.empty() ? piece : piece.substr(1)});
    if (next == std::string_view::npos) break;
    rest = rest.substr(next + 1);
  }

  const std::string title_mark = internal::Mark('t');
  std::string r;
  const auto as_title = [&](const std::string& f) {
    if (internal::Contains(r, title_mark)) {
      r = Trimmed(r + " " + f);
    } else if (r.empty()) {
      r = f;
    } else {
      r += title_mark + f;
    }
  };
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto [c, s] = pieces[i];
    if (s == "*") {
      star_subfield_number_ = static_cast<int>(i + 1);
      r += internal::Mark(c) + "*";
    } else if (bAllSubfields || c == 'v' || c == 'x' || c == 'y' || c == 'z') {
      r += internal::Mark(c) + form(s);
    } else if (c == 't') {
      as_title(form(s));
    } else if (c == 'k') {
      // A $k starts the title part only when no $t comes after it.
      bool title_follows = false;
      for (std::size_t j = i + 1; j < pieces.size(); ++j) title_follows = title_follows || pieces[j].code == 't';
      if (title_follows) {
        r = Trimmed(r + " " + form(s));
      } else {
        as_title(form(s));
      }
    } else {
      r = Trimmed(r + " " + form(s));
    }
  }
  for (std::size_t at = r.find("  "); at != std::string::npos; at = r.find("  ", at)) r.erase(at, 1);
  return Trimmed(r);
}

}  // namespace quillmend::correction
