// qm_load_catalogue: loads MARC exchange files into a catalogue database.
//
//   qm_load_catalogue --dsn NAME [--uid USER] [--pwd-env VAR]
//       [--schema FILE] [--pg-schema NAME] [--grant-select ROLE] [--index]
//       [--bib FILE] [--auth FILE] [--holdings FILE]
//   qm_load_catalogue --restore-since TIME --ils-ini DIR --uid NAME
//       --pwd-env VAR [--operator NAME]          (restore_since.h)
//
// The usage text below says what each option does. Every record that is
// not stored is said on standard error with the file, its number and its
// byte offset; the good records of a file are stored whatever the others
// are. Exit status: 0 every record stored, 1 some not stored (or the load
// failed, when nothing is stored), 2 a usage error.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue_index/catalogue_index.h"
#include "catalogue_loader/catalogue_loader.h"
#include "catalogue_loader/restore_since.h"
#include "common/component_error.h"

namespace {

using quillmend::tools::CatalogueLoader;
using quillmend::tools::RecordKind;

constexpr int kAllStored = 0;
constexpr int kNotAllStored = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    "usage: qm_load_catalogue --dsn NAME [--uid USER] [--pwd-env VAR]\n"
    "           [--schema FILE] [--pg-schema NAME] [--grant-select ROLE] [--index]\n"
    "           [--bib FILE] [--auth FILE] [--holdings FILE] ...\n"
    "       qm_load_catalogue --restore-since TIME ... (--restore-since TIME --help says more)\n"
    "Stores the records of MARC exchange-format files in a catalogue database\n"
    "the way the library system does, through the ODBC data source NAME.\n"
    "  --uid USER          the user to connect as\n"
    "  --pwd-env VAR       the environment variable that holds the password\n"
    "                      (never the command line)\n"
    "  --schema FILE       run a schema script first (db/schema/sqlite.sql or\n"
    "                      db/schema/postgresql.sql)\n"
    "  --pg-schema NAME    PostgreSQL: create and use this schema first\n"
    "  --grant-select ROLE PostgreSQL: let ROLE read the schema's tables\n"
    "  --index             also fill the index and heading tables (standard\n"
    "                      numbers, headings, subdivisions, call numbers, links)\n"
    "                      for the records stored, as the reader's searches\n"
    "                      read them\n"
    "  --bib, --auth, --holdings FILE\n"
    "                      a file of bibliographic, authority or holdings\n"
    "                      records (each may be given more than once)\n"
    "  --help              print this and exit\n"
    "Each record is stored under the number its 001 gives; a holdings record\n"
    "is linked to the bibliographic record its 004 names. A record without a\n"
    "001 of digits is not stored, nor is one whose 001 or 004 is 0 or beyond\n"
    "what the catalogue's ids hold, one that repeats an earlier 001 of its\n"
    "file, or one the reader rejects or would repair: each is listed on\n"
    "standard error with its file, number and byte offset, and the others are\n"
    "stored. Exit status: 0 all stored, 1 some not stored, 2 usage error.\n";

int Usage(std::string_view why) {
  std::cerr << "qm_load_catalogue: " << why << "\n" << kUsage;
  return kUsageError;
}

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

// Loads one file and says what became of its records; true when all were
// stored.
bool Load(CatalogueLoader& loader, RecordKind kind, const std::string& path,
          quillmend::tools::CatalogueIndexer* indexer) {
  const CatalogueLoader::FileLoad load = loader.LoadFile(kind, path, {}, indexer);
  for (const std::string& line : load.lines) std::cerr << path << ": " << line << "\n";
  std::cerr << path << ": " << load.read << " records read, " << load.stored << " stored, " << load.not_stored
            << " not stored" << (load.lost ? "; bytes that hold no readable record were passed over" : "") << "\n";
  return load.all_stored();
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::vector<std::string> args(argv + 1, argv + argc); quillmend::tools::AsksForRestore(args))
    return quillmend::tools::RestoreSince(args, std::cout, std::cerr);
  std::string dsn, uid, pwd_env, schema_file, pg_schema, grant_role;
  std::vector<std::pair<RecordKind, std::string>> inputs;
  bool index = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage;
      return kAllStored;
    }
    if (arg == "--index") {
      index = true;
      continue;
    }
    if (i + 1 >= argc) return Usage(arg + " needs a value");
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
    else return Usage("unknown option " + arg);
  }
  if (dsn.empty()) return Usage("--dsn is required");
  if ((!pg_schema.empty() && !IsIdentifier(pg_schema)) || (!grant_role.empty() && !IsIdentifier(grant_role)))
    return Usage("schema and role names are letters, digits and _");
  const char* pwd = pwd_env.empty() ? nullptr : std::getenv(pwd_env.c_str());
  quillmend::Context context;
  quillmend::ilsreader::QuorleDllClass6 db(context);
  db.DSN(dsn);
  db.uID(uid);
  db.PWD(pwd ? pwd : "");
  try {
    if (!db.ConnectToVuzoder()) {
      std::cerr << "qm_load_catalogue: cannot connect to " << dsn << ": " << db.OdbcErrorText() << "\n";
      return kNotAllStored;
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
        return kNotAllStored;
      }
      loader.RunScript(script);
    }
    bool all_stored = true;
    loader.BeginTransaction();
    try {
      std::optional<quillmend::tools::CatalogueIndexer> indexer;
      if (index) indexer.emplace(loader.Runner());
      for (const auto& [kind, path] : inputs) {
        all_stored = Load(loader, kind, path, indexer ? &*indexer : nullptr) && all_stored;
      }
      if (indexer) indexer->Finish();
      loader.Commit();
    } catch (const quillmend::ComponentError&) {
      loader.Rollback();
      std::cerr << "qm_load_catalogue: the load failed and stored nothing\n";
      throw;
    }
    if (!grant_role.empty() && !pg_schema.empty()) {
      loader.Execute("GRANT USAGE ON SCHEMA " + pg_schema + " TO " + grant_role);
      loader.Execute("GRANT SELECT ON ALL TABLES IN SCHEMA " + pg_schema + " TO " + grant_role);
    }
    return all_stored ? kAllStored : kNotAllStored;
  } catch (const quillmend::ComponentError& e) {
    // Source and text say what failed; the number adds nothing a reader of
    // the line needs.
    std::cerr << "qm_load_catalogue: " << e.Source() << ": " << e.what() << "\n";
    return kNotAllStored;
  }
}
