// Text dumps of one table and of the structure of the catalogue's schema.
#include <fstream>

#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::ilsreader {
namespace {

constexpr std::int32_t kAllRows = 999999999;

// A name the way the catalogue's tables are named: a letter or "_" first,
// then letters, digits, "_", "$" and "#".
bool IsName(std::string_view s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const bool ok = common::IsAsciiLetter(c) || c == '_' || (i > 0 && (common::IsAsciiDigit(c) || c == '$' || c == '#'));
    if (!ok) return false;
  }
  return true;
}

// A table name, optionally after one schema name and ".": the dump writes
// it into its statement, so nothing else may pass.
bool IsTableName(std::string_view s) {
  const size_t dot = s.find('.');
  if (dot == std::string_view::npos) return IsName(s);
  return IsName(s.substr(0, dot)) && IsName(s.substr(dot + 1));
}

std::ofstream CreateDumpFile(std::string_view name) {
  const std::string path = LocalPath(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw ComponentError(75, kReaderSource, "Path/File access error: " + path);
  return out;
}

void CloseDumpFile(std::ofstream& out, std::string_view name) {
  out.close();
  if (!out) throw ComponentError(75, kReaderSource, "Path/File access error: " + LocalPath(name));
}

}  // namespace

void QuorleClass7::DumpTable(std::string_view table_name, std::string_view output_file_name,
                             std::int32_t dump_table_limit) {
  CheckConnection();
  if (table_name.empty()) throw ComponentError(ObjectError(1051), kReaderSource, "No table name supplied");
  if (output_file_name.empty()) throw ComponentError(ObjectError(1052), kReaderSource, "No output file name supplied");
  if (!IsTableName(table_name)) {
    throw ComponentError(kInvalidPropertyValue, kReaderSource,
                         "Invalid value for table name: " + std::string(table_name));
  }
  QuorleDllClass6& layer = Layer();
  // The caller's set is current again however the dump ends.
  struct Restore {
    QuorleClass7& reader;
    int set;
    ~Restore() {
      try {
        reader.ResultSet(set);
      } catch (const ComponentError&) {
        // Only a disconnection removes the set; there is nothing to restore then.
      }
    }
  } restore{*this, layer.ResultSet()};
  ResultSet(0);
  MyCheckVuzoderConnection();
  layer.AssignStatementHandle();
  layer.FreeStatement(layer.ResultSetStatement());
  layer.MyExecuteSQL("SELECT * FROM " + std::string(table_name), layer.ResultSetStatement(), false);
  std::ofstream out = CreateDumpFile(output_file_name);
  std::string labels = layer.ColumnHeaders(-1);
  for (char& c : labels) {
    if (c == '\n') c = '\t';
  }
  out << labels << "\r\n";
  const std::int32_t limit = dump_table_limit <= 0 ? kAllRows : dump_table_limit;
  const int columns = layer.ColumnCount(-1);
  for (std::int32_t row = 0; row < limit; ++row) {
    context_.Yield();
    layer.GetNextRow(-1);
    if (layer.CurrentRow(1).empty()) break;
    for (int c = 1; c <= columns; ++c) {
      if (c > 1) out << '\t';
      out << layer.CurrentRow(c);
    }
    out << "\r\n";
  }
  CloseDumpFile(out, output_file_name);
}

void QuorleClass7::DumpDatabaseStructure(std::string_view output_file, bool include_views) {
  CheckConnection();
  if (output_file.empty()) throw ComponentError(ObjectError(1052), kReaderSource, "No output file name supplied");
  if (table_name_prefix_.empty()) throw ComponentError(ObjectError(1061), kReaderSource, "No TableNamePrefix supplied");
  std::ofstream out = CreateDumpFile(output_file);
  struct Busy {
    const Context& context;
    explicit Busy(const Context& c) : context(c) { context.Busy(true); }
    ~Busy() { context.Busy(false); }
  } busy(context_);
  RetrievalFrame frame(Layer());
  QuorleDllClass6& layer = Layer();
  MyCheckVuzoderConnection();
  // The owner is the schema the prefix names, as the catalogue lists it.
  const std::string owner = common::AsciiUpper(table_name_prefix_.substr(0, table_name_prefix_.size() - 1));
  layer.AssignStatementHandle();
  layer.FreeStatement(layer.ResultSetStatement());
  layer.BindParameter(1, SQL_PARAM_INPUT, SQL_VARCHAR, owner);
  layer.MyExecuteSQL(
      "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_TYPE_MOD, DATA_TYPE_OWNER, DATA_LENGTH, DATA_PRECISION, "
      "DATA_SCALE FROM ALL_TAB_COLUMNS WHERE OWNER = ? ORDER BY TABLE_NAME, COLUMN_NAME",
      layer.ResultSetStatement(), false);
  layer.ResultSetColumns(8);
  std::string table;
  bool writing = false;
  bool written_any = false;
  for (;;) {
    context_.Yield();
    layer.GetNextRow(-1);
    const std::string name = layer.CurrentRow(1);
    if (name.empty()) break;
    if (name != table) {
      table = name;
      const bool view = table.size() >= 3 && table.compare(table.size() - 3, 3, "_VW") == 0;
      writing = !view || include_views;
      if (writing) {
        if (written_any) out << "\r\n";
        out << table << "\r\n";
        written_any = true;
      }
    }
    if (!writing) continue;
    const std::string type = layer.CurrentRow(3);
    out << '\t' << layer.CurrentRow(2) << ' ' << common::AsciiLower(type);
    if (type == "VARCHAR2" || type == "NUMBER" || type == "CHAR") {
      out << '(' << layer.CurrentRow(6) << ')';
    } else if (type != "DATE" && type != "LONG RAW") {
      out << " ***";
    }
    out << "\r\n";
  }
  CloseDumpFile(out, output_file);
}

}  // namespace quillmend::ilsreader
