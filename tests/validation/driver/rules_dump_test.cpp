#include <string>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "validation/validation_run_test_util.h"

namespace quillmend::validation {
namespace {

using run_testing::ReadFile;
using run_testing::Validator;
using A = OrvikRuleAccess;

// The dump as its golden file holds it: lines ended by LF, the delimiter
// written <1F>. False when a line of the dump does not end in CR LF.
bool Readable(std::string_view dump, std::string& out) {
  for (std::size_t i = 0; i < dump.size(); ++i) {
    if (dump[i] == '\r') {
      if (i + 1 >= dump.size() || dump[i + 1] != '\n') return false;
      continue;
    }
    if (dump[i] == '\n' && (i == 0 || dump[i - 1] != '\r')) return false;
    if (dump[i] == '\x1f') {
      out += "<1F>";
    } else {
      out += dump[i];
    }
  }
  return true;
}

TEST(RulesDump, MatchesItsGoldenFile) {
  Validator v;
  v.LoadRules(
      "[TestRules]\n"
      "12*=BDFMPSU 245 T 100 5 Title without author\n"
      "13=B 245 AND 100 T 245/a=*Smith* OR 650/a={Ecology} 3:8 Smith or ecology\n"
      "14=BS 650! T <10:020a>\n"
      "[ForceRules]\n"
      "20=BDFMPSU 008 F 008/35-37=eng AND 245:2=0 {4:5 Language set} 2 Wrong language\n"
      "[OperatorCorrections]\n"
      "12=Add a 100\n",
      "[TestRules]\n30=A 100 T 100/a 9 Heading lacks $a\n");
  v->DumpRules();
  std::string dump;
  ASSERT_TRUE(Readable(ReadFile(v.Folder() + "rulesdump.txt"), dump));
  const std::string golden = ReadFile(std::string(QM_TEST_DATA_DIR) + "/validation/rulesdump.txt");
  EXPECT_EQ(dump, golden);
}

TEST(RulesDump, NeedsAFolder) {
  Validator v;
  v->CompressedTagTablePath("");
  EXPECT_THROW(v->DumpRules(), ComponentError);
}

}  // namespace
}  // namespace quillmend::validation
