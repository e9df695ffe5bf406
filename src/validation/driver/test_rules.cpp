// Test rules: the site's own checks. Each rule test runs on the leader, on
// every field its primary names, or once for a negated primary whose tag
// the record lacks; a failing line reports its message. The same evaluator
// reads force rules as tests when no change may be made.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "marc/utf8_marc_record.h"

namespace quillmend::validation {
namespace {

bool HasFormat(std::string_view formats, std::string_view format) {
  return !format.empty() && formats.find(format) != std::string_view::npos;
}

}  // namespace

void OrvikClassUtf8::RunTestRules() { EvaluateTestRules(TestRulesFor(marc_record_format_), false); }

bool OrvikClassUtf8::RefinementsHold(RuleLine& line, std::int16_t severity) {
  for (std::size_t i = 0; i < line.Refinements.size(); ++i) {
    std::int16_t s1 = severity;
    std::int16_t s2 = severity;
    const std::int16_t result = EvaluateMatchSpec(line.Refinements[i], line.Rule, s1, s2);
    if (line.Rif == -1) {
      if (result != kMatchHolds) return false;
      continue;
    }
    if (result == kMatchHolds) return true;
    if (result == kMatchNoResult || i + 1 == line.Refinements.size()) return false;
  }
  return true;
}

void OrvikClassUtf8::EvaluateTestRules(RuleSet& set, bool force_as_tests) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string format = marc_record_format_;
  if (fields_involved_.capacity() < 10) fields_involved_.reserve(10);

  if (set.PrimaryTagList.find("000") != std::string::npos) {
    const FieldInvolved leader{"000", 0, "", 0, record.Leader()};
    for (RuleGroup& group : set.a) {
      if (group.Tag != "000" || !HasFormat(group.Formats, format)) continue;
      for (RuleTest& test : group.Tests) {
        if (HasFormat(test.Formats, format)) EvaluateTestRuleTest(test, leader, "000", RulePass::kLeader, force_as_tests);
      }
    }
  }

  // Standard numbers found in other records of the ILS; only with
  // connection data, so a host that gives none pays nothing.
  if (format.size() == 1 && std::string_view("BDFMPSU").find(format) != std::string_view::npos &&
      (!dsn_.empty() || environment_handle_ != nullptr) && !standard_numbers_to_test_for_duplication_.empty()) {
    if (!ils_reader_primed_) PrimeIlsReader();
    if (ils_reader_primed_) {
      for (const int index : FieldsInOrderNow()) {
        record.FldPointer(index);
        const std::string tag = record.FldTag();
        const std::size_t at = standard_numbers_to_test_for_duplication_.find(tag);
        if (at != std::string::npos) {
          ValidateMarcVariableFieldBibDuplicateDetection(static_cast<int>(at) + 1, record.FldInd(), record.FldText());
        }
      }
    }
  }

  for (const int index : FieldsInOrderNow()) {
    record.FldPointer(index);
    if (record.FldDeleted()) continue;
    const std::string tag = record.FldTag();
    if (set.PrimaryTagList.find(tag) == std::string::npos) continue;
    for (RuleGroup& group : set.a) {
      if (group.Tag != tag || !HasFormat(group.Formats, format)) continue;
      FieldInvolved field;
      record.FldLoadInfo(field.Tag, field.Ind, field.Text);
      field.FldPointer = index;
      for (RuleTest& test : group.Tests) {
        if (!HasFormat(test.Formats, format)) continue;
        EvaluateTestRuleTest(test, field, tag, RulePass::kField, force_as_tests);
        record.FldPointer(index);
      }
    }
  }

  // A field that is not in the record stands for nothing: no item finds it.
  const FieldInvolved nothing{"", -1, "", 0, ""};
  for (const NegatedPrimary& np : set.aNot) {
    if (record_tags_.find("*" + np.Tag) != std::string::npos) continue;
    RuleTest& test = set.a[static_cast<std::size_t>(np.Group - 1)].Tests[static_cast<std::size_t>(np.Test - 1)];
    if (HasFormat(test.Formats, format)) EvaluateTestRuleTest(test, nothing, np.Tag, RulePass::kAbsentTag, force_as_tests);
  }
}

void OrvikClassUtf8::EvaluateTestRuleTest(RuleTest& test, const FieldInvolved& saved, std::string_view report_tag,
                                          RulePass pass, bool force_as_tests) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string format = marc_record_format_;
  ResetFieldsInvolved(saved);
  std::int16_t rule = 0;
  std::int16_t s1 = -1;
  std::int16_t s2 = -1;
  if (EvaluateMatchSpec(test.Primary, rule, s1, s2) != kMatchHolds) return;
  for (RuleLine& line : test.Individuals) {
    if (pass == RulePass::kField) special_test_errors_reported_ = false;
    if (!HasFormat(line.Formats, format)) continue;
    if (RefinementsHold(line, 0)) {
      if (!ActionsHold(line, true) && !(line.Message.empty() && force_as_tests)) {
        if (pass == RulePass::kField && special_test_errors_reported_) {
          special_test_errors_reported_ = false;
        } else {
          ReportOneError(line.Rule, line.ECode1, line.ECode2, report_tag, 0, 0, ExpandExtraErrorInfo(line.Message),
                         line.OperatorCorrection);
        }
      }
    }
    ResetFieldsInvolved(saved);
    if (pass == RulePass::kField) record.FldPointer(saved.FldPointer);
  }
}

bool OrvikClassUtf8::ActionsHold(RuleLine& line, bool negated_no_result_holds) {
  for (std::size_t i = 0; i < line.Actions.size(); ++i) {
    MatchSpec& item = line.Actions[i];
    // A special test reports its own messages with the line's severities.
    std::int16_t e1 = item.Type > 0 ? line.ECode1 : 0;
    std::int16_t e2 = item.Type > 0 ? line.ECode2 : 0;
    std::int16_t result = EvaluateMatchSpec(item, line.Rule, e1, e2);
    if (negated_no_result_holds && result == kMatchNoResult && item.Negated == -1) result = kMatchHolds;
    if (result == kMatchHolds) {
      if (line.Aif == 0) return true;
      continue;
    }
    if (line.Aif == -1 || i + 1 == line.Actions.size()) return false;
  }
  return true;
}

std::string OrvikClassUtf8::ExpandExtraErrorInfo(std::string_view message) {
  if (ExtraErrorInfoCount() <= 0) return std::string(message);
  std::string text(message);
  // Each place is looked for after the text put in before it, so a text
  // that itself holds "%%" is never filled in turn.
  std::size_t from = 0;
  for (const std::string& extra : extra_error_info_) {
    const std::size_t at = text.find("%%", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, extra);
    from = at + extra.size();
  }
  ClearExtraErrorInfo();
  return text;
}

}  // namespace quillmend::validation
