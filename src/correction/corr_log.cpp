// The change log: one entry per field a pass rewrote, deleted or added,
// for the last ChangeThisRecord only. The error texts (the property name
// "LogMesageNumber" among them) are the ones callers have always matched.
#include "correction/marc_corr_class_utf8.h"

#include "correction/corr_internal.h"

namespace quillmend::correction {

namespace {

// Left-aligned in exactly `width` characters: blanks added or the end cut.
std::string FixedWidth(std::string_view value, std::size_t width) {
  // Cutting comes first, then padding: width 3 turns "24" into "24 " and "2450" into "245".
  std::string out(value.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace

// Tags and indicators are stored at fixed widths, 3 and 2, so an empty one is logged as blanks;
// field texts are kept whole.
void MarcCorrClassUtf8::AddLogMessage(std::string_view old_tag, std::string_view old_indicators,
                                      std::string_view old_field, std::string_view new_tag,
                                      std::string_view new_indicators, std::string_view new_field) {
  log_.push_back({FixedWidth(old_tag, 3), FixedWidth(old_indicators, 2), std::string(old_field),
                  FixedWidth(new_tag, 3), FixedWidth(new_indicators, 2), std::string(new_field)});
}

// The selection goes with the entries; a number left over would point past the end of the next,
// shorter log.
void MarcCorrClassUtf8::EmptyLog() {
  log_.clear();
  log_number_ = 0;
}

// Selects the entry the LogMessage getters read, counted from 1. Zero is accepted even for an
// empty log and means no selection. A refused value leaves the earlier selection in place.
void MarcCorrClassUtf8::LogMessageNumber(int vNewValue) {
  if (vNewValue >= 0 && vNewValue <= LogMessageCount()) {
    log_number_ = vNewValue;
    return;
  }
  std::string text = "Invalid value (" + std::to_string(vNewValue) + ") for LogMesageNumber property; ";
  if (log_.empty()) {
    text += "there are no messages";
  } else if (log_.size() == 1) {
    text += "there is only one message";
  } else {
    text += "acceptable values between 1 and " + std::to_string(log_.size());
  }
  internal::RaiseInvalid(std::move(text));
}

// Both refusals name the property asked for. The upper bound is not tested, since the setter
// admits nothing above the count and EmptyLog resets the number.
const LogMessageEntry& MarcCorrClassUtf8::SelectedLogEntry(std::string_view property) const {
  const std::string head = "Invalid request for " + std::string(property);
  if (log_.empty()) internal::RaiseInvalid(head + "; there are no messages to display");
  if (log_number_ <= 0) internal::RaiseInvalid(head + "; LogMessageNumber not set");
  return log_[static_cast<std::size_t>(log_number_ - 1)];
}

// The getters return copies, because the reference behind them may not survive the next entry
// added to the log.
std::string MarcCorrClassUtf8::LogMessageOldTag() const { return SelectedLogEntry("LogMessageOldTag").OldTag; }
std::string MarcCorrClassUtf8::LogMessageOldIndicators() const {
  return SelectedLogEntry("LogMessageOldIndicators").OldIndicators;
}
std::string MarcCorrClassUtf8::LogMessageOldField() const { return SelectedLogEntry("LogMessageOldField").OldField; }
std::string MarcCorrClassUtf8::LogMessageNewTag() const { return SelectedLogEntry("LogMessageNewTag").NewTag; }
std::string MarcCorrClassUtf8::LogMessageNewIndicators() const {
  return SelectedLogEntry("LogMessageNewIndicators").NewIndicators;
}
std::string MarcCorrClassUtf8::LogMessageNewField() const { return SelectedLogEntry("LogMessageNewField").NewField; }

}  // namespace quillmend::correction
