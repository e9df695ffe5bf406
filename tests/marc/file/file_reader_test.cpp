#include "marc/utf8_marc_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/context.h"

namespace quillmend::marc {
namespace {

// --- Fixtures ---

std::string Padded(std::size_t n, std::size_t width) {
  std::string s = std::to_string(n);
  return std::string(width - s.size(), '0') + s;
}

// A well-formed exchange-format record with one 245 field holding `text`;
// `coding` is leader/09.
std::string Rec(std::string_view text, char coding = ' ') {
  const std::string field = "10\x1F" "a" + std::string(text) + "\x1E";
  const std::string directory = "245" + Padded(field.size(), 4) + "00000\x1E";
  const std::size_t base = 24 + directory.size();
  const std::size_t total = base + field.size() + 1;
  return Padded(total, 5) + "nam " + coding + "22" + Padded(base, 5) + " a 4500" + directory + field +
         "\x1D";
}

// The record with its length field replaced.
std::string WithLength(std::string record, std::size_t length) {
  record.replace(0, 5, Padded(length, 5));
  return record;
}

// One segment: code, four-digit length (header included) and data.
std::string Segment(char code, std::string_view data) {
  return code + Padded(data.size() + 5, 4) + std::string(data);
}

std::string Fixture(const std::string& name) {
  return std::string(QM_TEST_DATA_DIR) + "/marc_file/" + name;
}

// A fresh folder, removed with its files at scope end.
class Scratch {
 public:
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qm-marcfile-XXXXXX";
    const char* made = ::mkdtemp(templ.data());
    path_ = made != nullptr ? made : "";
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // Writes `bytes` into a file of the folder; returns its path.
  std::string File(const std::string& name, std::string_view bytes) const {
    const std::string path = path_ + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Every record of the file, read through to the end.
std::vector<std::string> ReadAll(Utf8MarcFileClass& file, std::string* errors = nullptr) {
  std::vector<std::string> records;
  std::string record;
  while (file.ReadNextRecord(record)) {
    records.push_back(record);
    if (errors != nullptr && !file.ReadErrorText().empty()) *errors += file.ReadErrorText() + "\n";
  }
  if (errors != nullptr) *errors += file.ReadErrorText();
  EXPECT_EQ(record, "");
  EXPECT_TRUE(file.EndOfFile());
  return records;
}

// --- Opening ---

TEST(MarcFileOpen, WhatCannotBeReadLeavesEndOfFile) {
  Scratch dir;
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"empty name", ""},
      {"missing file", dir.path() + "/none.mrc"},
      {"folder", dir.path()},
      {"28 bytes", dir.File("short.mrc", std::string(28, '0'))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Utf8MarcFileClass file;
    file.OpenFile(c.name);
    EXPECT_EQ(file.MarcFileName(), c.name);
    EXPECT_TRUE(file.EndOfFile());
    std::string record = "stale";
    EXPECT_FALSE(file.ReadNextRecord(record));
    EXPECT_EQ(record, "");
    EXPECT_EQ(file.RecordIndex(), 0);
  }
}

TEST(MarcFileOpen, KindIsDecidedAfreshOnEveryOpen) {
  Scratch dir;
  const std::string xml = Fixture("collection.xml");
  const std::string segmented = dir.File("seg.mrc", "\xEF\xBB\xBF" + Segment('0', Rec("Segmented")));
  const std::string exchange = dir.File("plain.mrc", Rec("First") + Rec("Second"));
  // XML as other systems write it: no declaration, the root element first,
  // after a byte-order mark and white space that runs past the first bytes.
  const std::string bare_xml = dir.File("bare.xml", "<collection><record><leader/></record></collection>");
  const std::string spaced_xml =
      dir.File("spaced.xml", "\xEF\xBB\xBF" + std::string(40, ' ') + "\r\n\t<record><leader/></record>");

  Utf8MarcFileClass file;
  file.OpenFile(xml);
  EXPECT_TRUE(file.FileIsMarcXml());
  EXPECT_FALSE(file.FileIsSegmented());
  EXPECT_FALSE(file.EndOfFile());
  file.MarcFileName(segmented);
  EXPECT_FALSE(file.FileIsMarcXml());
  EXPECT_TRUE(file.FileIsSegmented());
  file.OpenFile(exchange);
  EXPECT_FALSE(file.FileIsMarcXml());
  EXPECT_FALSE(file.FileIsSegmented());
  EXPECT_EQ(ReadAll(file), (std::vector<std::string>{Rec("First"), Rec("Second")}));
  // Line ends before the first record, as a file cut out of a longer one
  // has them, hide neither kind.
  file.OpenFile(dir.File("lines.mrc", "\r\n\r\n" + Rec("After line ends")));
  EXPECT_FALSE(file.FileIsSegmented());
  EXPECT_EQ(ReadAll(file), std::vector<std::string>{Rec("After line ends")});
  file.OpenFile(dir.File("lines-seg.mrc", "\n " + Segment('0', Rec("Segmented after a line end"))));
  EXPECT_TRUE(file.FileIsSegmented());
  EXPECT_EQ(ReadAll(file), std::vector<std::string>{Rec("Segmented after a line end")});
  for (const std::string& path : {bare_xml, spaced_xml}) {
    SCOPED_TRACE(path);
    file.OpenFile(path);
    EXPECT_TRUE(file.FileIsMarcXml());
    EXPECT_EQ(ReadAll(file), std::vector<std::string>{"<record><leader/></record>"});
  }
}

// --- Exchange format ---

TEST(MarcFileExchange, RecordsBetweenLineEndsAndAfterAByteOrderMark) {
  Scratch dir;
  const std::string a = Rec("First");
  const std::string b = Rec("Second \xC3\xA9", 'a');
  Utf8MarcFileClass file;
  file.OpenFile(dir.File("crlf.mrc", "\xEF\xBB\xBF" + a + "\r\n" + b + "\r\n"));
  std::string record;
  ASSERT_TRUE(file.ReadNextRecord(record));
  EXPECT_EQ(record, a);
  EXPECT_EQ(file.RecordIndex(), 1);
  EXPECT_EQ(file.RecordOffset(), 3u);  // after the byte-order mark
  EXPECT_FALSE(file.EndOfFile());
  ASSERT_TRUE(file.ReadNextRecord(record));
  EXPECT_EQ(record, b);
  EXPECT_EQ(file.RecordOffset(), 3 + a.size() + 2);
  EXPECT_EQ(file.ReadErrorText(), "");
  EXPECT_FALSE(file.ReadNextRecord(record));
  EXPECT_EQ(record, "");
  EXPECT_EQ(file.RecordIndex(), 2);
  EXPECT_TRUE(file.EndOfFile());
  EXPECT_EQ(file.ReadErrorText(), "");
  // The file was closed: reading on stays at the end.
  EXPECT_FALSE(file.ReadNextRecord(record));
}

TEST(MarcFileExchange, EarlyTerminatorCutsTheRecordAndStartsTheNext) {
  Scratch dir;
  const std::string a = Rec("First");
  const std::string b = Rec("Second");
  const std::string c = Rec("Third");
  // a states 30 bytes more than it has: they are the start of b.
  const std::string overrun = WithLength(a, a.size() + 30);
  Utf8MarcFileClass file;
  file.OpenFile(dir.File("overrun.mrc", overrun + b + c));
  std::string record;
  ASSERT_TRUE(file.ReadNextRecord(record));
  EXPECT_EQ(record, a);  // the length field is written back to the true length
  EXPECT_NE(file.ReadErrorText().find("Byte 0: record terminator before the stated length " +
                                      std::to_string(a.size() + 30)),
            std::string::npos)
      << file.ReadErrorText();
  EXPECT_FALSE(file.ReadLostBytes()) << "the record was mended, nothing lost";
  ASSERT_TRUE(file.ReadNextRecord(record));
  EXPECT_EQ(record, b);
  EXPECT_EQ(file.ReadErrorText(), "");
  ASSERT_TRUE(file.ReadNextRecord(record));
  EXPECT_EQ(record, c);
  EXPECT_FALSE(file.ReadNextRecord(record));
  EXPECT_EQ(file.RecordIndex(), 3);
}

TEST(MarcFileExchange, CarriedTextIsDroppedByOpenFile) {
  Scratch dir;
  const std::string a = Rec("First");
  const std::string overrun = dir.File("overrun.mrc", WithLength(a, a.size() + 40) + Rec("Second"));
  const std::string other = dir.File("other.mrc", Rec("Other"));
  Utf8MarcFileClass file;
  file.OpenFile(overrun);
  std::string record;
  ASSERT_TRUE(file.ReadNextRecord(record));
  file.OpenFile(other);
  EXPECT_EQ(ReadAll(file), std::vector<std::string>{Rec("Other")});
}

TEST(MarcFileExchange, ShortLengthRunsOnToTheTerminator) {
  Scratch dir;
  // Lengths counted in characters rather than bytes fall short.
  const std::string a = Rec("Caf\xC3\xA9 \xE2\x80\xA1 \xC3\xA9t\xC3\xA9 2024 12345", 'a');
  const std::string b = Rec("Second");
  Utf8MarcFileClass file;
  file.OpenFile(dir.File("short.mrc", WithLength(a, a.size() - 12) + b));
  std::string errors;
  EXPECT_EQ(ReadAll(file, &errors), (std::vector<std::string>{a, b}));
  EXPECT_NE(errors.find("Byte 0: no record terminator at the stated length " + std::to_string(a.size() - 12)),
            std::string::npos)
      << errors;
}

TEST(MarcFileExchange, RecordWithoutAnyTerminatorIsDeliveredAsStated) {
  Scratch dir;
  const std::string a = Rec("First");
  std::string b = Rec("Second");
  b.back() = '\x1E';
  Utf8MarcFileClass file;
  file.OpenFile(dir.File("noterm.mrc", a + b + "\r\n"));
  std::string errors;
  EXPECT_EQ(ReadAll(file, &errors), (std::vector<std::string>{a, b}));
  EXPECT_NE(errors.find("Byte " + std::to_string(a.size()) + ": no record terminator at the stated length " +
                        std::to_string(b.size()) + "; delivered as the length states"),
            std::string::npos)
      << errors;
}

TEST(MarcFileExchange, TruncatedTailIsReportedAtTheEnd) {
  Scratch dir;
  const std::string a = Rec("First");
  const std::string b = Rec("Second");
  const struct {
    const char* what;
    std::string tail;
    const char* message;
  } cases[] = {
      {"body cut", b.substr(0, b.size() - 10), "record of stated length"},
      {"length cut", b.substr(0, 3), "record cut short by the end of the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Utf8MarcFileClass file;
    file.OpenFile(dir.File("cut.mrc", a + "\r\n" + c.tail));
    std::string record;
    ASSERT_TRUE(file.ReadNextRecord(record));
    EXPECT_EQ(record, a);
    EXPECT_FALSE(file.ReadNextRecord(record));
    EXPECT_TRUE(file.EndOfFile());
    EXPECT_EQ(file.RecordIndex(), 1);
    const std::string at = "Byte " + std::to_string(a.size() + 2) + ": " + c.message;
    EXPECT_EQ(file.ReadErrorText().rfind(at, 0), 0u) << file.ReadErrorText();
    EXPECT_TRUE(file.ReadLostBytes());
  }
}

// A read that fails is no end of the file: the reader says so. (A folder
// read in the file's place fails with EISDIR.)
TEST(MarcFileExchange, AReadErrorIsReported) {
  Scratch dir;
  std::string big;
  while (big.size() < (1 << 17)) big += Rec("A record among many, more than one buffer of them");
  const std::string path = dir.File("big.mrc", big);
  // The file gets the lowest free descriptor.
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  ::close(probe);
  Utf8MarcFileClass file;
  file.OpenFile(path);
  ASSERT_FALSE(file.EndOfFile());
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::dup2(folder, probe), probe);
  ::close(folder);
  std::string record;
  size_t read = 0;
  while (file.ReadNextRecord(record)) ++read;
  EXPECT_LT(read * Rec("A record among many, more than one buffer of them").size(), big.size());
  EXPECT_NE(file.ReadErrorText().find("the file cannot be read on from here (Is a directory)"), std::string::npos)
      << file.ReadErrorText();
  EXPECT_TRUE(file.ReadLostBytes());
}

TEST(MarcFileExchange, StrayDigitsDoNotSwallowTheNextRecord) {
  Scratch dir;
  const std::string a = Rec("First");
  const std::string b = Rec("Second");
  Utf8MarcFileClass file;
  file.OpenFile(dir.File("stray.mrc", a + "\r\n7\r\n" + b));
  std::string errors;
  EXPECT_EQ(ReadAll(file, &errors), (std::vector<std::string>{a, b}));
  EXPECT_NE(errors.find("Byte " + std::to_string(a.size() + 2) + ": text \"7\\x0D\\x0A00\" is not a record length"),
            std::string::npos)
      << errors;
  file.OpenFile(dir.File("stray.mrc", a + "\r\n7\r\n" + b));
  std::string record;
  ASSERT_TRUE(file.ReadNextRecord(record));
  EXPECT_FALSE(file.ReadLostBytes());
  ASSERT_TRUE(file.ReadNextRecord(record));
  EXPECT_TRUE(file.ReadLostBytes()) << "the stray text was passed over";
}

// Records are numbered by their place in the file, as other readers number
// them: the pieces the reader delivers of a record it cannot read whole
// (no terminator within the longest record) share the place between two
// record terminators.
TEST(MarcFileExchange, RecordsAreNumberedByTheirPlaceInTheFile) {
  Scratch dir;
  const std::string a = Rec("First");
  const std::string b = Rec("Third");
  const std::string oversized = "00040" + std::string(110000, 'x') + "00040" + std::string(50000, 'y') + "\x1D";
  Utf8MarcFileClass file;
  file.OpenFile(dir.File("places.mrc", a + oversized + b));
  std::vector<int32_t> places;
  std::string record;
  while (file.ReadNextRecord(record)) places.push_back(file.RecordPlace());
  EXPECT_EQ(places, (std::vector<int32_t>{1, 2, 2, 3}));
  EXPECT_EQ(file.RecordIndex(), 4);
}

// Every cut of a two-record file gives the whole records before the cut and
// never more than were written.
TEST(MarcFileExchange, EveryCutKeepsTheWholeRecordsBeforeIt) {
  Scratch dir;
  const std::string a = Rec("First record of the pair");
  const std::string b = Rec("Second");
  const std::string all = a + "\n" + b;
  for (std::size_t cut = 29; cut <= all.size(); ++cut) {
    SCOPED_TRACE(cut);
    Utf8MarcFileClass file;
    file.OpenFile(dir.File("cut.mrc", all.substr(0, cut)));
    const std::vector<std::string> records = ReadAll(file);
    const std::size_t whole = cut >= all.size() ? 2 : cut >= a.size() ? 1 : 0;
    ASSERT_EQ(records.size(), whole);
    if (whole >= 1) {
      EXPECT_EQ(records[0], a);
    }
    if (whole == 2) {
      EXPECT_EQ(records[1], b);
    }
  }
}

// The view reader hands out what the copying one does, with the same
// offsets and reports: records inside the read buffer, across its end (the
// file is larger than the buffer), and mended ones, which are put together.
TEST(MarcFileExchange, ViewsGiveWhatTheCopiesGive) {
  Scratch dir;
  std::string bytes;
  for (int i = 0; i < 1500; ++i) {
    const std::string a = Rec("Record " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), 'x'));
    if (i % 250 == 7) {
      bytes += WithLength(a, a.size() + 30);  // an early terminator
    } else if (i % 250 == 11) {
      bytes += WithLength(a, a.size() - 3) + "\r\n7";  // a short length, then a stray digit
    } else {
      bytes += a;
    }
  }
  const std::string path = dir.File("mixed.mrc", bytes);
  Utf8MarcFileClass copying;
  Utf8MarcFileClass viewing;
  copying.OpenFile(path);
  viewing.OpenFile(path);
  std::string copy;
  std::string_view view = "stale";
  int records = 0;
  for (;;) {
    const bool got = copying.ReadNextRecord(copy);
    ASSERT_EQ(viewing.ReadNextRecordView(view), got) << records;
    EXPECT_EQ(view, copy) << records;
    EXPECT_EQ(viewing.RecordOffset(), copying.RecordOffset()) << records;
    EXPECT_EQ(viewing.ReadErrorText(), copying.ReadErrorText()) << records;
    if (!got) break;
    ++records;
  }
  EXPECT_EQ(records, 1500);
  EXPECT_EQ(view, "");
  EXPECT_TRUE(viewing.EndOfFile());
}

// --- Segmented files ---

TEST(MarcFileSegmented, SegmentsAreJoinedAndCutToTheRecordLength) {
  Scratch dir;
  const std::string a = Rec("Long record in three segments");
  const std::string b = Rec("Whole");
  const std::string content = Segment('1', a.substr(0, 30)) + Segment('2', a.substr(30, 20)) + " " +
                              Segment('3', a.substr(50) + "pad") + "\r\n" + Segment('0', b);
  Utf8MarcFileClass file;
  file.OpenFile(dir.File("seg.mrc", content));
  EXPECT_TRUE(file.FileIsSegmented());
  std::string errors;
  EXPECT_EQ(ReadAll(file, &errors), (std::vector<std::string>{a, b}));
  EXPECT_EQ(errors, "");
  EXPECT_EQ(file.RecordIndex(), 2);
  EXPECT_EQ(file.RecordOffset(), content.size() - b.size() - 5);  // the last record's segment
}

TEST(MarcFileSegmented, DamagedRecordsAreSkippedAndReported) {
  Scratch dir;
  const std::string a = Rec("First");
  const std::string b = Rec("Second");
  const std::string c = Rec("Third");
  const std::string d = Rec("Fourth");
  // b loses its last segment; c's second segment has no length.
  const std::string part1 = Segment('0', a);
  const std::string part2 = part1 + Segment('1', b.substr(0, 40));
  const std::string part3 = part2 + Segment('1', c.substr(0, 40));
  const std::string content = part3 + "3xx12" + c.substr(40) + Segment('0', d);
  Utf8MarcFileClass file;
  file.OpenFile(dir.File("seg.mrc", content));
  ASSERT_TRUE(file.FileIsSegmented());
  std::string errors;
  EXPECT_EQ(ReadAll(file, &errors), (std::vector<std::string>{a, d}));
  EXPECT_NE(errors.find("Byte " + std::to_string(part1.size()) + ": record without its last segment"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("Byte " + std::to_string(part3.size()) + ": segment length \"xx12\""), std::string::npos)
      << errors;
}

TEST(MarcFileSegmented, TruncatedTailIsReported) {
  Scratch dir;
  const std::string a = Rec("First");
  const std::string b = Rec("Second");
  const std::string head = Segment('0', a);
  Utf8MarcFileClass file;
  file.OpenFile(dir.File("seg.mrc", head + Segment('1', b.substr(0, 30)) + Segment('3', b.substr(30)).substr(0, 12)));
  std::string errors;
  EXPECT_EQ(ReadAll(file, &errors), std::vector<std::string>{a});
  EXPECT_EQ(errors.rfind("Byte " + std::to_string(head.size()) + ": record cut short by the end of the file", 0), 0u)
      << errors;
}

// --- MARCXML ---

TEST(MarcFileXml, RecordElementsWithAndWithoutPrefixAndAttributes) {
  Utf8MarcFileClass file;
  file.OpenFile(Fixture("collection.xml"));
  std::string errors;
  EXPECT_EQ(ReadAll(file, &errors),
            (std::vector<std::string>{
                "<record><leader>00000nam a2200000 a 4500</leader><controlfield tag=\"001\">one</controlfield>"
                "</record>",
                "<record type=\"Bibliographic\" xml:lang=\"en\"><leader>00000nam a2200000 a 4500</leader>"
                "<datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><subfield code=\"a\">Two &lt;b&gt; "
                "<![CDATA[</record>]]></subfield></datafield></record>",
            }));
  EXPECT_EQ(errors, "");

  file.OpenFile(Fixture("prefixed.xml"));
  EXPECT_EQ(ReadAll(file), (std::vector<std::string>{
                               "<marc:record><marc:leader>00000nam a2200000 a 4500</marc:leader></marc:record>",
                               "<marc:record type=\"Authority\" id='a>1'><marc:leader>00000nz  a2200000n  4500"
                               "</marc:leader></marc:record>",
                               "<marc:record/>",
                           }));
  EXPECT_EQ(file.RecordIndex(), 3);
}

TEST(MarcFileXml, TagsInsideARecordAreReadToTheirOwnEnd) {
  // Quoted values hide ">"; a "<" in a name breaks it off; nested record
  // elements before a leader count (a wrapper's record holds a MARC
  // record); so does the record's name with a prefix or a longer name
  // sharing its start.
  const std::string first =
      "<record><datafield tag=\"245\" a='x>y' b=\"/record>\"><subfield code=\"a\">T</subfield>"
      "</datafield><sub<record>in</record ><recordx/><m:record/></record>";
  Scratch dir;
  Utf8MarcFileClass file;
  file.OpenFile(dir.File("odd.xml", "<collection>" + first + "<record>2</record></collection>"));
  std::string errors;
  EXPECT_EQ(ReadAll(file, &errors), (std::vector<std::string>{first, "<record>2</record>"}));
  EXPECT_EQ(errors, "");
}

TEST(MarcFileXml, ATagWrittenLikeOneBeforeItIsReadToItsOwnEnd) {
  // Tags that begin as one read before them and end otherwise: a value
  // holding ">", a second value, a "/>", and a name holding a quote, which
  // would run on to the next quote past the first record's end tag, but
  // ends at the "<" it meets.
  const std::string first =
      "<record><abcdefgh a=\"1\">t</abcdefgh><abcdefgh a=\"2>3\">t</abcdefgh><abcdefgh a=\"1\" b='>'>t"
      "</abcdefgh><abcdefgh a=\"1\"/></abcdefgh\"\"></abcdefgh\"x y\"></record>";
  Scratch dir;
  Utf8MarcFileClass file;
  file.OpenFile(dir.File("shapes.xml", "<collection>" + first + "\"></record><record>2</record></collection>"));
  std::string errors;
  EXPECT_EQ(ReadAll(file, &errors), (std::vector<std::string>{first, "<record>2</record>"}));
  EXPECT_EQ(errors, "");
}

TEST(MarcFileXml, EndTagAsTheLastTextOfTheFile) {
  Scratch dir;
  Utf8MarcFileClass file;
  file.OpenFile(dir.File("last.xml", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<record ><leader/></record >"));
  EXPECT_TRUE(file.FileIsMarcXml());
  EXPECT_EQ(ReadAll(file), std::vector<std::string>{"<record ><leader/></record >"});
  EXPECT_EQ(file.RecordOffset(), 25u);  // the record's start tag
}

// One broken record costs one record: it is delivered as far as it goes
// (to its end tag, or to the next record's start tag or the end of the
// file, the white space before them left out), for the record's reading
// to refuse with its reason, and the
// records after it are read. A record element whose attribute value has
// lost its closing quote, as one writer's MARCXML had, would otherwise
// take every quote after it out of step.
TEST(MarcFileXml, ABrokenRecordIsDeliveredAsFarAsItGoesAndTheNextIsRead) {
  const std::string good = "<record><leader>00000nam a2200000 a 4500</leader><controlfield tag=\"001\">2</controlfield>"
                           "</record>";
  const std::string lost_quote = "<record><leader>00000nam a2200000 a 4500</leader><datafield tag=\"245\" ind1=\"1\" "
                                 "ind2=\"0\"><subfield code=\"a>Title</subfield><subfield code=\"c\">me</subfield>"
                                 "</datafield></record>";
  const std::string no_end = "<record><leader>00000nam a2200000 a 4500</leader><datafield tag=\"245\" ind1=\"1\" "
                             "ind2=\"0\"><subfield code=\"a\">Tit";
  const std::string open_comment = "<record><leader>00000nam a2200000 a 4500</leader><!-- <datafield>";
  const std::string cut_start = "<record xmlns=\"http://www.loc.gov/MARC21/slim";
  const struct Case {
    const char* name;
    std::string broken;
  } cases[] = {
      {"an attribute value without its closing quote", lost_quote},
      {"a record without its end tag", no_end},
      {"a comment not closed", open_comment},
  };
  Scratch dir;
  Utf8MarcFileClass file;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file.OpenFile(dir.File("broken.xml", "<collection>\n" + good + "\n" + c.broken + "\n" + good + "\n" + good +
                                             "\n</collection>\n"));
    std::string errors;
    const std::vector<std::string> records = ReadAll(file, &errors);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(records, (std::vector<std::string>{good, c.broken, good, good}));
  }
  // Cut short by the end of the file, even in its start tag: delivered too.
  file.OpenFile(dir.File("cut.xml", "<collection>\n" + good + "\n" + no_end));
  EXPECT_EQ(ReadAll(file), (std::vector<std::string>{good, no_end}));
  file.OpenFile(dir.File("cut.xml", "<collection>\n" + good + "\n" + cut_start));
  EXPECT_EQ(ReadAll(file), (std::vector<std::string>{good, cut_start}));
  EXPECT_EQ(file.RecordOffset(), 14u + good.size());
}

// The rest of a file read in search of a broken record's end is read once:
// records with a comment that nothing closes, each of which would read the
// rest of the file again, are read in linear time (200,000 records of 70
// octets here, which read so would pass some 1.4 TB).
TEST(MarcFileXml, ManyBrokenRecordsAreReadInOnePass) {
  std::string text = "<collection>";
  for (int i = 0; i < 200000; ++i) text += "<record><leader>00000nam a2200000 a 4500</leader><!-- <a/></record>\n";
  Scratch dir;
  Utf8MarcFileClass file;
  file.OpenFile(dir.File("many.xml", text));
  std::string record;
  int read = 0;
  while (file.ReadNextRecord(record)) ++read;
  EXPECT_EQ(read, 200000);
}

TEST(MarcFileXml, YieldsBeforeEveryByte) {
  Scratch dir;
  const std::string xml = "<?xml version=\"1.0\"?><collection><record>x</record></collection>";
  const std::string xml_path = dir.File("one.xml", xml);
  const std::string mrc_path = dir.File("one.mrc", Rec("First"));
  Context context;
  int yields = 0;
  context.yield_hook = [&] { ++yields; };
  Utf8MarcFileClass file(context);
  file.OpenFile(xml_path);
  ReadAll(file);
  EXPECT_GE(yields, static_cast<int>(xml.size()));
  yields = 0;
  file.OpenFile(mrc_path);
  ReadAll(file);
  EXPECT_EQ(yields, 0);
}

// --- Character-set census ---

TEST(MarcFileCensus, WholeFileSetFromTheRecords) {
  Scratch dir;
  // One record per census letter: byte 190 alone gives "X", 192 alone "Y",
  // a "V"-only byte (160) "V", plain ASCII "M".
  const std::string m = Rec("Plain");
  const std::string x = Rec("x\xBE");
  const std::string y = Rec("y\xC0");
  const std::string v = Rec("v\xA0");
  const std::string u = Rec("u", 'a');
  const struct {
    const char* what;
    std::string content;
    const char* set;
  } cases[] = {
      {"M and X", m + x, "O"},
      {"X alone", x + x, "V"},
      {"Y and V", y + v, "V"},
      {"X, Y and an O record", x + y + Rec("o\xC0\x1B"), "M"},
      {"V alone", v, "M"},
      {"UTF-8 record", m + u + x, "U"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Utf8MarcFileClass file;
    file.OpenFile(dir.File("census.mrc", c.content));
    EXPECT_EQ(file.CharacterizeCharacterSet(), c.set);
  }
  Utf8MarcFileClass closed;
  EXPECT_EQ(closed.CharacterizeCharacterSet(), "M");
}

TEST(MarcFileCensus, ReadingGoesOnWhereItStood) {
  Scratch dir;
  const std::string a = Rec("First", 'a');
  const std::string b = Rec("Second", 'a');
  const std::string c = Rec("Third", 'a');
  Utf8MarcFileClass file;
  file.OpenFile(dir.File("utf8.mrc", WithLength(a, a.size() + 10) + b + c));
  std::string record;
  ASSERT_TRUE(file.ReadNextRecord(record));
  ASSERT_TRUE(file.ReadNextRecord(record));
  EXPECT_EQ(file.CharacterizeCharacterSet(), "U");
  EXPECT_EQ(file.RecordIndex(), 2);
  ASSERT_TRUE(file.ReadNextRecord(record));
  EXPECT_EQ(record, c);
  EXPECT_FALSE(file.ReadNextRecord(record));
}

TEST(MarcFileCensus, DoubleWidthSettingReachesTheRecordObject) {
  Utf8MarcFileClass file;
  EXPECT_FALSE(file.UseDoubleWidthDiacritics());
  file.UseDoubleWidthDiacritics(true);
  EXPECT_TRUE(file.UseDoubleWidthDiacritics());
}

}  // namespace
}  // namespace quillmend::marc
