#include "catalogue_loader/catalogue_loader.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "reader_fixture.h"

namespace quillmend::tools {
namespace {

TEST(Loader, SplitsRecordsIntoSegmentsByOctets) {
  struct Case {
    size_t size, length;
    std::vector<size_t> pieces;
  } const cases[] = {
      {0, 990, {}}, {990, 990, {990}}, {991, 990, {990, 1}}, {2380, 990, {990, 990, 400}}, {420, 300, {300, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string record(c.size, 'r');
    std::vector<size_t> got;
    for (const std::string_view s : SplitSegments(record, c.length)) got.push_back(s.size());
    EXPECT_EQ(got, c.pieces);
  }
}

TEST(Loader, ReadsControlFieldsAndRecordsOfAFile) {
  const std::string a = ilsreader::testing::MakeRecord('a', {{"001", " 123 "}, {"004", "77"}});
  const std::string b = ilsreader::testing::MakeRecord('a', {{"001", "12x"}});
  EXPECT_EQ(ControlNumber(a), "123");
  EXPECT_EQ(ControlFieldDigits(a, "004"), "77");
  EXPECT_EQ(ControlNumber(b), "");
  std::string damaged = a;
  damaged.replace(12, 5, "99999");  // base address past the end
  EXPECT_EQ(ControlNumber(damaged), "");
  std::string error;
  EXPECT_EQ(SplitExchangeFile(a + "\n" + b, error).size(), 2u);
  EXPECT_EQ(error, "");
  const auto cut = SplitExchangeFile(a + b.substr(0, b.size() - 1), error);
  EXPECT_EQ(cut.size(), 1u);
  EXPECT_NE(error.find("record 2"), std::string::npos) << error;
}

}  // namespace
}  // namespace quillmend::tools

namespace quillmend::ilsreader {
namespace {

TEST(DriverTrace, HoldsNoPasswordAndIsPrivate) {
  testing::TestCatalogue* cat = testing::TestCatalogue::Get(testing::Engine::kSqlite);
  Context context;
  QuorleDllClass6 layer(context);
  const std::string trace = testing::TestCatalogue::Folder() + "/trace.log";
  layer.DSN(cat->Setup().reader_dsn);
  layer.uID("tracer");
  layer.PWD("Tr4ce-Secret-Pwd");
  layer.TraceFileName(trace);
  layer.TraceOn(true);
  ASSERT_TRUE(layer.ConnectToVuzoder());
  layer.SQLString("SELECT 1");
  layer.ExecuteSQL(0);
  layer.TraceOn(false);
  layer.Disconnect();
  std::ifstream in(trace, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().find("Tr4ce-Secret-Pwd"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(trace.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace quillmend::ilsreader
