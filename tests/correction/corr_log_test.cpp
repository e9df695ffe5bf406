// The change log: entries held in fixed widths, the selected entry number
// and the errors of its let and of the six getters.
#include "correction/marc_corr_class_utf8.h"

#include <functional>

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::EngineTest;
using Access = MarcCorrClassUtf8TestAccess;

class ChangeLog : public EngineTest {
 protected:
  // Appends to whatever the log holds. The running number is part of both texts, so a test can
  // tell which entry a getter returned.
  void Add(int n) {
    for (int i = 1; i <= n; ++i)
      Access::AddLogMessage(engine(), "650", " 0", "old " + std::to_string(i), "651", " 7", "new " + std::to_string(i));
  }
};

// The name is compared with the one in the error text, so it has to match the getter it stands
// beside.
const std::vector<std::pair<std::string, std::function<std::string(const MarcCorrClassUtf8&)>>> kGetters = {
    {"LogMessageOldTag", [](const auto& e) { return e.LogMessageOldTag(); }},
    {"LogMessageOldIndicators", [](const auto& e) { return e.LogMessageOldIndicators(); }},
    {"LogMessageOldField", [](const auto& e) { return e.LogMessageOldField(); }},
    {"LogMessageNewTag", [](const auto& e) { return e.LogMessageNewTag(); }},
    {"LogMessageNewIndicators", [](const auto& e) { return e.LogMessageNewIndicators(); }},
    {"LogMessageNewField", [](const auto& e) { return e.LogMessageNewField(); }},
};

// Zero is valid even with an empty log and means that no entry is selected. The wording of the
// error depends on how many entries there are: none, one, or a range from 1 to the count.
TEST_F(ChangeLog, NumberLetAcceptsZeroToTheCountOnly) {
  struct Case {
    int entries;
    int number;
    std::string text;  // "" when accepted
  };
  const std::vector<Case> cases = {
      {0, 0, ""},
      {0, 1, "Invalid value (1) for LogMesageNumber property; there are no messages"},
      {1, 1, ""},
      {1, 2, "Invalid value (2) for LogMesageNumber property; there is only one message"},
      {3, 4, "Invalid value (4) for LogMesageNumber property; acceptable values between 1 and 3"},
      {3, -1, "Invalid value (-1) for LogMesageNumber property; acceptable values between 1 and 3"},
      {3, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, number " + std::to_string(c.number));
    engine().Reset();
    Add(c.entries);
    // Selecting entry 1 first gives the refusals something to preserve: with three entries, 4 is
    // refused and the selection must still read 1.
    if (c.entries > 0) engine().LogMessageNumber(1);
    const int before = engine().LogMessageNumber();
    const auto [number, text] = Raised([&] { engine().LogMessageNumber(c.number); });
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(number, c.text.empty() ? 0 : 380);
    EXPECT_EQ(engine().LogMessageNumber(), c.text.empty() ? c.number : before);
  }
}

// The two errors have an order: an empty log is reported first, and a missing selection once there
// are entries. Adding entries selects none of them, and Reset drops the selection made for the
// getter before.
TEST_F(ChangeLog, GettersNeedEntriesAndASelection) {
  for (const auto& [name, get] : kGetters) {
    SCOPED_TRACE(name);
    engine().Reset();
    EXPECT_EQ(Raised([&] { get(engine()); }).second,
              "Invalid request for " + name + "; there are no messages to display");
    Add(2);
    EXPECT_EQ(Raised([&] { get(engine()); }).second, "Invalid request for " + name + "; LogMessageNumber not set");
    engine().LogMessageNumber(2);
    EXPECT_EQ(Raised([&] { get(engine()); }).first, 0);
  }
}

// Tags are held in three characters and indicators in two, so "65" is padded to "65 " and "..." is
// cut to "..". The heading texts keep their full length.
TEST_F(ChangeLog, EntriesKeepFixedWidthsAndTheirOrder) {
  Access::AddLogMessage(engine(), "65", "0", "old", "...", "...", "<entire field removed>");
  Add(6);
  ASSERT_EQ(engine().LogMessageCount(), 7);
  engine().LogMessageNumber(1);
  EXPECT_EQ(engine().LogMessageOldTag(), "65 ");
  EXPECT_EQ(engine().LogMessageOldIndicators(), "0 ");
  EXPECT_EQ(engine().LogMessageNewTag(), "...");
  EXPECT_EQ(engine().LogMessageNewIndicators(), "..");
  EXPECT_EQ(engine().LogMessageNewField(), "<entire field removed>");
  engine().LogMessageNumber(2);
  EXPECT_EQ(engine().LogMessageOldField(), "old 1");
  // One entry was added by hand before the six of Add, so entry 7 is the sixth of those and reads
  // "new 6".
  engine().LogMessageNumber(7);
  EXPECT_EQ(engine().LogMessageNewField(), "new 6");
  EXPECT_EQ(engine().LogMessageNewIndicators(), " 7");
}

}  // namespace
}  // namespace quillmend::correction
