// The rules dump: rulesdump.txt in CompressedTagTablePath shows how the
// rule files were understood, every set, group, test, line and item with
// all its fields, and the field orders of each kind.
#include "validation/orvik_class_utf8.h"

#include <fstream>
#include <string>

#include "common/ascii.h"
#include "common/component_error.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// Builds a readable listing of the loaded rule sets and writes it out in one go. DumpRules drives
// the work: its local lambdas lay out a record kind and the force or test set within it,
// DumpRuleGroups walks one set from groups down to items, and DumpFieldOrder closes each kind.
// They append to a single string, and the file is opened only once that string is complete, so an
// exception raised while the text is built leaves an earlier dump as it was.
constexpr std::string_view kEol = "\r\n";

// A number as the dump writes it: a blank before one of 0 or more.
std::string Signed(int n) { return n >= 0 ? " " + std::to_string(n) : std::to_string(n); }

// Callers pass index + 1, so the numbers shown match the 1-based ones in NegatedPrimary. The cast
// to 16 bits holds because no list exceeds 32767 entries.
std::string Column(std::size_t n) { return internal::RightAlignNumber5(static_cast<std::int16_t>(n)); }

std::string Trimmed(std::string_view s) { return std::string(common::Trim(s)); }

// Signed brings its own blank, so a value of 0 or more has two after its label: tag 008, type -3,
// start 36, length 3, code eng gives "008 type -3 start  36 length  3 t/f  0 sfc >  < code >eng<
// compare 0". The > and < marks make blanks at the edges visible.
std::string Item(const MatchSpec& m, bool with_digestion) {
  std::string out = m.Tag + " type " + Signed(m.Type) + " start " + Signed(m.Start) + " length " + Signed(m.Length) +
                    " t/f " + Signed(m.Negated) + " sfc >" + m.Sfc + "< code >" + m.Code + "<";
  // Shown for refinements and test items; the caller leaves it out for a primary.
  if (with_digestion) out += " digest: " + Signed(m.Digestion);
  return out + " compare " + std::to_string(m.Compare);
}

void Line(std::string& out, std::string_view text) { out.append(text).append(kEol); }

}  // namespace

void OrvikClassUtf8::DumpRuleGroups(std::string& out, const RuleSet& set) const {
  Line(out, "Last: " + Signed(set.Last()));
  for (std::size_t i = 0; i < set.a.size(); ++i) {
    const RuleGroup& group = set.a[i];
    Line(out, "");
    Line(out, Column(i + 1) + " ******** " + group.Tag + " Formats: " + Trimmed(group.Formats) + " Last " +
                  Signed(static_cast<int>(group.Tests.size())));
    for (std::size_t j = 0; j < group.Tests.size(); ++j) {
      const RuleTest& test = group.Tests[j];
      Line(out, "    >");
      Line(out, Column(j + 1) + "TPrimary  Formats: " + Trimmed(test.Formats) + " " + Item(test.Primary, false));
      for (std::size_t k = 0; k < test.Individuals.size(); ++k) {
        const RuleLine& r = test.Individuals[k];
        Line(out, Column(k + 1) + "Ind       Formats: " + Trimmed(r.Formats) + " RLast " + Signed(r.RLast()) +
                      " ALast " + Signed(r.ALast()) + " Rif " + Signed(r.Rif) + " Aif " + Signed(r.Aif) + " rule " +
                      Signed(r.Rule) + " op " + r.OperatorCorrection);
        Line(out, "               ECode1 " + Signed(r.ECode1) + " ECode2 " + Signed(r.ECode2) + " >" + r.Message +
                      "< FCode1 " + Signed(r.FCode1) + " FCode2 " + Signed(r.FCode2) + " >" + r.ChangeMessage + "<");
        for (std::size_t l = 0; l < r.Refinements.size(); ++l) {
          Line(out, Column(l + 1) + "***Ref    " + Item(r.Refinements[l], true));
        }
        for (std::size_t l = 0; l < r.Actions.size(); ++l) {
          Line(out, Column(l + 1) + "***A" + r.TF + "     " + Item(r.Actions[l], true));
        }
      }
    }
  }
}

void OrvikClassUtf8::DumpFieldOrder(std::string& out, std::string_view kind) {
  Line(out, "Field order");
  std::string summary = RecordUnderValidation().SummarizeFieldOrderInstructions(kind);
  if (summary.empty()) {
    Line(out, "No field order instructions");
    return;
  }
  // Without a line end here, the next kind's text would run on in the summary's last line.
  if (!summary.ends_with(kEol)) summary += kEol;
  out += summary;
}

void OrvikClassUtf8::DumpRules() {
  if (compressed_tag_table_path_.empty()) {
    throw ComponentError(kObjectErrorBase + 17, kOrvikSource, "No CompressedTagTablePath property");
  }
  std::string out;
  // The bibliographic layout shows the tag list only when the set has negated primaries; the other
  // kinds show it even when it is empty.
  const auto body = [&](const RuleSet& set, bool bibliographic) {
    if (!bibliographic) Line(out, set.PrimaryTagList);
    if (set.NotLast() > 0) {
      if (bibliographic) Line(out, set.PrimaryTagList);
      for (const NegatedPrimary& np : set.aNot) Line(out, np.Tag + " " + Signed(np.Group) + " " + Signed(np.Test));
      Line(out, "");
      DumpRuleGroups(out, set);
    } else if (set.Last() > 0) {
      DumpRuleGroups(out, set);
    } else {
      Line(out, "No rules defined");
    }
  };
  const auto kind = [&](std::string_view heading, std::string_view name, const RuleSet& force, const RuleSet& test,
                        std::string_view letter, bool bibliographic) {
    if (!bibliographic) Line(out, "");
    Line(out, heading);
    Line(out, "");
    Line(out, "[" + std::string(name) + "Force]");
    body(force, bibliographic);
    Line(out, "");
    Line(out, "[" + std::string(name) + "Test]");
    body(test, bibliographic);
    DumpFieldOrder(out, letter);
  };
  kind("BIBLIOGRAPHIC", "Bibliographic", bib_force_rules_, bib_test_rules_, "B", true);
  kind("AUTHORITY", "Authority", auth_force_rules_, auth_test_rules_, "A", false);
  kind("HOLDINGS", "Holdings", hold_force_rules_, hold_test_rules_, "H", false);

  // The file name is joined on without a separator, so the path has to end in one.
  const std::string path = compressed_tag_table_path_ + "rulesdump.txt";
  // Binary mode keeps each \r\n as built; text mode on Windows would expand the \n once more.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  // Closing flushes the buffer, so the test below also catches a write that fails only at that
  // point.
  file.close();
  if (!file) throw ComponentError(75, kOrvikSource, "Path/File access error: " + path);
}

}  // namespace quillmend::validation
