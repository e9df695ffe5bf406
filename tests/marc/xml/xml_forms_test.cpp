// Every XML form against its golden output, and against its schema: the
// fixtures of tests/data/xml and a sample of generated records (the file
// QM_MARC_SAMPLE names, or the small one made for the tests).
#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"
#include "../record_test_util.h"
#include "xml_test_util.h"

namespace quillmend::marc {
namespace {

using testing::FixtureRecord;
using testing::NotWellFormed;
using testing::SameBytes;
using testing::XmlSchema;
using testing::XmlTestFile;

// A fixture loaded into a record held in `set`.
void LoadFixture(Utf8MarcRecordClass& r, std::string_view fixture, std::string_view set) {
  r.MarcRecordIn("");
  r.CharacterSetIn(set);
  r.CharacterSetOut(set);
  r.MarcRecordIn(FixtureRecord(fixture));
  ASSERT_GT(r.FldCount(), 0) << fixture << ": " << r.IsMarcErrorText();
}

TEST(XmlForms, EveryFormGivesItsGoldenDocument) {
  struct Case {
    std::string_view fixture;
    std::string_view set;
    int form;
    std::string_view golden;
  };
  const Case cases[] = {
      {"book.txt", "U", 0, "golden/book.marcxml.xml"},   {"book.txt", "U", 1, "golden/book.mods.xml"},
      {"book.txt", "U", 3, "golden/book.mods.xml"},      {"book.txt", "U", 5, "golden/book.mods-naf.xml"},
      {"book.txt", "U", 2, "golden/book.rdf-dc.xml"},    {"book.txt", "U", 4, "golden/book.oai-dc.xml"},
      {"authority.txt", "U", 0, "golden/authority.marcxml.xml"},
      {"authority.txt", "U", 1, "golden/authority.mads.xml"},
      {"authority.txt", "U", 3, "golden/authority.mads.xml"},
      {"authority.txt", "U", 5, "golden/authority.mads.xml"},
      // MARC-8 comes out in UTF-8, as the record translated would give it.
      {"marc8.txt", "M", 0, "golden/marc8.marcxml.xml"}, {"marc8.txt", "U", 0, "golden/marc8.marcxml.xml"},
      {"marc8.txt", "M", 1, "golden/marc8.mods.xml"},    {"marc8.txt", "U", 1, "golden/marc8.mods.xml"},
  };
  Utf8MarcRecordClass r;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " in " + std::string(c.set) + ", form " + std::to_string(c.form));
    LoadFixture(r, c.fixture, c.set);
    EXPECT_TRUE(SameBytes(r.XMLRecordOut(c.form), XmlTestFile(c.golden)));
  }
}

// The fixtures whose MODS or MADS uses a construct its schema refuses, as
// listed in tests/data/xml/mods_refused.txt and mads_refused.txt.
std::set<std::string> Refused(std::string_view list) {
  std::set<std::string> refused;
  std::istringstream lines(XmlTestFile(list));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '#' && line[0] != ' ') refused.insert(line.substr(0, line.find(':')));
  return refused;
}

// The MARCXML and OAI Dublin Core of a record are valid; its MODS or MADS
// is valid unless `refused`, and then well-formed and refused; its Dublin
// Core in RDF is well-formed.
void CheckForms(Utf8MarcRecordClass& r, bool refused, std::string_view what) {
  static const XmlSchema marc("MARC21slim.xsd");
  static const XmlSchema oai_dc("oai_dc.xsd");
  static const XmlSchema mods("mods-3-2.xsd");
  static const XmlSchema mads("mads-2-0.xsd");
  SCOPED_TRACE(std::string(what));
  EXPECT_EQ(marc.Invalid(r.XMLRecordOut(0)), "");
  const bool authority = r.MarcRecordFormat() == "A";
  if (!authority) {
    EXPECT_EQ(oai_dc.Invalid(r.XMLRecordOut(4)), "");
    EXPECT_EQ(NotWellFormed(r.XMLRecordOut(2)), "");
  }
  for (const int form : {1, 5}) {
    const std::string document = r.XMLRecordOut(form);
    const XmlSchema& schema = authority ? mads : mods;
    if (refused) {
      EXPECT_EQ(NotWellFormed(document), "");
      EXPECT_NE(schema.Invalid(document), "") << "listed as refused, but valid";
    } else {
      EXPECT_EQ(schema.Invalid(document), "");
    }
  }
}

TEST(XmlForms, FixturesAreValidButForTheListedConstructs) {
  const std::set<std::string> mods_refused = Refused("mods_refused.txt");
  const std::set<std::string> mads_refused = Refused("mads_refused.txt");
  Utf8MarcRecordClass r;
  for (const std::string_view fixture : {"book.txt", "authority.txt", "marc8.txt", "score.txt", "serial.txt"}) {
    for (const std::string_view set : {"U", "M"}) {
      LoadFixture(r, fixture, set);
      const std::set<std::string>& refused = r.MarcRecordFormat() == "A" ? mads_refused : mods_refused;
      CheckForms(r, refused.contains(std::string(fixture)), std::string(fixture) + " in " + std::string(set));
    }
  }
}

std::string SamplePath() {
  const char* named = std::getenv("QM_MARC_SAMPLE");
  return named != nullptr && *named != '\0' ? named : QM_XML_SAMPLE_FILE;
}

// Each record of a sample (the bibliographic one unless named) as it lies
// in the file.
template <typename Visit>
void ForEachSampleRecord(Visit visit, const std::string& path = SamplePath()) {
  Utf8MarcFileClass file;
  file.OpenFile(path);
  ASSERT_FALSE(file.EndOfFile()) << "no sample at " << path;
  std::string raw;
  while (file.ReadNextRecord(raw)) visit(raw, file.RecordIndex());
}

TEST(XmlForms, SampleAuthorityRecordsAreValidMads) {
  Utf8MarcRecordClass r;
  ForEachSampleRecord(
      [&](const std::string& raw, long index) {
        if (HasFailure()) return;
        r.MarcRecordIn(raw);
        ASSERT_EQ(r.MarcRecordFormat(), "A");
        CheckForms(r, false, "authority record " + std::to_string(index));
      },
      QM_XML_AUTHORITY_FILE);
}

TEST(XmlForms, SampleRecordsAreValidInEverySet) {
  Utf8MarcRecordClass utf8;
  Utf8MarcRecordClass own;
  std::string held = "U";
  // After the first record that fails, the others are not checked.
  ForEachSampleRecord([&](const std::string& raw, long index) {
    if (HasFailure()) return;
    utf8.MarcRecordIn(raw);
    CheckForms(utf8, false, "record " + std::to_string(index) + " in UTF-8");
    // Held in its own set, a MARC-8 record is converted as its forms are
    // written.
    const std::string census = own.CharacterizeCharacterSet(raw);
    const std::string set = census.substr(0, 1) == "Y" ? "M" : census.substr(0, 1) == "X" ? "V" : census.substr(0, 1);
    if (set != held) {
      own.MarcRecordIn("");
      own.CharacterSetIn(set);
      own.CharacterSetOut(set);
      held = set;
    }
    own.MarcRecordIn(raw);
    // A translation on loading writes the record first, which re-casts its
    // 502 notes: so is the record held in its own set, to be the same.
    (void)own.MarcRecordOut();
    if (set != "U") {
      EXPECT_EQ(own.XMLRecordOut(0), utf8.XMLRecordOut(0)) << "record " << index;
    }
  });
}

// The fields of a record by tag, each tag's fields in their order, with the
// leader positions MARCXML in takes over.
std::vector<std::string> FieldsByTag(Utf8MarcRecordClass& r) {
  std::vector<std::string> fields;
  if (r.FldMoveTop()) {
    while (r.FldMoveNext(true)) fields.push_back(r.FldTag() + "|" + r.FldInd() + "|" + r.FldText());
  }
  std::stable_sort(fields.begin(), fields.end(),
                   [](const std::string& a, const std::string& b) { return a.compare(0, 3, b, 0, 3) < 0; });
  fields.push_back("leader 05-08 " + r.GetLeaderValue(5, 4) + ", 17-19 " + r.GetLeaderValue(17, 3));
  return fields;
}

TEST(XmlForms, SampleRecordsComeBackFromTheirMarcXml) {
  Utf8MarcRecordClass original;
  Utf8MarcRecordClass read;
  ForEachSampleRecord([&](const std::string& raw, long index) {
    if (HasFailure()) return;
    original.MarcRecordIn(raw);
    read.XmlRecordIn(original.XMLRecordOut(0));
    EXPECT_EQ(FieldsByTag(read), FieldsByTag(original)) << "record " << index;
  });
}

}  // namespace
}  // namespace quillmend::marc
