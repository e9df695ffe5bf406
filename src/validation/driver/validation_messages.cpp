// The error and change lists every check reports through, their cursors,
// and the import of the texts a special routine leaves.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/component_error.h"
#include "common/misc_non_utf8.h"

namespace quillmend::validation {
namespace {

// A list holds at most this many messages; one more is an overflow.
constexpr std::size_t kMaxMessages = 32760;
// This is the largest value a std::int16_t holds, so a count that has reached it must be refused
// before it is raised once more.
constexpr std::int16_t kMaxOccurrences = 32767;

[[noreturn]] void Overflow() { throw ComponentError(kOverflow, kOrvikSource, "Overflow"); }

// A tag as the lists keep it: three characters, blank-padded or cut.
std::string StoredTag(std::string_view tag) {
  // Cut first, then padded: "2450" is kept as "245" and "24" as "24" with one blank. An empty tag
  // becomes three blanks.
  std::string t(tag.substr(0, 3));
  t.resize(3, ' ');
  return t;
}

// The message names the highest valid index, count - 1, so for an empty list it reads "max of -1".
[[noreturn]] void RefuseIndex(std::int16_t i, std::string_view property, std::size_t count) {
  throw ComponentError(kInvalidPropertyValue, kOrvikSource,
                       "Invalid value (" + std::to_string(i) + ") for " + std::string(property) +
                           " property (max of " + std::to_string(static_cast<int>(count) - 1) + ")");
}

}  // namespace

// Equal reports are merged into one entry with a count, and only a report that differs in some
// compared field adds an entry. Both the tag and the text are copied, so callers may pass views of
// temporary strings.
void OrvikClassUtf8::ReportOneError(std::int16_t rule_number, std::int16_t severity1, std::int16_t severity2,
                                    std::string_view tag, std::int16_t offset, std::int16_t length,
                                    std::string_view text, std::string_view operator_correction) {
  // A report is dropped only when both severities lie below their minimum; one that reaches its
  // own level is enough to keep it.
  if (severity1 < minimum_severity_level1_ && severity2 < minimum_severity_level2_) return;
  // The default text is put in before the search, so two reports without text for rule 12 both
  // become "No message for test #12" and can merge.
  const std::string message =
      text.empty() ? "No message for test #" + std::to_string(rule_number) : std::string(text);
  for (ValidationMessage& m : error_messages_) {
    // The stored tag has three characters, so a tag handed in shorter or
    // longer never merges.
    if (m.RuleNumber == rule_number && m.Tag == tag && m.Offset == offset && m.Length == length &&
        m.SeverityCode1 == severity1 && m.SeverityCode2 == severity2 &&
        m.OperatorCorrection == operator_correction && m.Text == message) {
      if (m.Occurrences == kMaxOccurrences) Overflow();
      ++m.Occurrences;
      return;
    }
  }
  // The limit is tested only after the search, so a full list still counts repeats of the messages
  // it holds. It also keeps each index within std::int16_t, the type the cursors are set from.
  if (error_messages_.size() >= kMaxMessages) Overflow();
  error_messages_.push_back(ValidationMessage{rule_number, StoredTag(tag), offset, length, 1, severity1, severity2,
                                              message, std::string(operator_correction)});
}

// Unlike errors, equal changes are not merged: each call adds an entry, and its Occurrences stays
// 0.
void OrvikClassUtf8::ReportOneChange(std::int16_t rule_number, std::int16_t severity1, std::int16_t severity2,
                                     std::string_view tag, std::int16_t offset, std::int16_t length,
                                     std::string_view text) {
  if (severity1 < minimum_severity_level1_ && severity2 < minimum_severity_level2_) return;
  if (change_messages_.size() >= kMaxMessages) Overflow();
  std::string message = text.empty() ? "No message for change #" + std::to_string(rule_number) : std::string(text);
  change_messages_.push_back(
      ValidationMessage{rule_number, StoredTag(tag), offset, length, 0, severity1, severity2, std::move(message), {}});
}

// The table entry supplies the severities, the caller the text. The number is negated, so built-in
// error 44 is listed as rule -44.
void OrvikClassUtf8::ReportBuiltInError(int n, std::string_view tag, std::int16_t offset, std::int16_t length,
                                        std::string_view text, bool with_correction) {
  const InternalMessageEntry& e = InternalError(n);
  ReportOneError(static_cast<std::int16_t>(-n), e.Severity1, e.Severity2, tag, offset, length, text,
                 with_correction ? std::string_view(e.OperatorCorrection) : std::string_view());
}

void OrvikClassUtf8::ReportBuiltInChange(int n, std::string_view tag, std::int16_t offset, std::int16_t length,
                                         std::string_view text) {
  const InternalMessageEntry& e = InternalChange(n);
  ReportOneChange(static_cast<std::int16_t>(-n), e.Severity1, e.Severity2, tag, offset, length, text);
}

// Selects entry i, counted from 0. The index is checked first, so a refused one leaves the cursor
// and the selected message as they were.
void OrvikClassUtf8::ErrorMessage(std::int16_t i) {
  if (i < 0 || static_cast<std::size_t>(i) >= error_messages_.size()) {
    RefuseIndex(i, "ErrorMessage", error_messages_.size());
  }
  error_cursor_ = i;
  error_selected_ = error_messages_[static_cast<std::size_t>(i)];
  // The count is added to the selected copy only. In the stored entry it would change Text, and
  // the next equal report would no longer match in ReportOneError.
  if (error_selected_.Occurrences >= 2) {
    error_selected_.Text += " [occurs " + std::to_string(error_selected_.Occurrences) + " times]";
  }
}

void OrvikClassUtf8::ChangeMessage(std::int16_t i) {
  if (i < 0 || static_cast<std::size_t>(i) >= change_messages_.size()) {
    RefuseIndex(i, "ChangeMessage", change_messages_.size());
  }
  change_cursor_ = i;
  change_selected_ = change_messages_[static_cast<std::size_t>(i)];
}

// Each line of the text becomes one error, and all of them share the tag, offset and length in
// dll_error_. A severity of zero or less is replaced by the one the routine left there.
void OrvikClassUtf8::ImportSpecialTestErrors(std::int16_t rule_number, std::int16_t severity1,
                                             std::int16_t severity2) {
  if (severity1 <= 0) severity1 = dll_error_.SeverityCode1;
  if (severity2 <= 0) severity2 = dll_error_.SeverityCode2;
  std::string rest = dll_error_.Text;
  while (!rest.empty()) {
    std::string line;
    common::SplitAtSeparator(rest, line, "\n");
    if (line.empty()) continue;
    // A tab parts the message from the operator correction: "Bad code\tUse eng" gives "Bad code"
    // and "Use eng". Without a tab, find yields npos and substr takes the whole line as the
    // message.
    const std::size_t tab = line.find('\t');
    const std::string_view message = std::string_view(line).substr(0, tab);
    const std::string_view correction =
        tab == std::string::npos ? std::string_view() : std::string_view(line).substr(tab + 1);
    ReportOneError(rule_number, severity1, severity2, dll_error_.Tag, dll_error_.Offset, dll_error_.Length, message,
                   correction);
  }
}

void OrvikClassUtf8::ImportSpecialTestChanges() {
  std::string rest = dll_change_.Text;
  // Every line counts, an empty one in the middle too; a line feed at the
  // very end adds nothing.
  while (rest.find('\n') != std::string::npos) {
    std::string line;
    common::SplitAtSeparator(rest, line, "\n");
    ReportOneChange(change_rule_number_, change_severity1_, change_severity2_, dll_change_.Tag, dll_change_.Offset,
                    dll_change_.Length, line);
    // Ends here when the text closed with a line feed: "a\n" reports one change, while "a\n\nb"
    // reports three, the middle one with the default text.
    if (rest.empty()) return;
  }
  // Reports the last line, which has no line feed after it. A wholly empty text also arrives here
  // and gives one change with the default text.
  ReportOneChange(change_rule_number_, change_severity1_, change_severity2_, dll_change_.Tag, dll_change_.Offset,
                  dll_change_.Length, rest);
}

}  // namespace quillmend::validation
