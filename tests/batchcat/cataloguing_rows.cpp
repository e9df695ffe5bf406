#include "cataloguing_rows.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/component_error.h"
#include "common/context.h"
#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::batchcat::testing {

CataloguingRows AddCataloguingRows(ilsreader::testing::TestCatalogue& catalogue, bool bib_update) {
  const ilsreader::testing::EngineSetup& s = catalogue.Setup();
  CataloguingRows rows;
  rows.operator_id = s.writer_uid;
  rows.password = s.writer_pwd;
  RemoveCataloguingRows(catalogue);
  tools::CatalogueLoader& l = catalogue.Loader();
  const std::string& p = s.prefix;
  l.Execute("INSERT INTO " + p + "LIBRARY VALUES (5, 'Main', 'Main Library', 'XMAIN')");
  l.Execute("INSERT INTO " + p + "LOCATION VALUES (7, 'CAT', 'Cataloguing', 'Cataloguing Office', 'CT', 'N')");
  l.Execute("INSERT INTO " + p + "LOCATION VALUES (8, 'STACKS', 'Stacks', 'Main Stacks', 'ST', 'N')");
  l.Execute("INSERT INTO " + p + "CAT_OPERATOR VALUES (?, 1)", {rows.operator_id});
  l.Execute("INSERT INTO " + p + "CAT_PROFILE VALUES (1, 'batch', 'N', ?, 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', "
            "'N', 'N')",
            {std::string(bib_update ? "Y" : "N")});
  // Location 8 is the operator's, but no cataloguing location.
  l.Execute("INSERT INTO " + p + "CAT_SECURITY_LOCS VALUES (1, 7)");
  l.Execute("INSERT INTO " + p + "CAT_SECURITY_LOCS VALUES (1, 8)");
  l.Execute("INSERT INTO " + p + "CAT_POLICY_LOCS VALUES (7, 'Y')");
  l.Execute("INSERT INTO " + p + "CAT_POLICY_LOCS VALUES (8, 'N')");
  return rows;
}

void RemoveCataloguingRows(ilsreader::testing::TestCatalogue& catalogue) {
  const std::string& p = catalogue.Setup().prefix;
  for (const char* where : {"LIBRARY WHERE LIBRARY_ID = 5", "LOCATION WHERE LOCATION_ID IN (7, 8)",
                            "CAT_OPERATOR WHERE CAT_PROFILE_ID = 1", "CAT_PROFILE WHERE CAT_PROFILE_ID = 1",
                            "CAT_SECURITY_LOCS WHERE CAT_PROFILE_ID = 1", "CAT_POLICY_LOCS WHERE LOCATION_ID IN (7, 8)"}) {
    try {
      catalogue.Loader().Execute("DELETE FROM " + p + where);
    } catch (const ComponentError&) {
      // Nothing to delete: the driver answers "no data".
    }
  }
}

void WriteIlsSettings(const std::string& folder, const ilsreader::testing::EngineSetup& setup) {
  std::ofstream out(folder + "Vuzoder.INI", std::ios::binary | std::ios::trunc);
  out << "[Database]\r\nDSN=" << setup.batchcat_dsn << "\r\nTNP=" << setup.prefix << "\r\n";
  if (!out) throw std::runtime_error("cannot write " + folder + "Vuzoder.INI");
}

RefusedInserts::RefusedInserts(ilsreader::testing::TestCatalogue& catalogue, const std::string& table,
                               std::int64_t bib_id)
    : catalogue_(catalogue), table_(table), name_("refuse_" + table + "_" + std::to_string(bib_id)) {
  tools::CatalogueLoader& l = catalogue_.Loader();
  const std::string& p = catalogue_.Setup().prefix;
  const std::string when = "NEW.BIB_ID = " + std::to_string(bib_id);
  if (catalogue_.Setup().engine == ilsreader::testing::Engine::kSqlite) {
    l.Execute("CREATE TRIGGER " + name_ + " BEFORE INSERT ON " + table_ + " WHEN " + when +
              " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  } else {
    l.Execute("CREATE FUNCTION " + p + name_ + "() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
              "LANGUAGE plpgsql");
    l.Execute("CREATE TRIGGER " + name_ + " BEFORE INSERT ON " + p + table_ + " FOR EACH ROW WHEN (" + when +
              ") EXECUTE FUNCTION " + p + name_ + "()");
  }
}

RefusedInserts::~RefusedInserts() {
  tools::CatalogueLoader& l = catalogue_.Loader();
  const std::string& p = catalogue_.Setup().prefix;
  try {
    if (catalogue_.Setup().engine == ilsreader::testing::Engine::kSqlite) {
      l.Execute("DROP TRIGGER " + name_);
    } else {
      l.Execute("DROP TRIGGER " + name_ + " ON " + p + table_);
      l.Execute("DROP FUNCTION " + p + name_ + "()");
    }
  } catch (const std::exception&) {
    // A test that failed half way may have left the catalogue unable to
    // drop it; the next test's catalogue is made afresh for its records.
  }
}

LockHolder::LockHolder(ilsreader::testing::TestCatalogue& catalogue, std::int64_t id) : loader_(catalogue.Loader()) {
  loader_.BeginTransaction();
  loader_.Execute("UPDATE " + catalogue.Setup().prefix + "BIB_MASTER SET SUPPRESS_IN_OPAC = 'N' WHERE BIB_ID = ?",
                  {id});
}

void LockHolder::Release() {
  if (held_) loader_.Rollback();
  held_ = false;
}

CatalogueFileAway::CatalogueFileAway(bool replace)
    : path_(ilsreader::testing::TestCatalogue::Folder() + "/catalogue.db") {
  if (::link(path_.c_str(), (path_ + ".kept").c_str()) != 0) throw std::runtime_error("cannot link " + path_);
  if (replace) {
    std::filesystem::copy_file(path_, path_ + ".copy");
    std::filesystem::rename(path_ + ".copy", path_);
  } else {
    std::filesystem::remove(path_);
  }
}

CatalogueFileAway::~CatalogueFileAway() { std::filesystem::rename(path_ + ".kept", path_); }

std::string BibRecord(const std::string& id, const std::vector<std::pair<std::string, std::string>>& fields) {
  marc::Utf8MarcRecordClass record;
  record.NewRecord("a", "m");
  if (!id.empty()) record.FldAddGeneric("001", "", id, 0);
  for (const auto& [tag, body] : fields) {
    std::string text = body.substr(2);
    std::replace(text.begin(), text.end(), '$', '\x1F');
    record.FldAddGeneric(tag, body.substr(0, 2), text, 0);
  }
  return record.MarcRecordOut();
}

std::vector<std::string> ReaderRows(ilsreader::testing::TestCatalogue& catalogue, const std::string& settings_folder,
                                    const std::string& sql, std::int64_t id) {
  Context context;
  context.settings_folder = settings_folder;
  ilsreader::QuorleClass7 reader(context);
  const ilsreader::testing::EngineSetup& s = catalogue.Setup();
  reader.DSN(s.reader_dsn);
  reader.uID(s.reader_uid);
  reader.PWD(s.reader_pwd);
  reader.TableNamePrefix(s.prefix);
  // Connected first: the look-ups of a reader's first statement would
  // take the parameters bound for it.
  reader.RetrieveBibRecord(std::to_string(id));
  int set = 0;
  reader.BindParameter(1, 1, 4, id);
  reader.ExecuteSQL(sql, set);
  std::vector<std::string> rows;
  while (reader.GetNextRow(set)) {
    std::string row;
    for (int c = 1; c <= reader.ColumnCount(set); ++c) row += (c > 1 ? "|" : "") + reader.CurrentRow(set, c);
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> IndexRows(ilsreader::testing::TestCatalogue& catalogue, const std::string& settings_folder,
                                   std::int64_t id) {
  const std::string& p = catalogue.Setup().prefix;
  std::vector<std::string> all;
  for (const std::string& sql :
       {"SELECT 'index', INDEX_CODE, NORMAL_HEADING, DISPLAY_HEADING FROM " + p + "BIB_INDEX WHERE BIB_ID = ?",
        "SELECT 'heading', H.INDEX_TYPE, H.HEADING_TYPE, H.NORMAL_HEADING, B.DISPLAY_HEADING FROM " + p +
            "BIB_HEADING B, " + p + "HEADING H WHERE B.BIB_ID = ? AND H.HEADING_ID = B.HEADING_ID",
        "SELECT 'subdivision', S.SUBDIV_TYPE, S.HEADING_TYPE, S.NORMAL_SUBDIV, B.DISPLAY_SUBDIV FROM " + p +
            "BIB_SUBDIVISION B, " + p + "SUBDIVISION S WHERE B.BIB_ID = ? AND S.SUBDIV_ID = B.SUBDIV_ID",
        "SELECT 'link', LINK FROM " + p + "ELINK_INDEX WHERE RECORD_ID = ? AND RECORD_TYPE = 'B'"}) {
    for (std::string& row : ReaderRows(catalogue, settings_folder, sql, id)) all.push_back(std::move(row));
  }
  std::sort(all.begin(), all.end());
  return all;
}

std::vector<std::string> HeadingsAmiss(ilsreader::testing::TestCatalogue& catalogue,
                                       const std::string& settings_folder) {
  const std::string& p = catalogue.Setup().prefix;
  std::vector<std::string> amiss;
  const std::string counts =
      "SELECT H.HEADING_ID, COALESCE(H.STAFFBIBS, 0), COALESCE(H.OPACBIBS, 0), "
      "(SELECT COUNT(DISTINCT B.BIB_ID) FROM " + p + "BIB_HEADING B WHERE B.HEADING_ID = H.HEADING_ID), "
      "(SELECT COUNT(DISTINCT B.BIB_ID) FROM " + p + "BIB_HEADING B, " + p + "BIB_MASTER M "
      "WHERE B.HEADING_ID = H.HEADING_ID AND M.BIB_ID = B.BIB_ID AND M.SUPPRESS_IN_OPAC = 'N') FROM " + p +
      "HEADING H WHERE H.HEADING_ID > ?";
  for (const std::string& row : ReaderRows(catalogue, settings_folder, counts, 0)) {
    std::vector<std::string> c;
    for (std::size_t at = 0, bar = 0; bar != std::string::npos; at = bar + 1) {
      bar = row.find('|', at);
      c.push_back(row.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
    }
    if (c.size() != 5 || c[1] != c[3] || c[2] != c[4]) amiss.push_back(row);
  }
  const std::string twice = "SELECT 'twice', NORMAL_HEADING FROM " + p +
                            "HEADING WHERE HEADING_ID > ? GROUP BY INDEX_TYPE, HEADING_TYPE, NORMAL_HEADING "
                            "HAVING COUNT(*) > 1";
  for (std::string& row : ReaderRows(catalogue, settings_folder, twice, 0)) amiss.push_back(std::move(row));
  const std::string unnamed =
      "SELECT 'no heading', B.BIB_ID, B.HEADING_ID FROM " + p + "BIB_HEADING B WHERE B.BIB_ID > ? AND NOT EXISTS "
      "(SELECT 1 FROM " + p + "HEADING H WHERE H.HEADING_ID = B.HEADING_ID) UNION ALL "
      "SELECT 'no subdivision', B.BIB_ID, B.SUBDIV_ID FROM " + p + "BIB_SUBDIVISION B WHERE NOT EXISTS "
      "(SELECT 1 FROM " + p + "SUBDIVISION S WHERE S.SUBDIV_ID = B.SUBDIV_ID) UNION ALL "
      "SELECT 'no link ends', L.HEADING_ID, L.SUBDIV_ID FROM " + p + "HEADING_SUBDIVISION L WHERE NOT EXISTS "
      "(SELECT 1 FROM " + p + "HEADING H WHERE H.HEADING_ID = L.HEADING_ID) OR NOT EXISTS "
      "(SELECT 1 FROM " + p + "SUBDIVISION S WHERE S.SUBDIV_ID = L.SUBDIV_ID)";
  for (std::string& row : ReaderRows(catalogue, settings_folder, unnamed, 0)) amiss.push_back(std::move(row));
  return amiss;
}

std::string Without005(const std::string& records) {
  std::string out;
  marc::Utf8MarcRecordClass r;
  for (std::size_t at = 0; at + 5 <= records.size();) {
    const std::size_t length = std::stoul(records.substr(at, 5));
    if (length == 0 || length > records.size() - at) throw std::runtime_error("not a run of records");
    r.MarcRecordIn(records.substr(at, length));
    if (r.FldFindFirst("005")) r.FldDelete();
    out += r.MarcRecordOut();
    at += length;
  }
  return out;
}

}  // namespace quillmend::batchcat::testing
