// Loading the tag tables: the choice between the cache and a rebuild, the
// errors of a load that cannot be made, and the cache's round trip.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "validation/orvik_class_utf8.h"
#include "validation/validator_test_util.h"

namespace quillmend::validation {
namespace {

namespace fs = std::filesystem;
using testing_util::GeneratedTables;
using testing_util::ReadBytes;
using testing_util::SetFileTime;
using testing_util::TestContext;
using testing_util::WriteBytes;

// Everything a table holds that a load gives it, in one text; the upper
// bounds of the arrays and the elements out of use are left out, since a
// cache read closes them up, and so is the field order, which the rule
// reader reads, not the load.
std::string Describe(const TagTable& t) {
  // The result is plain text, so two loads can be compared after the tables themselves have been
  // overwritten, and a difference can be reported by line.
  std::ostringstream s;
  const auto ptr = [&](const TagPointer& p) { s << p.First << "-" << p.Last << " "; };
  s << t.FfdLast << " " << t.VfdLast << " " << t.ObsoleteLast << " [" << t.MandatoryFields << "] ";
  for (const TagPointer* p : {&t.Ptr000, &t.Ptr006, &t.Ptr007, &t.Ptr008}) ptr(*p);
  for (const TagPointer& p : t.PtrHundred) ptr(p);
  s << "\n";
  // The tables count from 1: slot 0 is a filler, and a Last field holds the last index in use. The
  // loops therefore include that index and stay off any spare room behind it.
  for (int i = 1; i <= t.FfdLast; ++i) {
    const FfdEntry& d = t.Ffd[static_cast<std::size_t>(i)];
    s << d.Tag << "|" << d.Repeatable << "|" << d.Format << "|" << d.MinLength << "|" << d.MaxLength << "|" << d.Mask
      << "\n";
    for (int k = 1; k <= d.DataCount; ++k) {
      const FfdElement& e = d.Data[static_cast<std::size_t>(k)];
      // An element out of use has a negative Start. A rebuilt table may still hold such slots
      // while the cache leaves them out, so they are skipped here; DataCount is not written
      // either, as it would differ.
      if (e.Start < 0) continue;
      s << "  " << e.Start << " " << e.Length << " " << e.ElementType << " " << e.FirstObsolete << " "
        << e.LastObsolete << " <" << e.Name << "> " << e.Codes << "\n";
    }
  }
  for (int i = 1; i <= t.VfdLast; ++i) {
    const VfdEntry& v = t.Vfd[static_cast<std::size_t>(i)];
    s << v.Tag << "|" << v.Repeatable << "|" << v.ObsoleteFlag << "|" << v.Formats << "|" << v.Ind1ObsoleteFirst << ","
      << v.Ind1ObsoleteLast << v.Ind1Codes << "|" << v.Ind2ObsoleteFirst << "," << v.Ind2ObsoleteLast << v.Ind2Codes
      << "|" << v.SfdObsoleteFirst << "," << v.SfdObsoleteLast << v.SfdCodes << "|" << v.SfdMandatory << "|"
      << v.SfdOrderLeadCodes;
    for (int k = 1; k <= v.ObsoleteDateCount; ++k) {
      s << " " << v.ObsoleteDates[static_cast<std::size_t>(k)].Date << v.ObsoleteDates[static_cast<std::size_t>(k)].Text;
    }
    for (int k = 1; k <= v.SfdOrderLast; ++k) {
      s << " " << v.SfdOrder[static_cast<std::size_t>(k)].GroupType << v.SfdOrder[static_cast<std::size_t>(k)].GroupCodes;
    }
    s << "\n";
  }
  for (int i = 1; i <= t.ObsoleteLast; ++i) {
    const ObsoleteEntry& o = t.Obsolete[static_cast<std::size_t>(i)];
    s << o.Key << ":" << o.Date << ":" << o.Formats << "\n";
  }
  return s.str();
}

// Fails with the first line in which the descriptions part.
void ExpectSameTables(const std::string& actual, const std::string& expected) {
  if (actual == expected) return;
  std::istringstream a(actual), e(expected);
  std::string la, le;
  int line = 1;
  while (std::getline(a, la) && std::getline(e, le) && la == le) ++line;
  ADD_FAILURE() << "tables differ at line " << line << "\n  actual:   " << la.substr(0, 300)
                << "\n  expected: " << le.substr(0, 300);
}

// Joins the three tables in the fixed order B, A, H with nothing between them, so a line number in
// a failure counts through all three texts.
std::string DescribeAll(OrvikClassUtf8& o) {
  return Describe(OrvikAccess::B(o)) + Describe(OrvikAccess::A(o)) + Describe(OrvikAccess::H(o));
}

// Member order matters: t_ supplies the scratch folder and the context that tables_ and o_ are
// built from, so it must be declared first, and it is then destroyed last. PointAt directs o_ to
// the generated folders before a test body runs.
class LoadingTest : public ::testing::Test {
 protected:
  LoadingTest() : tables_(t_.scratch.path()), o_(t_.context) { tables_.PointAt(o_); }

  std::string Cache() const { return tables_.cache + "OrvikTagTableC.txt"; }

  // Every file a load reads, dated `seconds`.
  void DateSources(std::int64_t seconds) {
    // The iterator does not go down into subfolders, so each folder is listed. The stamp
    // FfdStanzas.cfg lies in the configuration folder and is dated along with the sources; a test
    // that needs another date for it sets that afterwards.
    for (const std::string& folder : {tables_.tables, tables_.tables + "../", tables_.configuration}) {
      for (const auto& e : fs::directory_iterator(folder)) {
        if (e.is_regular_file()) SetFileTime(e.path().string(), seconds);
      }
    }
  }

  // A rebuild, then its cache dated after its sources.
  void BuildFreshCache() {
    // The load has to come before the dating, because a rebuild writes the cache with the current
    // time. The gap of 100 seconds leaves room for a test to date a file between the sources and
    // the cache.
    o_.ReadTagTables();
    DateSources(1'600'000'000);
    SetFileTime(Cache(), 1'600'000'100);
  }

  // A change to master.cfg that a rebuild shows in MandatoryFields.
  void ChangeMandatoryFields(std::int64_t seconds) {
    const std::string master = tables_.tables + "master.cfg";
    std::string text = ReadBytes(master);
    // Both texts have 21 characters, so just the tag changes. The old line must be present: when
    // find returns npos, replace throws std::out_of_range, as a second call would unless the 245
    // line had been put back.
    text.replace(text.find("2=245 Title statement"), 21, "2=246 Title statement");
    WriteBytes(master, text);
    SetFileTime(master, seconds);
  }

  TestContext t_;
  GeneratedTables tables_;
  OrvikClassUtf8 o_;
};

// A site of its own for each case of a table.
struct Site {
  Site() : tables(t.scratch.path()), o(t.context) { tables.PointAt(o); }
  // Cuts off the last folder name, seven characters with its closing slash, instead of adding
  // "../", since the error texts name the parent folder in the short form.
  std::string Parent() const { return tables.tables.substr(0, tables.tables.size() - 7); }
  TestContext t;
  GeneratedTables tables;
  OrvikClassUtf8 o;
};

TEST(Loading, ALoadThatCannotBeMadeRaisesItsError) {
  struct Case {
    std::function<void(Site&)> arrange;
    int n;
    // A function rather than a string, because the text may contain paths of a scratch folder that
    // does not exist until the case has its Site.
    std::function<std::string(const Site&)> text;
  };
  const auto cant_find = [](const std::string& path) {
    return "TagTablePath doesn't point to recognized files\n\n(Can't find: " + path + ")";
  };
  // Each case spoils one thing in an otherwise complete site. Number 17 covers two different
  // causes and 4 covers each missing file, so the number alone would not tell the cases apart and
  // the text is compared as well.
  const Case cases[] = {
      {[](Site& s) { s.o.CompressedTagTablePath(""); }, 17,
       [](const Site&) { return std::string("No CompressedTagTablePath property"); }},
      {[](Site& s) { s.o.TagTablePath(""); }, 3, [](const Site&) { return std::string("No TagTablePath property"); }},
      {[](Site& s) { s.o.TagTablePath(s.tables.cache); }, 17,
       [](const Site& s) { return "TagTablePath '" + s.tables.cache + "' doesn't contain .cfg files"; }},
      {[](Site& s) { s.o.TagTableFormat(""); }, 2, [](const Site&) { return std::string("No TagTableFormat property"); }},
      {[](Site& s) { fs::remove(s.tables.tables + "amarcfix.cfg"); }, 4,
       [&](const Site& s) { return cant_find(s.tables.tables + "amarcfix.cfg"); }},
      {[](Site& s) { fs::remove(s.tables.tables + "hmarc0xx.cfg"); }, 4,
       [&](const Site& s) { return cant_find(s.tables.tables + "hmarc0xx.cfg"); }},
      // bmarcfix.cfg is read from the parent folder only.
      {[](Site& s) { fs::rename(s.Parent() + "bmarcfix.cfg", s.tables.tables + "bmarcfix.cfg"); }, 4,
       [&](const Site& s) { return cant_find(s.Parent() + "bmarcfix.cfg"); }},
      // For country.cfg and lang.cfg the parent folder is named.
      {[](Site& s) { fs::remove(s.tables.tables + "lang.cfg"); }, 4,
       [&](const Site& s) { return cant_find(s.Parent() + "lang.cfg"); }},
      {[](Site& s) { fs::remove(s.tables.tables + "master.cfg"); }, 4,
       [&](const Site& s) { return cant_find(s.Parent() + "master.cfg"); }},
  };
  for (const Case& c : cases) {
    // Built anew for each case, since arrange removes or renames files and changes properties that
    // the next case relies on.
    Site site;
    c.arrange(site);
    SCOPED_TRACE(c.text(site));
    try {
      site.o.ReadTagTables();
      // Reached when the load passes. ADD_FAILURE neither throws nor returns, so the later cases
      // still run; an exception of another type is not caught here and ends the test.
      ADD_FAILURE() << "no error";
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number(), kObjectErrorBase + c.n);
      EXPECT_EQ(e.Source(), "Orvik");
      EXPECT_EQ(e.Text(), c.text(site));
    }
  }
}

TEST_F(LoadingTest, MasterFileInTheParentFolderIsFound) {
  fs::rename(tables_.tables + "master.cfg", tables_.tables + "../master.cfg");
  o_.ReadTagTables();
  // The path is kept with the parent written out, not as "../", so the expected value is cut from
  // the table folder in the same way as in Site::Parent.
  EXPECT_EQ(OrvikAccess::MasterFilePath(o_), tables_.tables.substr(0, tables_.tables.size() - 7));
  EXPECT_EQ(OrvikAccess::B(o_).MandatoryFields, "008 040 245");
}

TEST_F(LoadingTest, AFreshCacheIsReadAndAStaleOneRebuilt) {
  BuildFreshCache();
  const std::string stamp = ReadBytes(tables_.configuration + "FfdStanzas.cfg");
  EXPECT_TRUE(stamp.starts_with("[OrvikVersion]\r\nCreated=Orvik ")) << stamp.substr(0, 60);
  EXPECT_NE(stamp.find("\r\nVersion=5.1.0\r\n"), std::string::npos);
  EXPECT_NE(stamp.find("[B008]\r\n1=Digits\r\n7=TypeOfDate\r\n8=<<<TEXT>>>\r\n"), std::string::npos);

  // Older than the cache: the change is not seen, the cache is read.
  ChangeMandatoryFields(1'600'000'050);
  SetFileTime(tables_.configuration + "FfdStanzas.cfg", 1'600'000'000);
  o_.ReadTagTables();
  // master.cfg names 246 by now but is dated 50 seconds before the cache, so 245 shows that the
  // cache was used.
  EXPECT_EQ(OrvikAccess::B(o_).MandatoryFields, "008 040 245");
  EXPECT_EQ(ReadBytes(tables_.configuration + "FfdStanzas.cfg"), stamp) << "a cache read writes no stamp";

  // Written within the same second as the cache: stale.
  SetFileTime(tables_.tables + "master.cfg", 1'600'000'100);
  // The text of master.cfg has held 246 since the step above; just its date has moved, to that of
  // the cache. Equal dates count as stale, so a cache must be strictly newer than its sources to
  // be read.
  o_.ReadTagTables();
  EXPECT_EQ(OrvikAccess::B(o_).MandatoryFields, "008 040 246");
}

TEST_F(LoadingTest, EveryFileTheTablesWereBuiltFromCountsForFreshness) {
  const std::string parent = tables_.tables + "../";
  for (const std::string& source :
       {tables_.tables + "bmarc6xx.cfg", parent + "bmarcfix.cfg", tables_.configuration + "bibsup.cfg",
        tables_.configuration + "holdobs.cfg"}) {
    SCOPED_TRACE(source);
    BuildFreshCache();
    // This change is dated before the cache and goes unnoticed at first. It serves as a marker:
    // 246 appears once touching the other source has forced a rebuild.
    ChangeMandatoryFields(1'600'000'000);
    o_.ReadTagTables();
    // Has to hold before the source is touched. If 246 were there already, the last check of the
    // round would pass without proving anything about this source.
    ASSERT_EQ(OrvikAccess::B(o_).MandatoryFields, "008 040 245");
    SetFileTime(source, 1'600'000'200);
    o_.ReadTagTables();
    EXPECT_EQ(OrvikAccess::B(o_).MandatoryFields, "008 040 246");
    // Back for the next source.
    const std::string master = tables_.tables + "master.cfg";
    std::string text = ReadBytes(master);
    text.replace(text.find("2=246 Title statement"), 21, "2=245 Title statement");
    // The file keeps the time of this write, which is not before that of the cache just rebuilt.
    // The load at the start of the next round therefore rebuilds with 245 instead of reading 246
    // from the cache.
    WriteBytes(master, text);
  }
}

TEST_F(LoadingTest, TheStampInTheTableFolderLeavesTheCacheFresh) {
  // With the configuration folder the table folder, the stamp a rebuild
  // writes is one of the folder's .cfg files; it is not a source.
  o_.ConfigurationFilePath(tables_.tables);
  for (const char* name : {"bibsup.cfg", "authsup.cfg", "holdsup.cfg", "bibobs.cfg", "authobs.cfg", "holdobs.cfg"}) {
    fs::copy(tables_.configuration + name, tables_.tables + name);
  }
  BuildFreshCache();
  // Must follow BuildFreshCache, which dates the stamp with the other files. At 400 seconds past
  // the cache the stamp would make it stale if it counted as a source, and 246 would show below.
  SetFileTime(tables_.tables + "FfdStanzas.cfg", 1'600'000'500);
  ChangeMandatoryFields(1'600'000'000);
  o_.ReadTagTables();
  EXPECT_EQ(OrvikAccess::B(o_).MandatoryFields, "008 040 245");
}

TEST_F(LoadingTest, TablesReadFromTheCacheEqualTheRebuiltOnes) {
  o_.ReadTagTables();
  // Taken as text now, because the second load fills the same tables again.
  const std::string rebuilt = DescribeAll(o_);
  DateSources(1'600'000'000);
  SetFileTime(Cache(), 1'600'000'100);
  // The layout setting matters to a rebuild only.
  o_.TagTableFormat("");
  o_.ReadTagTables();
  ExpectSameTables(DescribeAll(o_), rebuilt);
  // A cache read sizes the array to the definitions it finds, so the upper bound and the last
  // index in use meet.
  EXPECT_EQ(OrvikAccess::B(o_).FfdMax, OrvikAccess::B(o_).FfdLast);
  EXPECT_TRUE(t_.boxes.empty());
}

TEST_F(LoadingTest, ADamagedCacheIsRebuiltNeverHalfRead) {
  o_.ReadTagTables();
  const std::string rebuilt = DescribeAll(o_);
  const std::string whole = ReadBytes(Cache());
  // The heading and its line end are 25 characters, so this is the offset of the number on the
  // line below, which the third text replaces up to the next "\r". 99999 is above 32767, the
  // largest 16-bit value.
  const std::size_t number = whole.find("[BibliographicObsolete]\r\n") + 25;
  const std::string damaged[] = {
      whole.substr(0, whole.size() / 3),
      whole.substr(0, whole.size() - 20),  // the closing line cut off
      whole.substr(0, number) + "99999" + whole.substr(whole.find('\r', number)),
      "",
      "[BTagPointers]\r\n",
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text.size());
    WriteBytes(Cache(), text);
    // The damaged file is dated as fresh, so its content and not its age has to bring about the
    // rebuild.
    DateSources(1'600'000'000);
    SetFileTime(Cache(), 1'600'000'100);
    o_.ReadTagTables();
    // The same object is loaded in each round, so entries left behind by a partly read cache would
    // show up as extra or different lines.
    ExpectSameTables(DescribeAll(o_), rebuilt);
    EXPECT_EQ(ReadBytes(Cache()), whole) << "the rebuild writes the cache again";
  }
  EXPECT_TRUE(t_.boxes.empty());
}

TEST_F(LoadingTest, ACacheThatCannotBeWrittenIsReportedAndTheTablesStay) {
  // A folder that bears the cache's file name makes opening the file for writing fail, whatever
  // rights the test runs with.
  fs::create_directories(Cache());
  o_.ReadTagTables();
  ASSERT_EQ(t_.boxes.size(), 1u);
  // Compared up to the opening bracket, since the reason given inside it can differ between
  // systems.
  EXPECT_TRUE(t_.boxes[0].starts_with("Opening compresset tag table|Could not open your compressed tag table file: " +
                                      Cache() + " ("))
      << t_.boxes[0];
  EXPECT_EQ(OrvikAccess::B(o_).VfdLast, 245);
}

TEST_F(LoadingTest, ReleasesBefore2000ReadTheEarlierLayout) {
  const std::string parent = tables_.tables + "../";
  // In this layout MaxCodes is the number of codes and the keys run from 0, so MaxCodes=2 covers
  // keys 0 and 1. An underscore stands for a blank.
  WriteBytes(parent + "bmarcfix.cfg",
             "[000Status]\nMaxCodes=2\n0=a Increase\n1=n New\n[000Type]\nMaxCodes=1\n0=a Language material\n"
             "[007CategoryOfMaterial]\nMaxCodes=2\n0=h Microform\n1=x Unknown\n"
             "[MicroformMaterial]\nMaxCodes=1\n0=h Microform\n"
             "[008PublicationStatus]\nMaxCodes=1\n0=s Single\n"
             "[BooksIllustrations]\nMaxCodes=2\n0=_ None\n1=a Illustrations\n");
  WriteBytes(tables_.tables + "country.cfg", "[Country]\nMaxCodes=1\n0=xxu United States\n");
  WriteBytes(tables_.tables + "lang.cfg", "[Language]\nMaxCodes=1\n0=eng English\n");
  WriteBytes(tables_.tables + "amarcfix.cfg", "[000Status]\nMaxCodes=1\n0=n New\n");
  WriteBytes(tables_.tables + "hmarcfix.cfg", "[000Status]\nMaxCodes=1\n0=n New\n");
  o_.VuzMainVersion(1999);
  o_.ForceUndefinedFixedFieldsToBlank(true);
  o_.ReadTagTables();
  TagTable& b = OrvikAccess::B(o_);
  // A TagPointer holds the first and last index of a tag's definitions in the one Ffd array. Here
  // 000 takes 1, 007 takes 2, 008 takes 3 to 10 and 006 takes 11 to 17.
  EXPECT_EQ(b.Ptr000, (TagPointer{1, 1}));
  EXPECT_EQ(b.Ffd[1].Mask, std::string(24, 'x'));
  ASSERT_EQ(b.Ffd[1].DataCount, 3);
  EXPECT_EQ(b.Ffd[1].Data[1].Codes, "*a*n*");
  EXPECT_EQ(b.Ffd[1].Data[3].Start, 20) << "the supplement's leader/19";
  EXPECT_EQ(b.Ptr007, (TagPointer{2, 2}));
  const FfdEntry& microform = b.Ffd[2];
  ASSERT_EQ(microform.DataCount, 2);
  EXPECT_EQ(microform.Data[2], (FfdElement{7, 3, 4, -1, 0, "", ""}));
  // Index 3 is the definition shared by all formats; 4 to 10 hold one for each of the seven single
  // formats.
  EXPECT_EQ(b.Ptr008, (TagPointer{3, 10}));
  const FfdEntry& all = b.Ffd[3];
  EXPECT_EQ(all.Format, "BDFMPSU");
  ASSERT_EQ(all.DataCount, 3);
  // The character after a code is its mark. xxu, listed in the country.cfg above, has "*"; air is
  // not in that file and is added with "^", the mark of an obsolete code without a date.
  EXPECT_TRUE(all.Data[2].Codes.starts_with("*xxu*air^"));
  EXPECT_TRUE(all.Data[3].Codes.starts_with("*eng*ajm^"));
  EXPECT_EQ(b.Ffd[4].Format, "B");
  EXPECT_EQ(b.Ffd[4].Data[1].Codes, "* *a*");
  EXPECT_TRUE(o_.ForceUndefinedFixedFieldsToBlank()) << "the all-formats mask comes first";
  // The seven 006 definitions are derived from the single-format 008 ones and appended, so they
  // come last although 006 is the lower tag.
  EXPECT_EQ(b.Ptr006, (TagPointer{11, 17}));
  // The variable fields come from the same master.cfg and per-hundred files.
  EXPECT_EQ(b.VfdLast, 245);
  // amarcfix.cfg lists n alone. A code a here would mean that the status codes of bmarcfix.cfg had
  // got into this table.
  EXPECT_EQ(OrvikAccess::A(o_).Ffd[1].Data[1].Codes, "*n*");
}

}  // namespace
}  // namespace quillmend::validation
