// The fixture catalogue the reader's tests read: a handful of records in
// exchange format stored through the loader, with their master, history,
// library, location, operator and currency rows, put into each engine once
// per test process.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/component_error.h"
#include "common/context.h"
#include "ilsreader/quorle_class7.h"
#include "test_catalogue.h"

namespace quillmend::ilsreader::testing {

// The records the fixture stores, byte for byte.
struct FixtureRecords {
  std::string bib_long;      // 1001: over 990 octets, three segments
  std::string bib_short;     // 1002
  std::string auth_cyrillic; // 2001: a Cyrillic heading
  std::string hold_long;     // 3001: over 300 octets, linked to 1002 and 1001
};
const FixtureRecords& Records();

// Loads the fixture into the engine's catalogue once; false when the
// engine is not available.
TestCatalogue* FixtureCatalogue(Engine engine);

// Stores and indexes the records the searches read (bibliographic 1201 to
// 1204, authority 2002 to 2005, holdings 3002 and 3003), indexes the
// records stored before, and adds items 5001 to 5003, the call-number
// types, a view and a table of an unusual type (index_fixture.cpp).
void LoadIndexedFixture(TestCatalogue& cat);
// The title of record 1202's 245, whose comparison form runs past 150 octets.
std::string LongTitle();

// A reader with private settings (an empty settings folder of its own)
// and connection data for the engine's read-only DSN.
class ReaderUnderTest {
 public:
  explicit ReaderUnderTest(const EngineSetup& setup, bool set_connection_data = true);
  ~ReaderUnderTest();
  QuorleClass7& operator*() { return *reader_; }
  QuorleClass7* operator->() { return reader_.get(); }
  Context& context() { return context_; }
  const std::string& settings_folder() const { return context_.settings_folder; }
  // Makes a fresh reader on the same settings folder.
  void Renew();

 private:
  Context context_;
  std::unique_ptr<QuorleClass7> reader_;
};

// Runs `fn`, expecting a ComponentError with `number`; returns it.
template <typename Fn>
ComponentError Raised(int number, Fn&& fn) {
  try {
    fn();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number(), number) << e.Source() << ": " << e.what();
    return e;
  }
  ADD_FAILURE() << "no error raised; expected " << number;
  return ComponentError(0, "", "");
}

// A test run on every engine against the fixture catalogue, with a reader
// of its own; skipped on an engine this machine lacks.
class ReaderTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override;
  QuorleClass7& r() { return **reader_; }
  const std::string& prefix() const { return cat_->Setup().prefix; }
  // Column `column` of every row left in `set`, read to the end.
  std::vector<std::string> Column(int set, int column);
  // The rows of a statement run on a new set, each row's columns joined by "|".
  std::vector<std::string> Rows(const std::string& sql);

  TestCatalogue* cat_ = nullptr;
  std::unique_ptr<ReaderUnderTest> reader_;
};

// Names the instances of a ReaderTest by engine.
std::string EngineParamName(const ::testing::TestParamInfo<Engine>& info);

}  // namespace quillmend::ilsreader::testing
