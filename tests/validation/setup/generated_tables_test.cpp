// The generated MARC 21 tables (data/), loaded as a site would load them.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "platform/profile_file.h"
#include "validation/orvik_class_utf8.h"
#include "validation/validator_test_util.h"

namespace quillmend::validation {
namespace {

using testing_util::GeneratedTables;
using testing_util::MarkOf;
using testing_util::TestContext;

// GoogleTest builds a new fixture for each test, so the tables are loaded afresh every time and a
// test may alter them freely. The scratch folder and context come first among the members because
// the tables and the validator are built from them.
class GeneratedTablesTest : public ::testing::Test {
 protected:
  GeneratedTablesTest() : tables_(t_.scratch.path()), o_(t_.context) {
    tables_.PointAt(o_);
    // Set before the load on purpose: the first test expects reading the tables to switch it off
    // again.
    o_.ForceUndefinedFixedFieldsToBlank(true);
    o_.ReadTagTables();
  }

  // Finds the entry through the hundreds index, so "245" searches just the range at index 2.
  // Entries are numbered from one and a range of {0, 0} means none, which the i > 0 condition
  // turns into an empty loop. The tag must begin with a digit. A miss records a failure and
  // returns an empty static entry, so the reference stays valid and the test goes on.
  const VfdEntry& Field(TagTable& table, std::string_view tag) {
    const TagPointer& p = table.PtrHundred[static_cast<std::size_t>(tag[0] - '0')];
    for (int i = p.First; i <= p.Last && i > 0; ++i) {
      if (table.Vfd[static_cast<std::size_t>(i)].Tag == tag) return table.Vfd[static_cast<std::size_t>(i)];
    }
    ADD_FAILURE() << "no " << tag;
    static const VfdEntry none;
    return none;
  }
  // `start` is counted from one, so leader/06 is asked for as 7. The format must equal the whole
  // format string of the entry: "BDFMPSU" is not found by "B".
  const FfdElement& Element(TagTable& table, std::string_view tag, std::string_view format, int start) {
    for (int i = 1; i <= table.FfdLast; ++i) {
      const FfdEntry& d = table.Ffd[static_cast<std::size_t>(i)];
      if (d.Tag != tag || d.Format != format) continue;
      for (int k = 1; k <= d.DataCount; ++k) {
        if (d.Data[static_cast<std::size_t>(k)].Start == start) return d.Data[static_cast<std::size_t>(k)];
      }
    }
    ADD_FAILURE() << "no " << tag << " " << format << " element at " << start;
    static const FfdElement none;
    return none;
  }

  TestContext t_;
  GeneratedTables tables_;
  OrvikClassUtf8 o_;
};

TEST_F(GeneratedTablesTest, FixedFieldGroupsFollowEachOther) {
  TagTable& b = OrvikAccess::B(o_);
  // Both ends of a range are included, and the groups leave no gap: 1 for the leader, 2 to 16 for
  // the 007, 17 to 23 for the 008 and 24 to 30 for the 006.
  EXPECT_EQ(b.Ptr000, (TagPointer{1, 1}));
  EXPECT_EQ(b.Ptr007, (TagPointer{2, 16}));  // fifteen categories
  EXPECT_EQ(b.Ptr008, (TagPointer{17, 23}));  // seven materials
  EXPECT_EQ(b.Ptr006, (TagPointer{24, 30}));
  std::string formats;
  for (int i = b.Ptr006.First; i <= b.Ptr006.Last; ++i) formats += b.Ffd[static_cast<std::size_t>(i)].Format + " ";
  // Every group of letters is the set of 006/00 codes that share one layout, for instance "cdij"
  // for music and sound recordings. The order matches that of the materials in the 008 group,
  // which the 006 test below relies on.
  EXPECT_EQ(formats, "at m ef cdij s gkor p ");
  for (TagTable* other : {&OrvikAccess::A(o_), &OrvikAccess::H(o_)}) {
    EXPECT_EQ(other->Ptr000, (TagPointer{1, 1}));
    EXPECT_EQ(other->Ptr008, (TagPointer{2, 2}));
    EXPECT_EQ(other->Ptr007, (TagPointer{0, 0}));
    EXPECT_EQ(other->Ptr006, (TagPointer{0, 0}));
  }
  // No all-formats 008 mask comes before the materials' own.
  EXPECT_FALSE(o_.ForceUndefinedFixedFieldsToBlank());
}

TEST_F(GeneratedTablesTest, MasksLengthsAndElements) {
  TagTable& b = OrvikAccess::B(o_);
  EXPECT_EQ(b.Ffd[1].Mask, std::string(24, 'x'));
  // In a mask "x" is a defined position and a blank an undefined one. Here offsets 7 to 9 and 19
  // of the authority leader are undefined.
  EXPECT_EQ(OrvikAccess::A(o_).Ffd[1].Mask, "xxxxxxx   xxxxxxxxx xxxx");
  EXPECT_EQ(OrvikAccess::H(o_).Ffd[1].Mask, "xxxxxxx  xxxxxxxxxx xxxx");
  const FfdEntry& map = b.Ffd[2];
  EXPECT_EQ(map.Format, "a");
  EXPECT_EQ(map.Repeatable, "Y");
  EXPECT_EQ(map.MinLength, 8);
  EXPECT_EQ(map.Mask, "xx xxxxx");
  const FfdEntry& electronic = b.Ffd[3];
  EXPECT_EQ(electronic.MinLength, 6);
  // The minimum and maximum differ because this 007 may end early, after 6 of its 14 characters.
  EXPECT_EQ(electronic.MaxLength, 14);
  const FfdEntry& authority008 = OrvikAccess::A(o_).Ffd[2];
  EXPECT_EQ(authority008.Mask, "xxxxxxxxxxxxxxxxxx          xx xxx    xx");

  struct Case {
    std::string_view tag, format;
    int start, length, type;
    std::string_view codes_begin;
  };
  // Starts count from one, so the 008 element at 36 with length 3 is the language code at
  // 008/35-37. Code lists are long, so just their beginning is given; an empty string stands for
  // an element without a list.
  const Case cases[] = {
      {"000", "BDFMPSU", 18, 1, 1, "* *1*2*3*4*5*7*8*u*z*"},
      {"000", "BDFMPSU", 21, 4, 1, "*4500*"},
      {"007", "c", 7, 3, 8, "*mmm*nnn*|||*"},
      {"007", "f", 4, 2, 2, "* *a*b*"},
      {"007", "h", 7, 3, 4, ""},
      {"007", "m", 18, 6, 9, ""},
      {"007", "r", 10, 2, 1, "*aa*da*"},
      {"008", "B", 1, 6, 2, "*0*1*2*"},
      {"008", "B", 8, 4, 5, ""},
      {"008", "B", 12, 4, 6, ""},
      {"008", "B", 19, 4, 2, "* *a*b*"},
      {"008", "B", 16, 3, 1, "*aa *abc*"},  // two-letter codes filled to three
      {"008", "B", 36, 3, 1, "*   *aar*"},
      {"008", "F", 19, 3, 3, "*000*nnn*"},
      {"008", "P", 23, 2, 1, "*  *aa*"},
      {"008", "M", 19, 2, 1, "*an*bd*"},
      {"008", "H", 9, 4, 10, ""},
      {"008", "H", 18, 3, 12, ""},
      {"008", "H", 27, 6, 11, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::string(c.format) + " " + std::to_string(c.start));
    // The H rows are holdings 008 elements, which are in a table of their own.
    TagTable& table = c.format == "H" ? OrvikAccess::H(o_) : b;
    const FfdElement& e = Element(table, c.tag, c.format, c.start);
    EXPECT_EQ(e.Length, c.length);
    EXPECT_EQ(e.ElementType, c.type);
    EXPECT_TRUE(e.Codes.starts_with(c.codes_begin)) << e.Codes.substr(0, 40);
    // Any string starts with an empty one, so the check above proves nothing for these rows and
    // the list must be compared outright.
    if (c.codes_begin.empty()) {
      EXPECT_EQ(e.Codes, "");
    }
  }
}

TEST_F(GeneratedTablesTest, ObsoleteElementsAreMarkedAndDated) {
  TagTable& b = OrvikAccess::B(o_);
  // Leader/06 "b" since 1995 and leader/19 "r" since 2008.
  const FfdElement& type = Element(b, "000", "BDFMPSU", 7);
  // The mark follows its code: "t*" is current and "b+" is obsolete from a certain year.
  EXPECT_TRUE(type.Codes.ends_with("*t*b+"));
  const FfdElement& multipart = Element(b, "000", "BDFMPSU", 20);
  EXPECT_EQ(multipart.Codes, "* *a*b*c*r+");
  // The key is built from the tag, the start and length in two digits each, and the code: 000, 07,
  // 01 and b. FirstObsolete and LastObsolete are indexes into this shared list.
  EXPECT_EQ(b.Obsolete[static_cast<std::size_t>(type.FirstObsolete)], (ObsoleteEntry{"0000701b", "1995", "BDFMPSU"}));
  EXPECT_EQ(b.Obsolete[static_cast<std::size_t>(multipart.LastObsolete)],
            (ObsoleteEntry{"0002001r", "2008", "BDFMPSU"}));
  // Obsolete countries and languages have no year: obsolete for every
  // record, in every material's 008.
  for (std::string_view format : {"B", "S", "U"}) {
    // The caret is the mark for obsolete without a year, as against the plus for a dated one.
    EXPECT_EQ(MarkOf(Element(b, "008", format, 16).Codes, "cn "), '^') << format;
    EXPECT_EQ(MarkOf(Element(b, "008", format, 36).Codes, "esk"), '^') << format;
  }
  // "ai" was given again to another country: it stays current.
  EXPECT_EQ(MarkOf(Element(b, "008", "B", 16).Codes, "ai "), '*');

  const VfdEntry& series = Field(b, "440");
  EXPECT_EQ(series.ObsoleteFlag, "Y");
  EXPECT_EQ(series.Formats, "BDFMPSU");
  // An assertion that stops the test, since entry 1 is read next; the dates count from one.
  ASSERT_EQ(series.ObsoleteDateCount, 1);
  EXPECT_EQ(series.ObsoleteDates[1], (VfdDatedEntry{"BDFMPSU", "2008"}));
  EXPECT_EQ(series.Ind2Codes, "0*1*2*3*4*5*6*7*8*9*");

  const VfdEntry& personal = Field(b, "100");
  EXPECT_EQ(personal.Ind1Codes, "0*1*3*2+");
  // For an indicator the key is the tag, the indicator number and the value, so 100, 1 and 2 give
  // "10012". The value is marked "2+" in the code list above.
  EXPECT_EQ(b.Obsolete[static_cast<std::size_t>(personal.Ind1ObsoleteFirst)], (ObsoleteEntry{"10012", "1996", "BDFMPSU"}));
  const VfdEntry& title = Field(b, "245");
  // Both $d and $e read as not repeatable and obsolete. A subfield key is shorter than the others,
  // just the tag and the code.
  EXPECT_NE(title.SfdCodes.find("dN+eN+"), std::string::npos);
  EXPECT_EQ(b.Obsolete[static_cast<std::size_t>(title.SfdObsoleteFirst)].Key, "245d");
  // Index 0 is not a real entry, so a last index of 0 means the authority table has no obsolete
  // codes.
  EXPECT_EQ(OrvikAccess::A(o_).ObsoleteLast, 0);
}

TEST_F(GeneratedTablesTest, VariableFieldsCarryIndicatorsSubfieldsAndOrders) {
  TagTable& b = OrvikAccess::B(o_);
  EXPECT_EQ(b.MandatoryFields, "008 040 245");
  EXPECT_EQ(OrvikAccess::A(o_).MandatoryFields, "008 040");
  EXPECT_EQ(OrvikAccess::H(o_).MandatoryFields, "004 008 852");
  // No 9XX field is defined, and the empty range shows it.
  EXPECT_EQ(b.PtrHundred[9], (TagPointer{0, 0}));

  const VfdEntry& isbn = Field(b, "020");
  EXPECT_EQ(isbn.Repeatable, "Y");
  EXPECT_EQ(isbn.Ind1Codes, "* *");
  // Read in threes, "aN*" is a single $a and "qY*" a repeatable $q, both current.
  EXPECT_EQ(isbn.SfdCodes, "aN*cN*qY*zY*6N*8Y*");
  EXPECT_EQ(isbn.Formats, "BDFMPSU");
  const VfdEntry& source = Field(b, "040");
  EXPECT_EQ(source.SfdMandatory, "a*c*");

  const VfdEntry& personal = Field(b, "100");
  // Entry 0 is a placeholder, so the slice begins at 1 and takes SfdOrderLast entries.
  const std::vector<SfdOrderEntry> groups(personal.SfdOrder.begin() + 1,
                                          personal.SfdOrder.begin() + 1 + personal.SfdOrderLast);
  EXPECT_EQ(groups, (std::vector<SfdOrderEntry>{{0, "6a"}, {1, "bcdgq"}, {0, "{eu4"}, {2, "tfgklnp"}}));
  EXPECT_EQ(personal.SfdOrderLeadCodes, "t");

  const VfdEntry& heading = Field(OrvikAccess::A(o_), "150");
  EXPECT_EQ(heading.Formats, "A");
  EXPECT_EQ(heading.Repeatable, "N");
  const VfdEntry& location = Field(OrvikAccess::H(o_), "852");
  EXPECT_EQ(location.Formats, "H");
  EXPECT_EQ(location.Ind1Codes.substr(0, 5), "* *0*");
}

TEST_F(GeneratedTablesTest, The006CopiesTakeTheMaterialPositions) {
  TagTable& b = OrvikAccess::B(o_);
  // Numbers 17 and 24 are the first of the 008 and 006 groups, so both describe books.
  const FfdEntry& books008 = b.Ffd[17];
  const FfdEntry& books006 = b.Ffd[24];
  EXPECT_EQ(books006.Tag, "006");
  EXPECT_EQ(books006.Repeatable, "Y");
  EXPECT_EQ(books006.MinLength, 18);
  EXPECT_EQ(books006.DataCount, books008.DataCount);
  for (int k = 1; k <= books008.DataCount; ++k) {
    const FfdElement& from = books008.Data[static_cast<std::size_t>(k)];
    const FfdElement& to = books006.Data[static_cast<std::size_t>(k)];
    // An 008 start of 19 to 35 is specific to the material and moves down by 17, to 2 to 18 in the
    // 006: 19 becomes 2 and 35 becomes 18. Elements common to all materials, such as the language
    // at 36, have no place in the 006 and get -1, but they keep their slot and their codes.
    EXPECT_EQ(to.Start, from.Start > 18 && from.Start < 36 ? from.Start - 17 : -1) << from.Name;
    EXPECT_EQ(to.Codes, from.Codes);
  }
}

// The load has already run in the fixture's constructor, so a box raised by it would be in the
// list by now.
TEST_F(GeneratedTablesTest, LoadRaisesNoMessageBox) { EXPECT_TRUE(t_.boxes.empty()); }

TEST(GeneratedCodesFile, NamesTheLanguagesAndDefinesTheLccnPrefixesInEveryPadding) {
  const std::string codes = std::string(QM_REPO_DATA_DIR) + "/validation/codes.cfg";
  EXPECT_EQ(platform::GetProfileKeyNames(codes, "LanguagesByCode").size(), 484u);
  EXPECT_EQ(platform::GetProfileString(codes, "LanguagesByCode", "eng"), "English");
  EXPECT_EQ(platform::GetProfileString(codes, "LanguagesByCode", "spa"), "Spanish; Castilian");
  // AnBB, AnB and An are separate keys, and a lookup needs the exact one; just their presence is
  // tested here, not their value.
  for (const char* key : {"BsnB", "Bsn", "AnBB", "AnB", "An", "Bagr", "AshB"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(platform::GetProfileString(codes, "LccnPrefix", key).has_value());
  }
  EXPECT_FALSE(platform::GetProfileString(codes, "LccnPrefix", "BnB").has_value());  // n names authorities
}

// The keys of the language names and of the articles are comparison forms
// made by the generator; the validator makes its own from record text, and
// the two must agree.
TEST(GeneratedCodesFile, KeysTheLanguageNamesAndArticlesByTheValidatorsComparisonForm) {
  const std::string codes = std::string(QM_REPO_DATA_DIR) + "/validation/codes.cfg";
  marc::Utf8MarcRecordClass record;
  record.CharacterSetOut("U");
  const std::vector<std::string> names = platform::GetProfileKeyNames(codes, "LanguagesByName");
  EXPECT_GT(names.size(), 500u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Putting a key through the normalization again must leave it as it is. A key that changed
    // could not be found from record text.
    EXPECT_EQ(record.NormString(name, true, "V"), name);
    const auto code = platform::GetProfileString(codes, "LanguagesByName", name);
    // Stops before `code` is dereferenced below if the name has no entry.
    ASSERT_TRUE(code.has_value());
    EXPECT_TRUE(platform::GetProfileString(codes, "LanguagesByCode", *code).has_value());
  }
  // These names are written as a record might have them and normalized before the lookup. They
  // cover two names for one code, a qualifier in parentheses present or left out, an apostrophe
  // and a letter outside ASCII.
  for (const auto& [name, code] : std::vector<std::pair<std::string, std::string>>{
           {"English", "eng"}, {"Spanish", "spa"}, {"Castilian", "spa"}, {"English, Old (ca. 450-1100)", "ang"},
           {"English, Old", "ang"}, {"Gwich'in", "gwi"}, {"Volap\xc3\xbck", "vol"}, {"Greek, Modern", "gre"}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(platform::GetProfileString(codes, "LanguagesByName", record.NormString(name, true, "V")), code);
  }

  std::ifstream list(std::string(QM_REPO_DATA_DIR) + "/../tools/data/initial_articles.txt");
  // Without this a missing list would let the loop below run zero times.
  ASSERT_TRUE(list);
  std::size_t articles = 0;
  // Each line of the list is a language code followed by its articles, and the first character of
  // an article gives its kind. With code eng, "=the" becomes the key THE_ENG with the entry "D".
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string code;
    words >> code;
    for (std::string item; words >> item;) {
      const std::string key = record.NormString(item.substr(1), true, "V") + "_" + common::AsciiUpper(code);
      SCOPED_TRACE(key);
      // A first character other than "=" or "+" also falls to "I*", so an article written without
      // its sign would lose its first letter in the key above.
      const std::string entry = item[0] == '=' ? "D" : item[0] == '+' ? "I" : "I*";
      EXPECT_EQ(platform::GetProfileString(codes, "InitialArticles", key), entry);
      ++articles;
    }
  }
  // The loop proves that the listed articles are in the file; comparing the counts proves that the
  // file has no others.
  EXPECT_EQ(platform::GetProfileKeyNames(codes, "InitialArticles").size(), articles);
  // Fixed examples, independent of how the loop derives its keys and entries.
  EXPECT_EQ(platform::GetProfileString(codes, "InitialArticles", "THE_ENG"), "D");
  EXPECT_EQ(platform::GetProfileString(codes, "InitialArticles", "L_FRE"), "D");
  EXPECT_EQ(platform::GetProfileString(codes, "InitialArticles", "EIN_GER"), "I*");
}

}  // namespace
}  // namespace quillmend::validation
