// Force rules: the site's automatic corrections. A force line's actions
// change the fields its rule involves (character positions, indicators,
// subfield texts, or what a special force does); the runner writes every
// marked entry back into the record, and a changed primary makes its rule
// test start over on the new content. Three passes: the leader, the fields,
// and the negated primaries whose tag the record lacks.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "marc/utf8_marc_record.h"

namespace quillmend::validation {
namespace {

bool HasFormat(std::string_view formats, std::string_view format) {
  return !format.empty() && formats.find(format) != std::string_view::npos;
}

// A rule test of the leader or absent-tag pass starts over at most this
// often: a special force that marked its entry changed on every call would
// otherwise repeat it without end.
constexpr int kMaxRestarts = 16;

}  // namespace

void OrvikClassUtf8::RunForceRules(bool make_no_change) {
  RuleSet& set = ForceRulesFor(marc_record_format_);
  if (make_no_change) {
    EvaluateTestRules(set, true);
  } else {
    ApplyForceRules(set);
  }
}

void OrvikClassUtf8::ApplyForceRules(RuleSet& set) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string format = marc_record_format_;
  if (fields_involved_.capacity() < 10) fields_involved_.reserve(10);
  bool field_pass_restarted = false;

  if (set.PrimaryTagList.find("000") != std::string::npos) {
    for (RuleGroup& group : set.a) {
      if (group.Tag != "000" || !HasFormat(group.Formats, format)) continue;
      for (RuleTest& test : group.Tests) {
        if (!HasFormat(test.Formats, format)) continue;
        // Each rule test starts from the leader as the tests before it left it.
        FieldInvolved leader{"000", 0, "", 0, record.Leader()};
        ProcessForceRuleTest(test, leader, "000", RulePass::kLeader, field_pass_restarted);
      }
    }
  }

  for (const int index : FieldsInOrderNow()) {
    int current = index;
    record.FldPointer(current);
    if (record.FldDeleted()) continue;
    const std::string tag = record.FldTag();
    if (set.PrimaryTagList.find(tag) == std::string::npos) continue;
    bool deleted = false;
    for (RuleGroup& group : set.a) {
      if (deleted) break;
      if (group.Tag != tag || !HasFormat(group.Formats, format)) continue;
      for (RuleTest& test : group.Tests) {
        if (!HasFormat(test.Formats, format)) continue;
        // Each rule test starts from the field as the tests before it left
        // it; a write-back may have given the field a new place.
        record.FldPointer(current);
        FieldInvolved field;
        record.FldLoadInfo(field.Tag, field.Ind, field.Text);
        field.FldPointer = current;
        if (!ProcessForceRuleTest(test, field, tag, RulePass::kField, field_pass_restarted)) {
          deleted = true;
          break;
        }
        current = fields_involved_.front().FldPointer;
        // A changed tag takes the field out of this tag's groups.
        record.FldPointer(current);
        if (record.FldDeleted() || record.FldTag() != tag) {
          deleted = true;
          break;
        }
      }
    }
  }

  for (const NegatedPrimary& np : set.aNot) {
    if (record_tags_.find("*" + np.Tag) != std::string::npos) continue;
    RuleTest& test = set.a[static_cast<std::size_t>(np.Group - 1)].Tests[static_cast<std::size_t>(np.Test - 1)];
    if (!HasFormat(test.Formats, format)) continue;
    // The record lacks the tag: the rule's primary entry stands for no field.
    const FieldInvolved nothing{"", -1, "", 0, ""};
    ProcessForceRuleTest(test, nothing, np.Tag, RulePass::kAbsentTag, field_pass_restarted);
  }
}

bool OrvikClassUtf8::ProcessForceRuleTest(RuleTest& test, const FieldInvolved& saved_in, std::string_view report_tag,
                                          RulePass pass, bool& field_pass_restarted) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string format = marc_record_format_;
  FieldInvolved saved = saved_in;
  // After a restart the line that made the change goes on after the action
  // that made it; every other line runs all its actions again.
  std::size_t resume_line = 0;
  std::size_t resume_action = 0;
  int restarts = 0;
  ResetFieldsInvolved(saved);
  // Every way a line ends: what its items matched is no later line's.
  const auto end_line = [&] {
    ResetFieldsInvolved(saved);
    if (pass == RulePass::kField) record.FldPointer(saved.FldPointer);
  };

  for (;;) {  // one round per start and restart
    std::int16_t zero = 0;
    std::int16_t unset1 = -1;
    std::int16_t unset2 = -1;
    if (EvaluateMatchSpec(test.Primary, zero, unset1, unset2) != kMatchHolds) return true;
    bool restart = false;
    for (std::size_t li = 0; li < test.Individuals.size() && !restart; ++li) {
      RuleLine& line = test.Individuals[li];
      if (!HasFormat(line.Formats, format)) {
        resume_action = 0;
        continue;
      }
      if (pass == RulePass::kLeader) {
        change_rule_number_ = line.Rule;
        change_severity1_ = line.FCode1;
        change_severity2_ = line.FCode2;
      }
      // A line skipped by its refinements leaves the resume position to a
      // later line.
      if (!RefinementsHold(line, -1)) {
        end_line();
        continue;
      }
      std::size_t start = 1;
      if (resume_action > 0 && resume_line == li) {
        start = resume_action + 1;
        resume_action = 0;
      }
      if (line.TF == "T") {
        // A test among the force rules: no result is a failure here.
        if (!ActionsHold(line, false)) {
          ReportOneError(line.Rule, line.ECode1, line.ECode2, report_tag, 0, 0, ExpandExtraErrorInfo(line.Message),
                         line.OperatorCorrection);
        }
      } else if (start <= line.Actions.size()) {
        if (pass == RulePass::kField) {
          for (FieldInvolved& e : fields_involved_) e.State = 0;
        }
        for (std::size_t j = start; j <= line.Actions.size(); ++j) {
          MatchSpec& action = line.Actions[j - 1];
          std::int16_t s1 = 0;
          std::int16_t s2 = 0;
          if (line.FCode1 > 0 || line.FCode2 > 0) {
            s1 = line.FCode1;
            s2 = line.FCode2;
          } else if (action.Type < 0) {
            s1 = InternalChange(-action.Type).Severity1;
            s2 = InternalChange(-action.Type).Severity2;
          }
          if (pass != RulePass::kLeader) {
            change_rule_number_ = line.Rule;
            change_severity1_ = s1;
            change_severity2_ = s2;
          }
          std::string message;
          ApplyForceAction(line.Rule, action, message, s1, s2);
          bool primary_changed = false;
          if (!WriteBackFieldsInvolved(line, pass, s2, primary_changed)) {
            // The primary was deleted: the leader pass goes on with the
            // next line, the others leave the rule test.
            if (pass != RulePass::kLeader) return false;
            break;
          }
          if (!primary_changed) continue;
          fields_involved_.front().State = 0;
          // Later lines start from the primary as it now is, not as it was.
          saved = fields_involved_.front();
          const bool may_restart = pass == RulePass::kField ? !field_pass_restarted : restarts < kMaxRestarts;
          if (!may_restart) continue;
          if (pass == RulePass::kField) field_pass_restarted = true;
          ++restarts;
          if (pass != RulePass::kLeader) {
            resume_line = li;
            resume_action = j;
          }
          restart = true;
          break;
        }
      }
      if (restart) break;
      end_line();
    }
    if (!restart) return true;
    // Start over on the changed primary; the list keeps its entries until
    // the line ends.
  }
}

bool OrvikClassUtf8::WriteBackFieldsInvolved(const RuleLine& line, RulePass pass, std::int16_t severity2,
                                             bool& primary_changed) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  bool primary_deleted = false;
  for (std::size_t i = 0; i < fields_involved_.size(); ++i) {
    FieldInvolved& e = fields_involved_[i];
    if (e.State == 0) continue;
    const bool is_leader = e.Tag == "000";
    // An entry that stands for no field of the record (the absent-tag
    // pass's primary) is never written anywhere.
    const bool names_field = !is_leader && e.FldPointer >= 0 && e.FldPointer < record.FldCount();
    if (e.State == 2 && i == 0) primary_deleted = true;
    if (names_field) {
      record.FldPointer(e.FldPointer);
      // Deleted by an earlier action of the line: nothing more to do.
      if (record.FldDeleted()) continue;
    }
    if (e.State == 1) {
      if (is_leader) {
        record.Leader(e.Text);
      } else if (names_field) {
        record.FldReset(e.Tag, e.Ind, e.Text);
        // The field may have been placed anew under another index.
        e.FldPointer = record.FldPointer();
      } else {
        continue;
      }
      marc_record_modified_ = true;
      if (i == 0) primary_changed = true;
      if (pass == RulePass::kAbsentTag) ReportOneChange(line.Rule, -1, severity2, e.Tag, 0, 0, line.ChangeMessage);
    } else if (e.State == 2) {
      // The leader cannot be deleted, nor can what names no field.
      if (!names_field) continue;
      record.FldDelete();
      marc_record_modified_ = true;
      if (pass != RulePass::kField) ReportOneChange(line.Rule, -1, severity2, e.Tag, 0, 0, line.ChangeMessage);
    }
  }
  return !primary_deleted;
}

std::int16_t OrvikClassUtf8::ApplyForceAction(std::int16_t rule, MatchSpec& action, std::string& message,
                                              std::int16_t& severity1, std::int16_t& severity2) {
  message.clear();
  severity1 = -1;
  switch (action.Type) {
    case kMatchIndicator: return ForceActionChangeIndicator(action);
    case kMatchSubfieldValue: return ForceActionChangeSubfieldText(action);
    case kMatchPosition: return ForceActionChangePosition(action);
    default:
      if (action.Type > 0) return RunSpecialForceForRule(action, rule, -1, severity2);
      return kMatchNoResult;
  }
}

std::int16_t OrvikClassUtf8::ForceActionChangePosition(const MatchSpec& action) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::size_t start = static_cast<std::size_t>(action.Start);
  const std::size_t length = static_cast<std::size_t>(action.Length);
  const auto long_enough = [&](const std::string& text) { return text.size() + 1 >= start + length; };
  FieldInvolved* entry = nullptr;
  for (FieldInvolved& e : fields_involved_) {
    if (e.Tag == action.Tag && long_enough(e.Text)) {
      entry = &e;
      break;
    }
  }
  if (entry == nullptr) {
    if (action.Tag == "000") {
      if (!long_enough(record.Leader())) return kMatchFails;
      AddLeaderInvolved();
    } else if (action.Tag == "008") {
      if (!record.FldFindFirst("008") || !long_enough(record.FldText())) return kMatchNoResult;
      AddCurrentFieldInvolved();
    } else {
      return kMatchFails;
    }
    entry = &fields_involved_.back();
  }
  if (std::string_view(entry->Text).substr(start - 1, length) != action.Code) {
    entry->Text = record.SafeStuff(entry->Text, action.Start, action.Length, action.Code);
    entry->State = 1;
    ReportOneChange(change_rule_number_, change_severity1_, change_severity2_, entry->Tag,
                    static_cast<std::int16_t>(action.Start - 1), action.Length,
                    "Position " + std::to_string(action.Start) + " in " + entry->Tag + " field changed");
  }
  return kMatchNoResult;
}

std::int16_t OrvikClassUtf8::ForceActionChangeIndicator(const MatchSpec& action) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  for (FieldInvolved& e : fields_involved_) {
    if (e.Tag != action.Tag) continue;
    const std::size_t at = static_cast<std::size_t>(action.Start) - 1;
    const std::string_view current = at < e.Ind.size() ? std::string_view(e.Ind).substr(at, 1) : std::string_view();
    if (current == action.Code) return kMatchNoResult;
    e.Ind = record.SafeStuff(e.Ind, action.Start, 1, action.Code);
    ReportOneChange(change_rule_number_, change_severity1_, change_severity2_, e.Tag,
                    static_cast<std::int16_t>(action.Start - 1), action.Length,
                    "Indicator " + std::to_string(action.Start) + " in " + e.Tag + " field changed to '" +
                        action.Code + "'");
    e.State = 1;
    return kMatchNoResult;
  }
  return kMatchNoResult;
}

std::int16_t OrvikClassUtf8::ForceActionChangeSubfieldText(const MatchSpec& action) {
  const std::size_t split = action.Code.find("//");
  const std::string old_text = split == std::string::npos ? std::string() : action.Code.substr(0, split);
  const std::string new_text = split == std::string::npos ? action.Code : action.Code.substr(split + 2);
  const std::string pattern = action.Sfc + old_text;
  const std::string code = action.Sfc.substr(1);
  for (FieldInvolved& e : fields_involved_) {
    if (e.Tag != action.Tag) continue;
    const std::size_t at = e.Text.find(pattern);
    if (at == std::string::npos) continue;
    const std::size_t data = at + action.Sfc.size();
    const std::size_t next = e.Text.find('\x1f', data);
    const std::string_view current =
        std::string_view(e.Text).substr(data, next == std::string::npos ? std::string::npos : next - data);
    if (!old_text.empty() && current != old_text) continue;
    // A subfield that already reads so is no change.
    if (current == new_text) continue;
    e.Text = e.Text.substr(0, data) + new_text + (next == std::string::npos ? std::string() : e.Text.substr(next));
    e.State = 1;
    ReportOneChange(change_rule_number_, change_severity1_, change_severity2_, action.Tag, 0, 0,
                    "Subfield $" + code + "  text in " + action.Tag + " field changed to '" + new_text + "'");
  }
  return kMatchNoResult;
}

}  // namespace quillmend::validation
