// Delimiter-aware edits of field texts held outside the record.
#include "marc/utf8_marc_record.h"

#include <string>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::Dollars;

TEST(RecordTextDelimiters, ExtractSubfieldFindsTheDataAndItsPosition) {
  struct Case {
    const char* field;
    const char* code;  // "$" = delimiter
    int start;
    int position;
    const char* text;
  } const cases[] = {
      {"$aTitle $b sub $cResp", "b", 1, 11, "sub"},
      {"$aTitle $b sub $cResp", "x", 1, 0, ""},
      {"$aTitle $b sub $cResp", "$a", 1, 3, "Title"},
      {"$a$bX", "a", 1, 3, ""},            // empty data still has a position
      {"$aOne$aTwo", "a", 2, 8, "Two"},     // from a later start
      {"$aOne$aTwo", "a", -5, 3, "One"},    // a start below 1 counts as 1
      {"$aOne", "a", 7, 0, ""},             // a start past the end finds nothing
      {"$aOne", "", 1, 0, ""},
      {"abc$", "$", 1, 0, ""},              // a delimiter alone is no code
      {"abc$c", "c", 1, 6, ""},             // code at the very end: no data
  };
  Utf8MarcRecordClass rec;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " / " + c.code);
    std::string text = "stale";
    EXPECT_EQ(rec.ExtractSubfield(Dollars(c.field), Dollars(c.code), text, c.start), c.position);
    EXPECT_EQ(text, c.text);
  }
}

TEST(RecordTextDelimiters, SpacesAroundDelimitersComeAndGo) {
  Utf8MarcRecordClass rec;
  EXPECT_EQ(rec.AddSpacesAroundDelimiters(Dollars("$aSmith,$d1900-")), Dollars("$a Smith, $d 1900-"));
  EXPECT_EQ(rec.AddSpacesAroundDelimiters(Dollars("abc$")), Dollars("abc$"));
  EXPECT_EQ(rec.RemoveSpacesAroundDelimiters(Dollars("$a Smith $d 1900- ")), Dollars("$aSmith$d1900-"));
  const std::string plain = Dollars("$aSmith, John,$d1900-");
  EXPECT_EQ(rec.RemoveSpacesAroundDelimiters(rec.AddSpacesAroundDelimiters(plain)), plain);
}

}  // namespace
}  // namespace quillmend::marc
