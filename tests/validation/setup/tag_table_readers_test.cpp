// The tag-table readers on small hand-made files: each reader's forms and
// the cases where a line or item counts or not.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "validation/orvik_class_utf8.h"
#include "validation/setup/validator_internal.h"
#include "validation/validator_test_util.h"

namespace quillmend::validation {
namespace {

using testing_util::MarkOf;
using testing_util::TestContext;
using testing_util::WriteBytes;

class ReadersTest : public ::testing::Test {
 protected:
  // The tests call the readers one at a time, without ReadTagTables, so the folders they work from
  // are handed over here.
  ReadersTest() : o_(t_.context), dir_(t_.scratch.path()) {
    o_.ConfigurationFilePath(dir_ + "cfg");
    o_.TagTablePath(dir_ + "ils/tables");
    OrvikAccess::CodeFileFolders(o_, dir_ + "ils/tables/", dir_ + "ils/tables/");
  }
  // Writes a file, which the validator reads anew, as a new run would.
  void Write(std::string_view relative, std::string_view text) {
    WriteBytes(dir_ + std::string(relative), text);
    OrvikAccess::ForgetFiles(o_);
  }
  std::string Path(std::string_view relative) const { return dir_ + std::string(relative); }
  TagTable& B() { return OrvikAccess::B(o_); }

  // A table of one definition (index 1) holding the given elements.
  void OneDefinition(TagTable& t, std::string_view tag, std::string_view format, std::vector<FfdElement> elements) {
    // Two slots for one definition: index 0 is a filler, as in the loaded tables, and the elements
    // get a filler of their own before they are added.
    t.FfdLast = t.FfdMax = 1;
    t.Ffd.assign(2, FfdEntry{});
    FfdEntry& d = t.Ffd[1];
    d.Tag = tag;
    d.Format = format;
    d.Data.push_back({});
    for (FfdElement& e : elements) d.Data.push_back(std::move(e));
    // The size less the filler. Count and bound are equal, so the definition starts without spare
    // room.
    d.DataCount = d.DataMax = static_cast<std::int16_t>(d.Data.size() - 1);
    (tag == "008" ? t.Ptr008 : tag == "007" ? t.Ptr007 : t.Ptr000) = TagPointer{1, 1};
  }

  TestContext t_;
  OrvikClassUtf8 o_;
  std::string dir_;
};

std::vector<SfdOrderEntry> Groups(const VfdEntry& v) {
  // Drops the filler at index 0 and any spare slots behind SfdOrderLast, which leaves the groups
  // in use for comparison.
  return std::vector<SfdOrderEntry>(v.SfdOrder.begin() + 1, v.SfdOrder.begin() + 1 + v.SfdOrderLast);
}

TEST_F(ReadersTest, SubfieldOrderSpecificationsBecomeGroups) {
  struct Case {
    std::string_view spec;
    std::vector<SfdOrderEntry> groups;
    std::string_view lead;
  };
  // The sign after the brace sets the type: # gives 1, ! gives 2, ^ gives 3, and text without a
  // sign gives 0. An @ group gets 4 when the next @ group starts with the same code, as ab before
  // ac, and otherwise 5. The groups of types 2 and 3 add their first code to the lead codes. A
  // braced group without a sign keeps its opening brace, and an empty {#} passes its type to the
  // text after it.
  const Case cases[] = {
      {"{#ab}{!cd}", {{1, "ab"}, {2, "cd"}}, "c"},
      {"ab{cd}e", {{0, "ab"}, {0, "{cd"}, {0, "e"}}, ""},
      {"{@ab}{@ac}", {{4, "ab"}, {5, "ac"}}, ""},
      {"{@ab}{@cd}", {{5, "ab"}, {5, "cd"}}, ""},
      {"{^xy}{^zw}", {{3, "xy"}, {3, "zw"}}, "xz"},
      {"{#}ab", {{1, "ab"}}, ""},
      {"", {}, ""},
      {"{}", {{0, "{"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spec));
    VfdEntry v;
    OrvikAccess::ParseSubfieldOrder(o_, v, c.spec);
    EXPECT_EQ(Groups(v), c.groups);
    EXPECT_EQ(v.SfdOrderLeadCodes, c.lead);
  }
  VfdEntry three;
  OrvikAccess::ParseSubfieldOrder(o_, three, "{#a}{#b}{#c}");
  // The bound runs ahead of the last index: three groups leave one spare slot, so a loop over the
  // groups has to stop at SfdOrderLast.
  EXPECT_EQ(three.SfdOrderLast, 3);
  EXPECT_EQ(three.SfdOrderMax, 4);
}

TEST_F(ReadersTest, FieldOrderLettersAndRanges) {
  struct Case {
    std::string_view kind;
    std::string file;
    std::string_view order;
    std::vector<FieldOrderRange> ranges;  // none given: the built-in ones
  };
  const Case cases[] = {
      {"B", "[FieldOrder]\n2=2\n6=I\n7=T\n3=2\n5=I\n1=a\n10=T\n-1=T\n", "GG2GGGITGG", {}},
      {"B", "[ExtendedFieldOrder]\n1=650-651 T\n2=6XX\n", "GGGGGGGGGG",
       {{"650", "651", "T"}, {"600", "699", "G"}}},
      {"A", "[ExtendedFieldOrder]\n1=245 2\n", "GGGGGGGGGG", {{"245", "245", "2"}}},
      {"B", "[ExtendedFieldOrder]\n1=245 2\n2=100-299 2\n3=2XX 2\n", "GGGGGGGGGG",
       {{"245", "245", "2"}, {"100", "299", "G"}, {"200", "299", "2"}}},
      {"B", "[ExtendedFieldOrder]\n1=600-699 i\n", "GGGGGGGGGG", {{"600", "699", "I"}}},
      {"H", "[ExtendedFieldOrder]\n1=600-699 i\n2=100 A\n", "GGGGGGGGGG", {{"600", "699", "G"}, {"100", "100", "G"}}},
      // A range that is not numeric is ordered the generic way, and the
      // load goes on.
      {"B", "[ExtendedFieldOrder]\n1=6Y0-6Z9 I\n2=abc-def 2\n", "GGGGGGGGGG",
       {{"6Y0", "6Z9", "G"}, {"abc", "def", "G"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Write("cfg/order.cfg", c.file);
    TagTable table;
    table.Kind = c.kind;
    OrvikAccess::ReadFieldOrder(o_, table, Path("cfg/order.cfg"));
    EXPECT_EQ(table.FieldOrder, c.order);
    if (c.ranges.empty()) {
      ASSERT_EQ(table.ExtendedFieldOrderLast, 10);
      EXPECT_EQ(table.ExtendedFieldOrder[0], (FieldOrderRange{"000", "009", "T"}));
      EXPECT_EQ(table.ExtendedFieldOrder[1], (FieldOrderRange{"010", "099", "G"}));
      // The built-in ranges are 000 to 009, 010 to 099 and then one for each hundred from 1. Entry
      // 3 is thus the 200s and takes its letter from position 2 of the order string.
      EXPECT_EQ(table.ExtendedFieldOrder[3], (FieldOrderRange{"200", "299", std::string(1, c.order[2])}));
      EXPECT_EQ(table.ExtendedFieldOrder[10], (FieldOrderRange{"900", "999", "G"}));
    } else {
      EXPECT_EQ(table.ExtendedFieldOrder, c.ranges);
      // This array starts at index 0 without a filler, unlike the definitions, so the last index
      // is one less than the size.
      EXPECT_EQ(table.ExtendedFieldOrderLast, static_cast<int>(c.ranges.size()) - 1);
    }
  }
}

TEST(CacheNumbers, FiveColumnsKeepTheirLastCharacters) {
  // Numbers are padded on the left to five columns and lose what does not fit on the left. -12345
  // has six characters and drops its sign, so it would be read back as 12345.
  for (const auto& [n, text] : std::initializer_list<std::pair<std::int16_t, std::string_view>>{
           {-1, "   -1"}, {0, "    0"}, {12345, "12345"}, {-12345, "12345"}, {32767, "32767"}}) {
    EXPECT_EQ(internal::RightAlignNumber5(n), text);
  }
  EXPECT_EQ(internal::CacheNumber("   -1"), -1);
  EXPECT_EQ(internal::CacheNumber("12345"), 12345);
  // A column of blanks reads as zero, while a value above 32767, the largest for 16 bits, raises
  // CacheError instead of wrapping round.
  EXPECT_EQ(internal::CacheNumber("   "), 0);
  EXPECT_THROW(internal::CacheNumber("40000"), internal::CacheError);
}

TEST_F(ReadersTest, CacheKeepsElementsInUseMasksAndDatedFields) {
  // Four elements go in, and the second has Start -1, which marks it as out of use; it must not
  // come back from the cache.
  OneDefinition(B(), "008", "B",
                {{8, 4, 5, -1, 0, "", "Date 1"}, {-1, 1, 1, -1, 0, "*a*", "gone"}, {16, 3, 1, 2, 3, "*aa *", "Place"},
                 {36, 3, 1, -1, 0, "*eng*", "Language"}});
  B().Ffd[1].Mask = "  xx  ";
  B().Ffd[1].MinLength = B().Ffd[1].MaxLength = 40;
  B().VfdLast = B().VfdMax = 1;
  B().Vfd.assign(2, VfdEntry{});
  VfdEntry& v = B().Vfd[1];
  v.Tag = "265";
  v.Repeatable = "N";
  v.ObsoleteFlag = "Y";
  v.ObsoleteDates = {{}, {"BD", "1997"}, {"M", "2001"}};
  v.ObsoleteDateCount = 2;
  v.Formats = "BDM";
  v.Ind1Codes = "* *0*";
  v.SfdCodes = "aN*";
  OrvikAccess::ParseSubfieldOrder(o_, v, "{!ab}c");
  B().PtrHundred[2] = {1, 1};
  B().ObsoleteLast = B().ObsoleteMax = 1;
  B().Obsolete.assign(2, {});
  // The key is made of the tag, a two-digit start, a two-digit length and the code: 008, 16, 03
  // and "aa " with its padding blank.
  B().Obsolete[1] = {"0081603aa ", "1990", "B"};
  o_.CompressedTagTablePath(dir_ + "cache");
  std::filesystem::create_directories(dir_ + "cache");
  OrvikAccess::WriteCompressedTagTable(o_);

  const std::string text = testing_util::ReadBytes(dir_ + "cache/OrvikTagTableC.txt");
  // The 3 is the number of elements in use, not the four in memory, and the two 40s are the
  // lengths. The mask keeps its blanks at both ends, since each one stands for a position.
  EXPECT_NE(text.find("\r\n[    1008     3   40   40 B   xx  \r\n"), std::string::npos) << text;
  // A dated entry is written year first, so BD with 1997 becomes 1997BD, and "//" parts it from
  // the next.
  EXPECT_NE(text.find("\r\n[    1265NY1997BD//2001M 2 a\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("[BMandatoryFields]"), std::string::npos);

  // Clears the table, so what is checked below must have come from the file.
  OrvikAccess::EmptyTagTable(o_, B());
  OrvikAccess::ReadCompressedTagTable(o_);
  const FfdEntry& d = B().Ffd[1];
  EXPECT_EQ(d.Mask, "  xx  ");
  ASSERT_EQ(d.DataCount, 3);
  // A cache read leaves the element bound at 0 even though three elements are present, so code
  // that walks the elements has to go by DataCount.
  EXPECT_EQ(d.DataMax, 0);
  // Place was element 3 before the write and is 2 now, because the slot out of use was closed up.
  // An element index is not stable across the cache.
  EXPECT_EQ(d.Data[2], (FfdElement{16, 3, 1, 2, 3, "*aa *", "Place"}));
  EXPECT_EQ(d.Data[3].Name, "Language");
  const VfdEntry& back = B().Vfd[1];
  EXPECT_EQ(back.ObsoleteDateCount, 2);
  EXPECT_EQ(back.ObsoleteDates[2], (VfdDatedEntry{"M", "2001"}));
  EXPECT_EQ(back.Formats, "BDM");
  EXPECT_EQ(Groups(back), (std::vector<SfdOrderEntry>{{2, "ab"}, {0, "c"}}));
  EXPECT_EQ(back.SfdOrderLeadCodes, "a");
  EXPECT_EQ(back.Ind1Codes, "* *0*");
  EXPECT_EQ(B().Obsolete[1], (ObsoleteEntry{"0081603aa ", "1990", "B"}));
  EXPECT_EQ(B().PtrHundred[2], (TagPointer{1, 1}));
  EXPECT_EQ(B().MandatoryFields, "");
}

TEST_F(ReadersTest, ElementLinesOfThe2000Layout) {
  // The keys join tag and format, so 008B=40 sets the length of the 008 for format B.
  Write("cfg/bibsup.cfg", "[FixedFieldLengths]\n008B=40\n008A=40\n");
  Write("ils/fix.cfg",
        "[Status]\na=Increase\nc=Corrected\n_=Blank\n[Bare]\nno equals here\n[Empty]\n");
  Write("ils/tables/country.cfg", "[Country]\naa=Albania\nxxu=United States\n");
  // A line gives name, section, offset and length, and tabs part the lines. The offset counts from
  // 0 and Start from 1, so offset 5 is stored as Start 6.
  std::string lines =
      "Record status,Status,5,1\t"       // no comma after the length: skipped
      "record status,Status,6,1,\t"      // lower-case first character: skipped
      "Record status,Status,5,1,rest\t"  // Start 6
      "Bare,Bare,7,1,\t"                 // lines, none with "=": codes "*"
      "Empty,Empty,8,1,\t"               // no lines: no element
      "Place,Country,15,3,\t"
      "Date 1,<<<TEXT>>>,07,4,\t"
      "Nothing,<<<TEXT>>>,20,2,";
  OrvikAccess::AddFixedFieldValues2000(o_, B(), "B", "008", lines, Path("ils/fix.cfg"));
  ASSERT_EQ(B().FfdLast, 1);
  const FfdEntry& d = B().Ffd[1];
  EXPECT_EQ(d.Repeatable, "N");
  EXPECT_EQ(d.MaxLength, 40);
  // Status, Bare, Place and Date 1 remain. The line named Nothing adds no element.
  ASSERT_EQ(d.DataCount, 4);
  EXPECT_EQ(d.Data[1], (FfdElement{6, 1, 1, -1, 0, "*a*c* *", "Record status"}));
  EXPECT_EQ(d.Data[2].Codes, "*");
  // Codes are padded to the element's length, so aa becomes "aa " in this three-character element.
  // The check can then compare whole pieces of the field.
  EXPECT_EQ(d.Data[3], (FfdElement{16, 3, 1, -1, 0, "*aa *xxu*", "Place"}));
  EXPECT_EQ(d.Data[4], (FfdElement{8, 4, 5, -1, 0, "", "Date 1"}));

  // A second call for the same tag and format continues the definition.
  std::string more = "Status again,Status,9,1,";
  OrvikAccess::AddFixedFieldValues2000(o_, B(), "B", "008", more, Path("ils/fix.cfg"));
  // Tag and format match the last definition, so the new element is appended to it as the fifth.
  EXPECT_EQ(B().FfdLast, 1);
  EXPECT_EQ(B().Ffd[1].DataCount, 5);

  // Outside the bibliographic formats the mask holds the date entered on
  // file and the positions of the element lines.
  std::string authority = "Nothing,<<<TEXT>>>,20,2,";
  OrvikAccess::AddFixedFieldValues2000(o_, B(), "A", "008", authority, Path("ils/fix.cfg"));
  // The mask has 40 characters: 6 for the date, 14 blanks, xx for offset 20 with length 2, and 18
  // blanks. The line marks its positions although it makes no element, which is why the count
  // stays 0.
  EXPECT_EQ(B().Ffd[2].Mask, "xxxxxx" + std::string(14, ' ') + "xx" + std::string(18, ' '));
  EXPECT_EQ(B().Ffd[2].DataCount, 0);
  EXPECT_TRUE(t_.boxes.empty());
}

TEST_F(ReadersTest, ElementItemsOfTheEarlierLayout) {
  Write("cfg/bibsup.cfg", "[FixedFieldLengths]\n008A=40\n008H=3\n[000]\n05=Record status\n");
  Write("ils/tables/fix.cfg", "[000Status]\nMaxCodes=3\n0=a Increase\n1=c Corrected\n2=_ Blank\n[000Type]\n0=a\n");
  // Items are parted by "//" and their fields by blanks: section, offset, length and type. The
  // element's name comes from the supplement, whose section [000] has the offset 05 as its key.
  OrvikAccess::AddFixedFieldValues(o_, B(), "BDFMPSU", "000",
                                   "000Status 5 1 1//000Type 6 1 1//008HeadingSubject 15 1",
                                   Path("ils/tables/fix.cfg"));
  const FfdEntry& leader = B().Ffd[1];
  ASSERT_EQ(leader.DataCount, 1);  // no "MaxCodes" for 000Type, no type for the third item
  EXPECT_EQ(leader.Data[1], (FfdElement{6, 1, 1, -1, 0, "*a*c* *", "Record status"}));
  // The mask of a single-format 008 is as long as the field, and a field
  // shorter than the date entered on file is taken too.
  OrvikAccess::AddFixedFieldValues(o_, B(), "A", "008", "None 30 1 1", Path("ils/tables/fix.cfg"));
  // Offset 30 is marked after the six of the date and 24 blanks, and nine blanks fill the length
  // of 40.
  EXPECT_EQ(B().Ffd[2].Mask, "xxxxxx" + std::string(24, ' ') + "x" + std::string(9, ' '));
  OrvikAccess::AddFixedFieldValues(o_, B(), "H", "008", "None 1 1 1", Path("ils/tables/fix.cfg"));
  // With a length of 3 the mask is cut to the field: the date alone covers all of it, and the item
  // at offset 1 falls inside.
  EXPECT_EQ(B().Ffd[3].Mask, "xxx");
  EXPECT_TRUE(t_.boxes.empty());
}

TEST_F(ReadersTest, The006DefinitionsAreIndependentCopies) {
  TagTable& b = B();
  b.FfdLast = b.FfdMax = 8;
  b.Ffd.assign(9, FfdEntry{});
  const std::string formats[] = {"BDFMPSU", "B", "D", "F", "M", "P", "S", "U"};
  for (int i = 1; i <= 8; ++i) {
    FfdEntry& d = b.Ffd[static_cast<std::size_t>(i)];
    d.Tag = "008";
    d.Format = formats[i - 1];
    // The Starts are chosen around the range that is carried over: 19 and 35 are its two ends,
    // while 8 and 36 lie outside.
    d.Data = {{}, {19, 4, 2, -1, 0, "* *a*", "Illustrations"}, {36, 3, 1, -1, 0, "*eng*", "Language"},
              {8, 4, 5, -1, 0, "", "Date 1"}, {35, 1, 1, -1, 0, "*0*", "Biography"}};
    d.DataCount = 4;
  }
  b.Ptr008 = {1, 8};
  OrvikAccess::Derive006Definitions(o_);
  // Seven definitions follow the eight 008 ones. Index 1, shared by all formats, has no 006
  // counterpart.
  EXPECT_EQ(b.Ptr006, (TagPointer{9, 15}));
  std::string made;
  for (int i = 9; i <= 15; ++i) made += b.Ffd[static_cast<std::size_t>(i)].Format + " ";
  EXPECT_EQ(made, "at m gkor cdij ef s p ");
  const FfdEntry& books = b.Ffd[9];
  EXPECT_EQ(books.Tag, "006");
  EXPECT_EQ(books.MaxLength, 18);
  // The shift is 17: Start 19 becomes 2 and 35 becomes 18, the last position of the field. The
  // elements outside that range stay in their slots with Start -1.
  EXPECT_EQ(books.Data[1].Start, 2);
  EXPECT_EQ(books.Data[2].Start, -1);
  EXPECT_EQ(books.Data[3].Start, -1);
  EXPECT_EQ(books.Data[4].Start, 18);
  // Alters the copy and then looks at the 008 definition it was made from, which would change as
  // well if the two shared their elements.
  b.Ffd[9].Data[1].Codes = "*changed*";
  EXPECT_EQ(b.Ffd[2].Data[1].Codes, "* *a*");

  TagTable& h = OrvikAccess::H(o_);
  OrvikAccess::EmptyTagTable(o_, h);
  EXPECT_EQ(h.Kind, "H");
  // An emptied table keeps one slot, the filler at index 0, so that the next definition is added
  // at 1.
  EXPECT_EQ(h.Ffd.size(), 1u);
}

TEST_F(ReadersTest, ElementsGrowByTenAndAreFoundByStart) {
  OneDefinition(B(), "008", "BDFMPSU", {});
  B().Ffd[1].DataMax = 0;
  B().Ffd[1].Data.resize(1);
  for (int i = 1; i <= 11; ++i) {
    ASSERT_TRUE(OrvikAccess::AddFixedFieldElement(o_, B(), static_cast<std::int16_t>(i * 2), 1, "e", 1));
    // Room grows in steps of ten: the first element takes the bound from 0 to 10, and the eleventh
    // takes it to 20.
    EXPECT_EQ(B().Ffd[1].DataMax, i <= 10 ? 10 : 20);
  }
  EXPECT_EQ(B().Ffd[1].Data[1].FirstObsolete, -1);
  // Both start at -1, so a result of 0 shows that the search wrote it.
  std::int16_t definition = -1;
  std::int16_t element = -1;
  // The Starts are 2, 4, 6 and so on, so 6 is the third element and 7 matches none. An element of
  // 0 means not found, and so does a definition of 0 for a format that is absent.
  OrvikAccess::FindBib008Element(o_, definition, element, "BDFMPSU", 6);
  EXPECT_EQ(definition, 1);
  EXPECT_EQ(element, 3);
  OrvikAccess::FindBib008Element(o_, definition, element, "BDFMPSU", 7);
  EXPECT_EQ(element, 0);
  OrvikAccess::FindBib008Element(o_, definition, element, "M", 19);
  EXPECT_EQ(definition, 0);
}

TEST_F(ReadersTest, ObsoleteCodesOf007And008Lines) {
  OneDefinition(B(), "008", "B",
                {{7, 1, 1, -1, 0, "*a*b*c*", "Type of date"},
                 {16, 3, 1, -1, 0, "*aa *xxu*", "Place"},
                 {23, 2, 1, -1, 0, "*an*bd*", "Composition"},
                 {36, 3, 1, -1, 0, "*eng*fre*", "Language"}});
  // A line gives offset, length, codes and year, so 6 1 cd 1990 concerns Start 7. The second line
  // has no year and the third has a key that is not a number; neither counts, and a and b keep
  // their "*".
  Write("cfg/bibobs.cfg",
        "[008B]\n1=6 1 cd 1990\n2=6 1 a\nx0=6 1 b 1990\n3=22 2 bdzz 2001\n"
        "[CountryObsolete]\n1=xxu United States\n2=zz\n"
        "[LanguageObsolete]\n1=fre 1987 French\n2=eng word\n3=ger 1990-1995\n");
  OrvikAccess::ReadObsoleteFixedFieldCodes2000(o_, B(), "008", "B");
  const FfdEntry& d = B().Ffd[1];
  // c was valid and has its mark turned to "+"; d was not in the list and is appended with the
  // same mark.
  EXPECT_EQ(d.Data[1].Codes, "*a*b*c+d+");
  // These are indexes into the Obsolete list, where the entries for c and d stand at 1 and 2.
  EXPECT_EQ(d.Data[1].FirstObsolete, 1);
  EXPECT_EQ(d.Data[1].LastObsolete, 2);
  // A one-code element of two positions takes its codes two at a time.
  EXPECT_EQ(d.Data[3].Codes, "*an*bd+zz+");
  EXPECT_EQ(MarkOf(d.Data[2].Codes, "xxu"), '^');
  EXPECT_EQ(MarkOf(d.Data[4].Codes, "fre"), '+');
  // A text that is not a single year counts as undated: eng with a word and ger with a span of
  // years both get "^" and no entry in the Obsolete list.
  EXPECT_EQ(MarkOf(d.Data[4].Codes, "eng"), '^');
  EXPECT_EQ(MarkOf(d.Data[4].Codes, "ger"), '^');
  const std::vector<ObsoleteEntry> entries(B().Obsolete.begin() + 1, B().Obsolete.begin() + 1 + B().ObsoleteLast);
  // A dated language keeps its year, so that the check can report it.
  EXPECT_EQ(entries, (std::vector<ObsoleteEntry>{{"0080701c", "1990", "B"},
                                                 {"0080701d", "1990", "B"},
                                                 {"0082302bd", "2001", "B"},
                                                 {"0082302zz", "2001", "B"},
                                                 {"0083603fre", "1987", "B"}}));
  // Undated codes make no entry, so the country element has no range to point to and keeps -1.
  EXPECT_EQ(d.Data[2].FirstObsolete, -1);

  // The earlier layout reads the same lines under "MaxCodes", from key 1.
  OneDefinition(B(), "008", "B", {{7, 1, 1, -1, 0, "*a*b*c*", "Type of date"}});
  B().ObsoleteLast = B().ObsoleteMax = 0;
  B().Obsolete.assign(1, {});
  // MaxCodes=2 makes keys 1 and 2 count. The lines for a at key 0 and d at key 3 are passed over,
  // so a keeps "*" and d is not added.
  Write("cfg/bibobs.cfg", "[008B]\nMaxCodes=2\n0=6 1 a 1980\n1=6 1 b 1990\n2=6 1 c 1995\n3=6 1 d 1999\n");
  OrvikAccess::ReadObsoleteFixedFieldCodes(o_, B(), "008", "B");
  EXPECT_EQ(B().Ffd[1].Data[1].Codes, "*a*b+c+");
}

TEST_F(ReadersTest, AFullObsoleteListShowsItsBoxAndEndsTheReader) {
  OneDefinition(B(), "008", "B", {{7, 1, 1, -1, 0, "*a*b*", "Type of date"}});
  // 32767 is the largest 16-bit index, so the list with its 32768 slots cannot be given one more
  // entry.
  B().ObsoleteLast = B().ObsoleteMax = 32767;
  B().Obsolete.resize(32768);
  Write("cfg/bibobs.cfg", "[008B]\n1=6 1 ab 1990\n");
  OrvikAccess::ReadObsoleteFixedFieldCodes2000(o_, B(), "008", "B");
  EXPECT_EQ(t_.boxes, (std::vector<std::string>{
                          "RTTVObsoleteFFI 1|Attempting to resize: X.Obsolete(0 To X.ObsoleteMax)\nOverflow"}));
  // The mark made stays; the entry that found no room is not counted.
  EXPECT_EQ(B().Ffd[1].Data[1].Codes, "*a+b*");
  EXPECT_EQ(B().ObsoleteLast, 32767);
  EXPECT_EQ(B().Ffd[1].Data[1].FirstObsolete, -1);
}

TEST_F(ReadersTest, VariableFieldsOfThe2000Layout) {
  Write("ils/tables/master.cfg",
        "[Bibliographic Fields]\n1=245 1 Title\nx=246 1 Ignored\n2=100 0 Main\n3=500 1 Note\n4=250 0 Edition\n"
        "[Mandatory Bibliographic Fields]\n1=245\n2=100 Main entry\n3=24\n4=2450\n");
  Write("ils/tables/bmarc2xx.cfg",
        "[245Ind1]\n1=_ No\n2=0 x\n3=1 x\n[245Ind2]\n1=0\n2=_\n3=1\n100=9\n"
        "[245]\n1=a 1M Title\n2=b 0- Remainder\n3=c 0- Statement\n");
  Write("ils/tables/bmarc1xx.cfg", "[100Ind1]\n1=1\n2=_\n");
  // Codes are named without separators, so 04 means the values 0 and 4. The line without a year
  // and the one for indicator 3 leave no trace in the entries below.
  Write("cfg/bibobs.cfg",
        "[Fields]\n245=BDFM 1995//SU 2001\n500=BDFMPSU\n"
        "[Indicators]\n1=245 2 04 BDFM 1990\n2=245 2 04 BDFM\n3=245 3 0 BDFM 1990\n"
        "[Subfields]\n245=xyy BD 1980\n");
  Write("cfg/bibsup.cfg",
        "[SfdNotRequiredBefore]\n245a=BD 2000\n[SfdRepeatableBefore]\n245b=NONE\n[SubfieldOrder]\n245={#ab}{!cd}\n");
  OrvikAccess::ReadVariableFieldDefinitions2000(o_, B(), "B");
  EXPECT_EQ(B().MandatoryFields, "245 100");
  ASSERT_EQ(B().VfdLast, 4);
  // Listed out of hundred order, the range of the 2xx covers the 100.
  EXPECT_EQ(B().PtrHundred[2], (TagPointer{1, 4}));
  EXPECT_EQ(B().PtrHundred[1], (TagPointer{2, 2}));
  const VfdEntry& title = B().Vfd[1];
  EXPECT_EQ(title.Repeatable, "Y");
  EXPECT_EQ(title.ObsoleteFlag, "Y");
  EXPECT_EQ(title.Formats, "BDFMSU");
  EXPECT_EQ(title.ObsoleteDates[1], (VfdDatedEntry{"BDFM", "1995"}));
  EXPECT_EQ(title.ObsoleteDates[2], (VfdDatedEntry{"SU", "2001"}));
  EXPECT_EQ(title.Ind1Codes, "* *0*1*");
  // The codes keep the order of the file. 0 has its mark turned to "+", 4 is added as obsolete,
  // and the 9 under key 100 is not read.
  EXPECT_EQ(title.Ind2Codes, "0+ *1*4+");
  // Each subfield is its code, Y or N for repeatable, and a mark. The obsolete x and y are added
  // with N; y is written twice in the file but appears once here, though the Obsolete list gets an
  // entry for both.
  EXPECT_EQ(title.SfdCodes, "aY*bN*cN*xN+yN+");
  EXPECT_EQ(title.SfdMandatory, "a+");
  EXPECT_EQ(Groups(title), (std::vector<SfdOrderEntry>{{1, "ab"}, {2, "cd"}}));
  EXPECT_EQ(B().Vfd[2].Ind1Codes, "1* *");
  EXPECT_EQ(B().Vfd[3].Formats, "") << "a dated part without a blank names no format";
  const std::vector<ObsoleteEntry> entries(B().Obsolete.begin() + 1, B().Obsolete.begin() + 1 + B().ObsoleteLast);
  EXPECT_EQ(entries, (std::vector<ObsoleteEntry>{{"24520", "1990", "BDFM"},
                                                 {"24524", "1990", "BDFM"},
                                                 {"245x", "1980", "BD"},
                                                 {"245y", "1980", "BD"},
                                                 {"245y", "1980", "BD"},
                                                 {"245aM", "2000", "BD"}}));
  EXPECT_EQ(title.Ind2ObsoleteFirst, 1);
  EXPECT_EQ(title.Ind2ObsoleteLast, 2);
  EXPECT_EQ(title.SfdObsoleteFirst, 3);
  EXPECT_EQ(title.SfdObsoleteLast, 6);
}

TEST_F(ReadersTest, VariableFieldsOfTheEarlierLayoutStopAtAGap) {
  // The keys run from 0 here, and the missing key 2 ends the list, so 500 is not read. A short tag
  // such as 24 is passed over without ending the mandatory list, and 100 after it still counts.
  Write("ils/tables/master.cfg",
        "[Bibliographic Fields]\n0=245 1 Title\n1=100 0 Main\n3=500 1 Note\n"
        "[Mandatory Bibliographic Fields]\n0=245\n1=24\n2=100 Main\n");
  Write("ils/tables/bmarc2xx.cfg", "[245Ind1]\n0=_\n1=0\n[245Ind2]\n1=0\n[245]\n0=a 0-\n1=b 1-\n");
  // Here MaxCodes=3 sets the end, so a gap does not stop the reader: keys 1 and 3 are taken, and
  // key 4 lies beyond.
  Write("cfg/bibobs.cfg", "[Indicators]\nMaxCodes=3\n1=245 1 0 B 1990\n3=245 1 _ B 1991\n4=245 1 0 B 1992\n");
  OrvikAccess::ReadVariableFieldDefinitions(o_, B(), "B");
  EXPECT_EQ(B().VfdLast, 2);
  EXPECT_EQ(B().MandatoryFields, "245 100");
  const VfdEntry& title = B().Vfd[1];
  // Both values have turned to "+", the blank through the line at key 3, where it is written as an
  // underscore.
  EXPECT_EQ(title.Ind1Codes, "* +0+");
  EXPECT_EQ(title.Ind2Codes, "") << "a section starting at key 1";
  EXPECT_EQ(title.SfdCodes, "aN*bY*");
  EXPECT_EQ(B().ObsoleteLast, 2);
}

}  // namespace
}  // namespace quillmend::validation
