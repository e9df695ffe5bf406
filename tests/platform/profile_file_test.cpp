/*
 * Checks the part of the profile code that works on text in memory: finding values, listing key
 * names and section lines, the prebuilt index, and edits that return a new text. No file is
 * written; the texts are literals or fixtures. The read tests fix the line rules, the index must
 * then give the same answers as the plain functions, and the edit tests compare whole texts byte
 * for byte. An edit either succeeds with the new text or is refused with a message.
 */
#include "platform/profile_file.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "profile_file_test_util.h"

namespace quillmend::platform {
namespace {

using testing_util::ExpectSameBytes;
using testing_util::Fixture;

TEST(ProfileRead, FindsValuesAsTheSettingsFilesExpect) {
  const std::string text = Fixture("request_crlf.ini");
  struct Case {
    const char* section;
    const char* key;
    // std::nullopt means there is no such key, which differs from "", the value of a key with
    // nothing after "=".
    std::optional<std::string> want;
  };
  // Later sections and keys of the same name are hidden by the first: "Type" stays "approved"
  // although the section has a second "type" line, and "Extra" in a later [general] is not found.
  // An empty section or key name finds nothing.
  const Case cases[] = {
      {"General", "Type", "approved"},                 // blanks around "=" trimmed
      {"GENERAL", "tYPE", "approved"},                 // ASCII case-insensitive
      {" General ", " Type ", "approved"},             // names trimmed
      {"General", "Style", "  quoted value  "},        // one pair of quotes removed
      {"General", "Note", "keep; not a comment"},      // inline ";" stays
      {"General", "a line without equals", std::nullopt},
      {"General", "Extra", std::nullopt},              // only the first [general] counts
      {"General", "Closed", std::nullopt},             // stops at the next head
      {"Signature", "Closed", "True"},
      {"Signature", "", std::nullopt},
      {"Missing", "Type", std::nullopt},
      {"", "Type", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(FindProfileValue(text, c.section, c.key), c.want);
  }
}

TEST(ProfileRead, QuotesAndBlanksFollowTheProfileRules) {
  struct Case {
    const char* line;
    std::optional<std::string> want;
  };
  // Quotes go only as a matching pair around the whole value, and only once: ""x"" gives "x" with
  // its inner quotes, while a single quote mark or a mixed pair stays. The first "=" splits the
  // line, so "k==v" has the value "=v". A line that starts with ";" or "[" is never a key, and
  // octets that are not UTF-8 pass through.
  const Case cases[] = {
      {"k=\"a\"", "a"},       {"k='a'", "a"},          {"k=\"a'", "\"a'"},
      {"k=\"", "\""},         {"k=\"\"", ""},          {"k=\"\"x\"\"", "\"x\""},
      {"k=", ""},             {"k= \t ", ""},          {"\tk\t=\tv w\t", "v w"},
      {"k==v", "=v"},         {";k=v", std::nullopt},  {"[k=v", std::nullopt},
      {"k=\xC3\xA9\xFF", "\xC3\xA9\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FindProfileValue(std::string("[s]\n") + c.line + "\n", "s", "k"), c.want);
  }
}

TEST(ProfileRead, HeadsNeedAClosingBracket) {
  // Text after the closing bracket is ignored, and blanks inside the brackets are trimmed.
  const std::string text = "[a] ; note\nx=1\n[b\ny=2\n[ c ]\nz=3\n";
  EXPECT_EQ(FindProfileValue(text, "a", "x"), "1");
  // Since "[b" starts no section, the lines after it still belong to [a].
  EXPECT_EQ(FindProfileValue(text, "a", "y"), "2");  // "[b" is an ordinary line
  EXPECT_EQ(FindProfileValue(text, "c", "z"), "3");
  EXPECT_EQ(FindProfileValue("x=0\n[a]\n", "", "x"), std::nullopt);  // before any head
}

TEST(ProfileRead, KeyNamesInFileOrderSkippingNonKeyLines) {
  const std::string text = Fixture("request_crlf.ini");
  // The comment, the line without "=" and the second "type" are left out. The first spelling of a
  // name is the one returned.
  EXPECT_EQ(ProfileKeyNames(text, "general"), (std::vector<std::string>{"Type", "Style", "Note"}));
  EXPECT_EQ(ProfileKeyNames(text, "Signature"), (std::vector<std::string>{"Closed"}));
  EXPECT_TRUE(ProfileKeyNames(text, "Missing").empty());
  // "=x" has an empty name, so it is no key either, and the list ends at [f].
  EXPECT_TRUE(ProfileKeyNames("[e]\r\n\r\n;c\r\n=x\r\n[f]\r\nk=1\r\n", "e").empty());
}

TEST(ProfileRead, ByteOrderMarkAndEveryLineEndReadAlike) {
  // Saved by a Windows editor: a UTF-8 byte-order mark before the first
  // head, or the old Macintosh line end (CR alone); mixed ends too.
  const std::string texts[] = {
      "[s]\r\nk=v\r\nj=w\r\n[t]\r\nx=1\r\n",
      "\xEF\xBB\xBF[s]\r\nk=v\r\nj=w\r\n[t]\r\nx=1\r\n",
      "[s]\rk=v\rj=w\r[t]\rx=1",
      "\xEF\xBB\xBF[s]\nk=v\rj=w\r\n[t]\rx=1\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing_util::Escaped(text));
    EXPECT_EQ(FindProfileValue(text, "s", "k"), "v");
    // If a CR alone did not end a line, the third text would be one long line; x must be found in
    // [t] and not in [s].
    EXPECT_EQ(FindProfileValue(text, "s", "x"), std::nullopt);
    EXPECT_EQ(FindProfileValue(text, "t", "x"), "1");
    EXPECT_EQ(ProfileKeyNames(text, "s"), (std::vector<std::string>{"k", "j"}));
    EXPECT_EQ(ProfileSectionLines(text, "s"), (std::vector<std::string>{"k=v", "j=w"}));
  }
  // A mark anywhere else is part of the bytes, as every other octet is.
  EXPECT_EQ(FindProfileValue("[s]\n\xEF\xBB\xBFk=v\n", "s", "\xEF\xBB\xBFk"), "v");
}

TEST(ProfileRead, ListsManyKeysEachOnceIgnoringCase) {
  std::string text = "[s]\n";
  std::vector<std::string> want;
  // Each name comes twice, the second time in capitals and with another value, so 6000 key lines
  // must give 3000 names, spelled as they first appear.
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "Key" + std::to_string(i);
    text += name + "=1\nKEY" + std::to_string(i) + "=2\n";
    want.push_back(name);
  }
  EXPECT_EQ(ProfileKeyNames(text, "s"), want);
}

TEST(ProfileRead, SectionLinesAreTheNonBlankLinesTrimmed) {
  // Blanks around "=" go, so "Type = approved" comes out as "Type=approved", but the quotes stay,
  // unlike in a value read by key. Comments, duplicates and lines without "=" are all kept.
  EXPECT_EQ(ProfileSectionLines(Fixture("request_crlf.ini"), "General"),
            (std::vector<std::string>{"Type=approved", "Style=\"  quoted value  \"", "; who asked",
                                      "Note=keep; not a comment", "type=second duplicate",
                                      "a line without equals"}));
  EXPECT_EQ(ProfileSectionLines(Fixture("settings_lf.ini"), "Odbc"),
            (std::vector<std::string>{"Dsn='Vuz'", "OdbcPwd=", "; end"}));
  // A line of blanks only counts as blank.
  EXPECT_TRUE(ProfileSectionLines("[a]\n\n  \n[b]\nk=v\n", "a").empty());
}

TEST(ProfileIndex, AnswersEveryReadAsTheWholeTextDoes) {
  // Besides the fixtures, these hold the cases in which an index could drift from a scan: a mark
  // and mixed line ends, a key before the first head, a head with no closing bracket, sections and
  // keys repeated in other case, an empty section, a last line without an end, and no text at all.
  const std::string texts[] = {
      Fixture("request_crlf.ini"),
      Fixture("settings_lf.ini"),
      "\xEF\xBB\xBF[s]\nk=v\rj=w\r\n[t]\rx=1\n",
      "x=0\n[a] ; note\nx=1\n[b\ny=2\n[ c ]\nz=3\n[A]\nx=2\nw=4\n[c]\n",
      "[s]\nK=1\nk=2\n  k  = 3\nq=\"a\"\n;k=4\n=5\n[e]\n\n[s]\nk=6\nlast=7",
      "",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing_util::Escaped(text));
    // Built once for each text and then asked everything, so an answer must not depend on earlier
    // questions.
    const ProfileIndex index(text);
    for (const char* section : {"", "s", "S", " s ", "t", "a", "A", "b", "c", "e", "General", "signature", "Odbc",
                                "missing"}) {
      SCOPED_TRACE(section);
      EXPECT_EQ(index.KeyNames(section), ProfileKeyNames(text, section));
      EXPECT_EQ(index.SectionLines(section), ProfileSectionLines(text, section));
      for (const char* key : {"", "k", "K", " k ", "j", "x", "y", "z", "w", "q", "last", "Type", "Style", "Note",
                              "Extra", "Closed", "Dsn", "OdbcPwd", "missing"}) {
        SCOPED_TRACE(key);
        // Compares optionals, so a missing key and an empty value are told apart here as well.
        EXPECT_EQ(index.Value(section, key), FindProfileValue(text, section, key));
      }
    }
  }
}

TEST(ProfileEdit, ChangesOnlyWhatTheWriteNames) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  // New lines take the line end the text already uses, and CR LF when it has none: "[s]" becomes
  // "[s]\r\nk=v\r\n". A new key goes after the last non-blank line of its section, so the gap
  // before the next head stays. Only the first section of a name is searched: with k in a later
  // [S], the key is still added to the first [s], where reads look. A new section is set off by
  // one blank line unless the text already ends in one or is empty.
  const Case cases[] = {
      {"existing key, CR LF kept", "[s]\r\na=1\r\nb=2\r\n", "s", "a", "9", "[s]\r\na=9\r\nb=2\r\n"},
      {"indent and spelling kept", "[s]\n  Key = old  \n", "S", "KEY", "new", "[s]\n  Key=new\n"},
      {"first duplicate only", "[s]\nk=1\nK=2\n", "s", "k", "3", "[s]\nk=3\nK=2\n"},
      {"first duplicate section only", "[s]\n[t]\n[S]\nk=1\n", "s", "k", "2",
       "[s]\nk=2\n[t]\n[S]\nk=1\n"},
      {"missing key before the blank gap", "[s]\r\na=1\r\n\r\n[t]\r\n", "s", "b", "2",
       "[s]\r\na=1\r\nb=2\r\n\r\n[t]\r\n"},
      {"missing key after a comment", "[s]\na=1\n; c\n\n[t]\n", "s", "b", "2",
       "[s]\na=1\n; c\nb=2\n\n[t]\n"},
      {"line without = is no key", "[s]\nk\n", "s", "k", "v", "[s]\nk\nk=v\n"},
      {"empty section", "[s]\n\n[t]\n", "s", "k", "v", "[s]\nk=v\n\n[t]\n"},
      {"last line without line end", "[s]\na=1", "s", "b", "2", "[s]\na=1\nb=2\n"},
      {"head without line end", "[s]", "s", "k", "v", "[s]\r\nk=v\r\n"},
      {"new section after a gap", "[s]\na=1\n", "t", "k", "v", "[s]\na=1\n\n[t]\nk=v\n"},
      {"new section, file ends in a blank line", "[s]\r\n\r\n", "t", "k", "v",
       "[s]\r\n\r\n[t]\r\nk=v\r\n"},
      {"new section, no final line end", "; c", "t", "k", "v", "; c\r\n\r\n[t]\r\nk=v\r\n"},
      {"empty file", "", "t", "k", "v", "[t]\r\nk=v\r\n"},
      {"names trimmed, value verbatim", "", " t ", " k ", " v ; x ", "[t]\r\nk= v ; x \r\n"},
      {"empty value", "[s]\na=1\n", "s", "a", "", "[s]\na=\n"},
      {"bytes kept", "[s]\n\xFF=\x80\n", "s", "\xFF", "\xC3\xA9", "[s]\n\xFF=\xC3\xA9\n"},
      {"byte-order mark kept", "\xEF\xBB\xBF[s]\r\na=1\r\n", "s", "b", "2",
       "\xEF\xBB\xBF[s]\r\na=1\r\nb=2\r\n"},
      {"CR alone: existing key", "[s]\ra=1\rb=2\r", "s", "a", "9", "[s]\ra=9\rb=2\r"},
      {"CR alone: missing key", "[s]\ra=1\r\r[t]\r", "s", "b", "2", "[s]\ra=1\rb=2\r\r[t]\r"},
      {"CR alone: new section", "[s]\ra=1\r", "t", "k", "v", "[s]\ra=1\r\r[t]\rk=v\r"},
      {"CR alone: last line without line end", "[s]\ra=1", "s", "b", "2", "[s]\ra=1\rb=2\r"},
      {"byte-order mark alone", "\xEF\xBB\xBF", "t", "k", "v", "\xEF\xBB\xBF[t]\r\nk=v\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProfileEdit e = SetProfileValue(c.before, c.section, c.key, c.value);
    // Stops at the first refused edit, because its text would say nothing about the rules.
    ASSERT_TRUE(e.ok) << e.message;
    ExpectSameBytes(e.text, c.after);
  }
}

TEST(ProfileEdit, RefusesNamesAndValuesThatWouldBreakOtherLines) {
  struct Case {
    const char* section;
    // Keys and values are std::string because one case holds a NUL octet, at which a plain C
    // string would end.
    std::string key;
    std::string value;
  };
  // Each of these would read back as something else. The key "a=b" would become key "a" with value
  // "b=v", ";k" a comment, and "s]" a head that closes early. A line break in a value would start
  // a new line, so "v\nx=1" would add a key x. Names are trimmed, so a key of blanks is an empty
  // one.
  const Case cases[] = {
      {"s", "", "v"},           {"s", "  ", "v"},        {"s", "a=b", "v"},
      {"s", ";k", "v"},         {"s", "[k", "v"},        {"s]", "k", "v"},
      {"s", "k", "v\r\n[t]"},   {"s", "k", "v\nx=1"},    {"s", "k\n", "v"},
      {"s\rt", "k", "v"},        {"s", "k", std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "|" + c.key + "|" + c.value);
    const ProfileEdit e = SetProfileValue("[s]\nk=1\n", c.section, c.key, c.value);
    EXPECT_FALSE(e.ok);
    EXPECT_FALSE(e.message.empty());
  }
}

}  // namespace
}  // namespace quillmend::platform
