// What a catalogue needs before records can be written back through
// BatchCat: a cataloguing operator with a profile, a library and a
// cataloguing location; the library system's settings file naming the
// writable data source; and records made through the record object.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "test_catalogue.h"

namespace quillmend::batchcat::testing {

struct CataloguingRows {
  std::string operator_id;   // the engine's writing user, who may log in
  std::string password;
  std::int32_t library = 5;  // a LIBRARY row
  std::int32_t location = 7; // one of the operator's cataloguing locations
};

// Adds the rows to the engine's catalogue, in place of any left there; the
// operator's profile grants BIB_UPDATE when `bib_update` is true.
CataloguingRows AddCataloguingRows(ilsreader::testing::TestCatalogue& catalogue, bool bib_update = true);
// Takes them out again, so that other tests of the process do not meet them.
void RemoveCataloguingRows(ilsreader::testing::TestCatalogue& catalogue);

// Writes Vuzoder.INI into `folder` (ending in "/"), naming the engine's
// writable data source for BatchCat and its table prefix.
void WriteIlsSettings(const std::string& folder, const ilsreader::testing::EngineSetup& setup);

// The loader's connection holds the write lock of record `id`'s master
// row (and on SQLite the database's) until Release.
class LockHolder {
 public:
  LockHolder(ilsreader::testing::TestCatalogue& catalogue, std::int64_t id);
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  void Release();

 private:
  tools::CatalogueLoader& loader_;
  bool held_ = true;
};

// While it lives, the database refuses every row inserted into `table`
// (a table of bibliographic records' rows) for record `bib_id`: a trigger
// on either engine, dropped at the end.
class RefusedInserts {
 public:
  RefusedInserts(ilsreader::testing::TestCatalogue& catalogue, const std::string& table, std::int64_t bib_id);
  ~RefusedInserts();
  RefusedInserts(const RefusedInserts&) = delete;
  RefusedInserts& operator=(const RefusedInserts&) = delete;

 private:
  ilsreader::testing::TestCatalogue& catalogue_;
  std::string table_, name_;
};

// While it lives, the process's SQLite catalogue file is gone from its
// path (`replace`: another file of the same content stands there); the
// file itself is kept under another name and put back at the end, so that
// the connections open on it go on.
class CatalogueFileAway {
 public:
  explicit CatalogueFileAway(bool replace);
  ~CatalogueFileAway();
  CatalogueFileAway(const CatalogueFileAway&) = delete;
  CatalogueFileAway& operator=(const CatalogueFileAway&) = delete;

 private:
  std::string path_;
};

// A bibliographic record in exchange format, in UTF-8: leader, 001 `id`
// (none for ""), 005, 008, and the data fields given as (tag, indicators + "$a..." with "$"
// for the delimiter).
std::string BibRecord(const std::string& id, const std::vector<std::pair<std::string, std::string>>& fields);

// The rows `sql` gives with `id` bound as its one parameter, read through
// the catalogue's read-only reader (its settings in `settings_folder`):
// each row's columns joined by "|".
std::vector<std::string> ReaderRows(ilsreader::testing::TestCatalogue& catalogue, const std::string& settings_folder,
                                    const std::string& sql, std::int64_t id);

// The index rows of bibliographic record `id`, sorted, with the texts the
// numbers of its headings and subdivisions stand for: what the searches
// find it by.
std::vector<std::string> IndexRows(ilsreader::testing::TestCatalogue& catalogue, const std::string& settings_folder,
                                   std::int64_t id);

// The headings whose counts are not those of the records they are linked
// to ("id|STAFFBIBS|OPACBIBS|records|records not suppressed"), those
// that stand twice ("twice|normal form"), and the rows that name a heading
// or subdivision the catalogue lacks ("no heading|record|heading", "no
// subdivision|...", "no link ends|heading|subdivision"): none in a true
// catalogue.
std::vector<std::string> HeadingsAmiss(ilsreader::testing::TestCatalogue& catalogue,
                                       const std::string& settings_folder);

// Each record of `records` (exchange format, one after another) without
// its 005, for comparing records whose 005 BatchCat set to the moment it
// stored them.
std::string Without005(const std::string& records);

}  // namespace quillmend::batchcat::testing
