// qm_load_catalogue: loads MARC exchange files into a catalogue database.
//
//   qm_load_catalogue --dsn NAME [--uid USER] [--pwd-env VAR]
//       [--schema FILE] [--pg-schema NAME] [--grant-select ROLE]
//       [--bib FILE] [--auth FILE] [--holdings FILE]
//
// --schema runs a schema script first (db/schema/sqlite.sql or
// postgresql.sql); --pg-schema creates and selects a PostgreSQL schema
// before it, and --grant-select lets a read-only role read its tables.
// Each record's id is the digits of its 001; a holdings record is linked
// to the bibliographic record its 004 names. The password comes from the
// environment variable named by --pwd-env, never from the command line.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue_loader/catalogue_loader.h"
#include "common/component_error.h"

namespace {

using quillmend::tools::CatalogueLoader;
using quillmend::tools::RecordKind;

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

bool IsIdentifier(const std::string& s) {
  if (s.empty()) return false;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

int Load(CatalogueLoader& loader, RecordKind kind, const std::string& path) {
  std::string data;
  if (!ReadFile(path, data)) {
    std::cerr << "qm_load_catalogue: cannot read " << path << "\n";
    return 1;
  }
  std::string error;
  const auto records = quillmend::tools::SplitExchangeFile(data, error);
  int stored = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string id = quillmend::tools::ControlNumber(records[i]);
    if (id.empty()) {
      std::cerr << path << ": record " << (i + 1) << " has no numeric 001; not loaded\n";
      continue;
    }
    quillmend::tools::RecordRows rows;
    if (kind == RecordKind::kHoldings) {
      const std::string bib = quillmend::tools::ControlFieldDigits(records[i], "004");
      if (!bib.empty()) rows.bib_ids.push_back(std::stoll(bib));
    }
    loader.StoreRecord(kind, std::stoll(id), records[i], rows);
    ++stored;
  }
  std::cout << path << ": " << stored << " records loaded\n";
  if (!error.empty()) {
    std::cerr << path << ": " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dsn, uid, pwd_env, schema_file, pg_schema, grant_role;
  std::vector<std::pair<RecordKind, std::string>> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      std::cerr << "qm_load_catalogue: " << arg << " needs a value\n";
      return 2;
    }
    const std::string value = argv[++i];
    if (arg == "--dsn") dsn = value;
    else if (arg == "--uid") uid = value;
    else if (arg == "--pwd-env") pwd_env = value;
    else if (arg == "--schema") schema_file = value;
    else if (arg == "--pg-schema") pg_schema = value;
    else if (arg == "--grant-select") grant_role = value;
    else if (arg == "--bib") inputs.emplace_back(RecordKind::kBibliographic, value);
    else if (arg == "--auth") inputs.emplace_back(RecordKind::kAuthority, value);
    else if (arg == "--holdings") inputs.emplace_back(RecordKind::kHoldings, value);
    else {
      std::cerr << "qm_load_catalogue: unknown option " << arg << "\n";
      return 2;
    }
  }
  if (dsn.empty()) {
    std::cerr << "qm_load_catalogue: --dsn is required\n";
    return 2;
  }
  if ((!pg_schema.empty() && !IsIdentifier(pg_schema)) || (!grant_role.empty() && !IsIdentifier(grant_role))) {
    std::cerr << "qm_load_catalogue: schema and role names are letters, digits and _\n";
    return 2;
  }
  const char* pwd = pwd_env.empty() ? nullptr : std::getenv(pwd_env.c_str());
  quillmend::Context context;
  quillmend::ilsreader::QuorleDllClass6 db(context);
  db.DSN(dsn);
  db.uID(uid);
  db.PWD(pwd ? pwd : "");
  try {
    if (!db.ConnectToVuzoder()) {
      std::cerr << "qm_load_catalogue: cannot connect to " << dsn << ": " << db.OdbcErrorText() << "\n";
      return 1;
    }
    CatalogueLoader loader(db);
    if (!pg_schema.empty()) {
      loader.Execute("CREATE SCHEMA IF NOT EXISTS " + pg_schema);
      loader.Execute("SET search_path TO " + pg_schema + ", public");
    }
    if (!schema_file.empty()) {
      std::string script;
      if (!ReadFile(schema_file, script)) {
        std::cerr << "qm_load_catalogue: cannot read " << schema_file << "\n";
        return 1;
      }
      loader.RunScript(script);
    }
    int status = 0;
    loader.BeginTransaction();
    for (const auto& [kind, path] : inputs) status |= Load(loader, kind, path);
    loader.Commit();
    if (!grant_role.empty() && !pg_schema.empty()) {
      loader.Execute("GRANT USAGE ON SCHEMA " + pg_schema + " TO " + grant_role);
      loader.Execute("GRANT SELECT ON ALL TABLES IN SCHEMA " + pg_schema + " TO " + grant_role);
    }
    return status;
  } catch (const quillmend::ComponentError& e) {
    std::cerr << "qm_load_catalogue: " << e.Number() << " " << e.Source() << ": " << e.what() << "\n";
    return 1;
  }
}
