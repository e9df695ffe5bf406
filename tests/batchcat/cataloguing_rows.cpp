#include "cataloguing_rows.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/component_error.h"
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
