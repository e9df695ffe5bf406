/*
 * Checks both routes of Context::MessageBox: to message_box_hook when one is set, otherwise to
 * std::clog.
 */
#include "common/context.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillmend {
namespace {

TEST(ContextMessageBox, GoesToTheHostsHookAndReturns) {
  Context ctx;
  std::vector<std::string> shown;
  ctx.message_box_hook = [&](std::string_view title, std::string_view text) {
    shown.push_back(std::string(title) + "|" + std::string(text));
  };
  ctx.MessageBox("RTTETT 1", "Attempting to resize: X.Ffd(0)\nOut of memory");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "RTTETT 1|Attempting to resize: X.Ffd(0)\nOut of memory");
}

TEST(ContextMessageBox, WithoutAHookIsLoggedAsOneLine) {
  Context ctx;
  std::ostringstream log;
  // std::clog belongs to the whole process, so its buffer must be put back before log is
  // destroyed.
  std::streambuf* old = std::clog.rdbuf(log.rdbuf());
  ctx.MessageBox("RFO 1", "first\r\nsecond");
  std::clog.rdbuf(old);
  // CR and LF each turn into a blank, hence the two blanks.
  EXPECT_EQ(log.str(), "Message box [RFO 1]: first  second\n");
}

}  // namespace
}  // namespace quillmend
