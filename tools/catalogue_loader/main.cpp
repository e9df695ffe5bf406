// qm_load_catalogue: loads MARC exchange files into a catalogue database.
//
//   qm_load_catalogue --dsn NAME [--uid USER] [--pwd-env VAR]
//       [--schema FILE] [--pg-schema NAME] [--grant-select ROLE] [--index]
//       [--ids assign|001] [--id-map FILE]
//       [--bib FILE] [--auth FILE] [--holdings FILE]
//   qm_load_catalogue --restore-since TIME --ils-ini DIR --uid NAME
//       --pwd-env VAR [--operator NAME]          (restore_since.h)
//
// The usage text below says what each option does. Every record that is
// not stored, and every one stored with a note of the record object's
// load (the program repairs it when it writes it, or leaves it unchanged
// when a note loses something), is said on standard error with the file,
// its number and its byte offset; the good records of a file are stored
// whatever the others are. Exit status: 0 every record stored with no
// note, 3 every record stored and some of them with notes, 1 some not
// stored, 2 a usage error, 4 nothing stored because the connection, the
// schema or the load failed.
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
#include "common/ascii.h"
#include "common/component_error.h"

namespace {

using quillmend::tools::CatalogueLoader;
using quillmend::tools::RecordKind;

constexpr int kAllStored = 0;
constexpr int kNotAllStored = 1;
constexpr int kUsageError = 2;
constexpr int kSomeRepaired = 3;
// The connection, the schema or the load failed: nothing is stored.
constexpr int kNothingStored = 4;

constexpr std::string_view kUsage =
    "usage: qm_load_catalogue --dsn NAME [--uid USER] [--pwd-env VAR]\n"
    "           [--schema FILE] [--pg-schema NAME] [--grant-select ROLE] [--index]\n"
    "           [--ids assign|001] [--id-map FILE]\n"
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
    "  --ids assign        (the default) a record keeps its 001 as its id when\n"
    "                      that is a number from 1 to 2147483647 (the largest\n"
    "                      the program takes, on any engine) and neither the\n"
    "                      catalogue nor an earlier record of the load has it;\n"
    "                      any other gets the next id above all of theirs, in\n"
    "                      file order: its stored copy's 001 becomes the id, and\n"
    "                      an 035 $a keeps the file's 001 (after its 003 in\n"
    "                      parentheses) unless an 035 holds it already\n"
    "  --ids 001           a record is stored under its 001 or not at all\n"
    "  --id-map FILE       write each stored record's kind, id, file, number in\n"
    "                      the file, the file's 001 and, for a record without\n"
    "                      one, its digest (the SHA-256 of the record but for\n"
    "                      leader/00-04 and 12-16 and the 005's data), a line\n"
    "                      each, to FILE\n"
    "  --bib, --auth, --holdings FILE\n"
    "                      a file of records (each may be given more than\n"
    "                      once): each record is stored as the kind its\n"
    "                      leader/06 names (a c d e f g i j k m o p r t\n"
    "                      bibliographic, z authority, u v x y holdings), one\n"
    "                      whose leader names none (q, w, a blank) as the\n"
    "                      option's kind, and listed; holdings go in after\n"
    "                      every other record of the load, each linked to the\n"
    "                      bibliographic record its 004 names, found by its\n"
    "                      file's 001 among the records of the load, else by\n"
    "                      its id\n"
    "  --help              print this and exit\n"
    "Every record is stored as the file holds it. Listed on standard error with\n"
    "its file, number and byte offset, each note a line: a record the program\n"
    "repairs when it writes it, losing nothing (leader/10-11 and 20-23 not \"22\"\n"
    "and \"4500\", an octet of 20-23 outside 0x20-0x7E, stored as \"4500\", an\n"
    "008 short or long by blanks, \"#\", \"_\" or \"-\" for a blank indicator,\n"
    "text before a field's first subfield, an empty field), listed as repaired;\n"
    "and a record whose repair would lose something (a field whose tag is not\n"
    "three digits, an indicator that is a letter, an 008 cut over other octets, a\n"
    "damaged directory entry), which requests leave unchanged. Not stored, and\n"
    "listed: a record the reader rejects or loads without a field, one whose\n"
    "directory does not line up with its fields, one the program would not write\n"
    "(a field terminator inside a field), one whose leader holds an octet outside\n"
    "0x20-0x7E before leader/20, one whose leader/09 says UTF-8 and whose text is\n"
    "not, one without an id, and one the database refuses, with its reason.\n"
    "Records are stored in the character set the file holds them in; each file's\n"
    "summary says how many of each kind, how many in MARC-8 and how many in\n"
    "UTF-8.\n"
    "Exit status: 0 all stored with no note, 3 all stored and some listed as\n"
    "repaired or left unchanged, 1 some not stored, 2 usage error, 4 nothing\n"
    "stored because the connection, the schema or the load failed (a schema\n"
    "runs whole or not at all, and the load in one transaction).\n";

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

const char* KindName(RecordKind kind) {
  switch (kind) {
    case RecordKind::kBibliographic:
      return "bib";
    case RecordKind::kAuthority:
      return "auth";
    case RecordKind::kHoldings:
      break;
  }
  return "holdings";
}

// A schema runs whole or not at all: a catalogue that holds its first
// table holds every other.
void RunSchema(CatalogueLoader& loader, std::string_view script) {
  loader.BeginTransaction();
  try {
    loader.RunScript(script);
    loader.Commit();
  } catch (const quillmend::ComponentError&) {
    loader.Rollback();
    throw;
  }
}

// Says what became of each file's records: how many of each kind were
// stored, and in which character set.
void Report(const std::vector<CatalogueLoader::FileLoad>& loads) {
  for (const CatalogueLoader::FileLoad& load : loads) {
    for (const std::string& line : load.lines) std::cerr << load.path << ": " << line << "\n";
    std::string kinds;
    for (const RecordKind kind : {RecordKind::kBibliographic, RecordKind::kAuthority, RecordKind::kHoldings}) {
      const std::size_t n = load.stored_of_kind[static_cast<std::size_t>(kind)];
      if (n > 0) kinds += (kinds.empty() ? "" : ", ") + std::to_string(n) + " " + quillmend::tools::KindWord(kind);
    }
    std::cerr << load.path << ": " << load.read << " records read, " << load.stored << " stored ("
              << (kinds.empty() ? "" : kinds + "; ") << load.stored_marc8 << " in MARC-8, " << load.stored_utf8
              << " in UTF-8), " << load.repaired << " of them repaired, " << load.left_unchanged
              << " left unchanged by requests, " << load.not_stored << " not stored"
              << (load.lost ? "; bytes that hold no readable record were passed over" : "") << "\n";
  }
}

// The id map: a line of tab-separated kind, id, file, record number, the
// file's 001 (file and 001 quoted, octets outside printable ASCII as
// \xNN) and, for a record without a 001, its digest, for each record
// stored.
bool WriteIdMap(const std::string& path, const std::vector<CatalogueLoader::FileLoad>& loads) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "kind\tid\tfile\trecord\t001\tdigest\n";
  for (const CatalogueLoader::FileLoad& load : loads) {
    for (const quillmend::tools::StoredId& s : load.ids) {
      out << KindName(s.kind) << "\t" << s.id << "\t" << quillmend::common::QuotedOctets(s.path) << "\t"
          << s.record << "\t" << quillmend::common::QuotedOctets(s.file_001) << "\t" << s.digest << "\n";
    }
  }
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::vector<std::string> args(argv + 1, argv + argc); quillmend::tools::AsksForRestore(args))
    return quillmend::tools::RestoreSince(args, std::cout, std::cerr);
  std::string dsn, uid, pwd_env, schema_file, pg_schema, grant_role;
  std::vector<quillmend::tools::LoadInput> inputs;
  bool index = false;
  quillmend::tools::LoadOptions options;
  std::string id_map;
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
    else if (arg == "--id-map") id_map = value;
    else if (arg == "--ids" && value == "assign") options.ids = quillmend::tools::IdRule::kAssign;
    else if (arg == "--ids" && value == "001") options.ids = quillmend::tools::IdRule::kFile001;
    else if (arg == "--ids") return Usage("--ids is assign or 001");
    else if (arg == "--bib") inputs.push_back({RecordKind::kBibliographic, value});
    else if (arg == "--auth") inputs.push_back({RecordKind::kAuthority, value});
    else if (arg == "--holdings") inputs.push_back({RecordKind::kHoldings, value});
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
  // Until the load is committed, a failure leaves nothing stored.
  bool committed = false;
  try {
    if (!db.ConnectToVuzoder()) {
      std::cerr << "qm_load_catalogue: cannot connect to " << dsn << ": " << db.OdbcErrorText() << "\n";
      return kNothingStored;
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
        return kNothingStored;
      }
      RunSchema(loader, script);
    }
    std::vector<CatalogueLoader::FileLoad> loads;
    loader.BeginTransaction();
    try {
      std::optional<quillmend::tools::CatalogueIndexer> indexer;
      if (index) indexer.emplace(loader.Runner());
      options.indexer = indexer ? &*indexer : nullptr;
      loads = loader.Load(inputs, options);
      for (const std::string& line : loader.CatalogueLines()) std::cerr << "qm_load_catalogue: " << line << "\n";
      Report(loads);
      if (indexer) {
        loader.AnalyzeTables();
        indexer->Finish();
      }
      // With the load, so that a reader may read whatever a load stored.
      if (!grant_role.empty() && !pg_schema.empty()) {
        loader.Execute("GRANT USAGE ON SCHEMA " + pg_schema + " TO " + grant_role);
        loader.Execute("GRANT SELECT ON ALL TABLES IN SCHEMA " + pg_schema + " TO " + grant_role);
      }
      loader.Commit();
      committed = true;
    } catch (const quillmend::ComponentError&) {
      loader.Rollback();
      std::cerr << "qm_load_catalogue: the load failed and stored nothing\n";
      throw;
    }
    if (!id_map.empty() && !WriteIdMap(id_map, loads)) {
      std::cerr << "qm_load_catalogue: cannot write the id map " << id_map << "\n";
      return kNotAllStored;
    }
    bool all_stored = true, repaired = false;
    for (const CatalogueLoader::FileLoad& load : loads) {
      all_stored = all_stored && load.all_stored();
      repaired = repaired || load.repaired > 0 || load.left_unchanged > 0;
    }
    return !all_stored ? kNotAllStored : repaired ? kSomeRepaired : kAllStored;
  } catch (const quillmend::ComponentError& e) {
    // Source and text say what failed; the number adds nothing a reader of
    // the line needs.
    std::cerr << "qm_load_catalogue: " << e.Source() << ": " << e.what() << "\n";
    return committed ? kNotAllStored : kNothingStored;
  }
}
