// The rule engine's side of a special call: the coded values handed over
// once, the item's argument, parse state, tag and number written in, and
// the answer read back into the item, the message lists and the record's
// changed flag.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <string>

namespace quillmend::validation {

// Carries one match item into a special test or force and brings the outcome back.
// RunSpecialTestForRule and RunSpecialForceForRule both call PrepareSpecialCall, then the special
// itself, then CollectSpecialCallResults; that order must hold, because inputs and answer pass
// through state of the same object. The mode, -1 for a test and 0 for a force, decides what is
// read back.
void OrvikClassUtf8::PrepareSpecialCall(const MatchSpec& spec, std::int16_t) {
  if (!coded_values_loaded_) {
    // Set before the search, so the table is searched once even when no matching 008 definition
    // turns up.
    coded_values_loaded_ = true;
    const TagTable& table = gblsConfigBTags;
    const int last = std::min<int>(table.Ptr008.Last, static_cast<int>(table.Ffd.size()) - 1);
    for (int i = std::max<int>(table.Ptr008.First, 1); i <= last; ++i) {
      const FfdEntry& definition = table.Ffd[static_cast<std::size_t>(i)];
      if (definition.Tag != "008" || definition.Format != "BDFMPSU") continue;
      // Elements are read from index 1, so the last usable index is size - 1; an empty vector
      // gives -1 and the loop is skipped.
      const int elements = std::min<int>(definition.DataCount, static_cast<int>(definition.Data.size()) - 1);
      for (int e = 1; e <= elements; ++e) {
        const FfdElement& element = definition.Data[static_cast<std::size_t>(e)];
        if (element.Start != 16 && element.Start != 36) continue;
        CodedValueNew();
        CodedValueType(element.Start == 16 ? 2 : 1);
        CodedValueList(element.Codes);
      }
      break;
    }
  }
  // A copy, so the stored rule keeps its placeholder: with nuc_code_ "XYZ", "a%%NUCb" is handed
  // over as "aXYZb" and the search resumes at the b.
  std::string code = spec.Code;
  if (!nuc_code_.empty()) {
    // Replaced from the left; the code put in is not searched again.
    for (std::size_t at = code.find("%%NUC"); at != std::string::npos; at = code.find("%%NUC", at + nuc_code_.size())) {
      code.replace(at, 5, nuc_code_);
    }
  }
  MatchSpecCode(code);
  MatchSpecDigestion(spec.Digestion);
  MatchSpecTag(spec.Tag);
  MatchSpecType(spec.Type);
}

std::int16_t OrvikClassUtf8::CollectSpecialCallResults(MatchSpec& spec, std::int16_t mode, std::int16_t& rule_number,
                                                       std::int16_t severity1, std::int16_t severity2) {
  spec.Digestion = MatchSpecDigestion();
  if (mode == 0) {
    if (RecordModified()) marc_record_modified_ = true;
    if (!DllChangeMessageText().empty()) ImportSpecialTestChanges();
    if (!DllErrorMessageText().empty()) ImportSpecialTestErrors(rule_number, severity1, severity2);
  } else if (!DllErrorMessageText().empty()) {
    ImportSpecialTestErrors(rule_number, severity1, severity2);
    // Tells EvaluateTestRuleTest that the special has reported for itself, so the field pass does
    // not add the line's own message.
    special_test_errors_reported_ = true;
  }
  return TestResult();
}

std::int16_t OrvikClassUtf8::RunSpecialTestForRule(MatchSpec& spec, std::int16_t& rule_number,
                                                   std::int16_t& severity1, std::int16_t& severity2) {
  PrepareSpecialCall(spec, -1);
  SpecialTest();
  return CollectSpecialCallResults(spec, -1, rule_number, severity1, severity2);
}

std::int16_t OrvikClassUtf8::RunSpecialForceForRule(MatchSpec& spec, std::int16_t rule_number,
                                                    std::int16_t severity1, std::int16_t severity2) {
  PrepareSpecialCall(spec, 0);
  SpecialForce();
  CollectSpecialCallResults(spec, 0, rule_number, severity1, severity2);
  // A force has no verdict to give, so the collected test result is dropped.
  return kMatchNoResult;
}

}  // namespace quillmend::validation
