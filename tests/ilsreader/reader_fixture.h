// The fixture catalogue the reader's tests read: a handful of records in
// exchange format stored through the loader, with their master, history,
// library, location, operator and currency rows, put into each engine once
// per test process.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/context.h"
#include "ilsreader/quorle_class7.h"
#include "test_catalogue.h"

namespace quillmend::ilsreader::testing {

// An exchange-format record of `type` (leader position 6) from
// (tag, field body) pairs; bodies of data fields start with indicators.
std::string MakeRecord(char type, const std::vector<std::pair<std::string, std::string>>& fields);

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

}  // namespace quillmend::ilsreader::testing
