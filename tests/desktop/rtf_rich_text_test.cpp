/*
 * Feeds RTF fragments to RtfToRichText and compares the HTML body that comes back, one table row
 * per control word, escape or malformed ending, with the fixed document frame stripped by Body
 * first.
 */
#include "desktop/rtf_rich_text.h"

#include <string>

#include <gtest/gtest.h>

namespace quillmend::desktop {
namespace {

// The body of the converted text, without the document's frame.
std::string Body(const std::string& rtf) {
  std::string html = RtfToRichText(rtf);
  const std::string head = "<html><body style=\"white-space: pre-wrap\">", tail = "</body></html>";
  // This check does not stop the test, so the cut below still runs on a wrong frame. The tail is
  // taken off by length alone.
  EXPECT_EQ(html.rfind(head, 0), 0u);
  return html.substr(head.size(), html.size() - head.size() - tail.size());
}

constexpr const char* kPlain = "<span style=\"font-size: 12pt; \">";
constexpr const char* kBold = "<span style=\"font-size: 12pt; font-weight: bold; \">";

TEST(RtfRichText, ConvertsTheProgramsSubset) {
  struct Case {
    const char* rtf;
    std::string want;
  };
  const std::string p = kPlain, b = kBold;
  const Case cases[] = {
      {"plain", p + "plain</span>"},
      {"\\b1 bold\\b0  not", b + "bold</span>" + p + " not</span>"},
      {"\\b bold\\b0 x", b + "bold</span>" + p + "x</span>"},
      {"\\u8225?a", p + "\xE2\x80\xA1" "a</span>"},
      {"\\u-4064?", p + "\xEF\x80\xA0</span>"},  // negative: 65536 - 4064
      {"\\{x\\}\\\\", p + "{x}\\</span>"},
      {"one\\par two", p + "one</span><br>" + p + "two</span>"},
      {"\\f1 mono\\f0 prop", "<span style=\"font-family: monospace; font-size: 12pt; \">mono</span>" + p + "prop</span>"},
      {"\\fs20 ten", "<span style=\"font-size: 10pt; \">ten</span>"},
      {"\\'e9t\\'e9", p + "\xC3\xA9t\xC3\xA9</span>"},
      {"\\'80", p + "\xE2\x82\xAC</span>"},
      {"a<b>&\"", p + "a&lt;b&gt;&amp;&quot;</span>"},
      {"{\\b in}out", b + "in</span>" + p + "out</span>"},
      {"{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}text", p + "text</span>"},
      {"{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 red\\cf0 plain",
       "<span style=\"font-size: 12pt; color: #ff0000; \">red</span>" + p + "plain</span>"},
      {"{\\*\\unknown hidden}shown", p + "shown</span>"},
      {"\\unknownword kept", p + "kept</span>"},
      {"trailing\\", p + "trailing</span>"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(Body(c.rtf), c.want);
  }
}

}  // namespace
}  // namespace quillmend::desktop
