// SQL passed through from the caller, result access, and the helpers that
// run the reader's own statements and searches.
#include <charconv>

#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::ilsreader {

std::optional<std::int64_t> RecordId(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
  return value;
}

QuorleClass7::RetrievalFrame::RetrievalFrame(QuorleDllClass6& layer)
    : layer_(layer), was_retrieval_(layer.IsRetrieval()), open_before_(layer.OpenRetrievals()) {
  layer_.PushResultSet();
  layer_.ResultSet(0);
  layer_.IsRetrieval(true);
}

QuorleClass7::RetrievalFrame::~RetrievalFrame() {
  layer_.CloseRetrievals(open_before_);
  try {
    layer_.PopResultSet();
  } catch (const ComponentError&) {
    // The caller's set can only vanish with a disconnection; nothing to restore.
  }
  // A frame inside another (a look-up within a retrieval) leaves set 0
  // readable for the one around it.
  layer_.IsRetrieval(was_retrieval_);
}

std::vector<std::string> QuorleClass7::RunRetrieval(std::string_view sql, int columns,
                                                    const std::vector<ParameterValue>& parameters) {
  ExecuteRetrieval(sql, columns, parameters);
  return NextRetrievalRow();
}

void QuorleClass7::ExecuteRetrieval(std::string_view sql, int columns, const std::vector<ParameterValue>& parameters) {
  QuorleDllClass6& layer = Layer();
  for (size_t i = 0; i < parameters.size(); ++i) {
    const bool is_text = std::holds_alternative<std::string>(parameters[i]);
    layer.BindParameter(static_cast<int>(i + 1), SQL_PARAM_INPUT, is_text ? SQL_VARCHAR : SQL_INTEGER, parameters[i]);
  }
  layer.ExecuteRetrieval(sql);
  layer.ResultSetColumns(columns);
}

std::vector<std::string> QuorleClass7::NextRetrievalRow() {
  QuorleDllClass6& layer = Layer();
  layer.RealNextRow(layer.ResultSetStatement());
  const int n = layer.ResultSetColumns();
  std::vector<std::string> row;
  row.reserve(static_cast<size_t>(n));
  for (int c = 1; c <= n; ++c) row.push_back(layer.CurrentRow(c));
  return row;
}

void QuorleClass7::StartSearch(int& result_set, int search_type, std::string_view sql,
                               const std::vector<ParameterValue>& parameters, bool write_back_negative) {
  QuorleDllClass6& layer = Layer();
  const int asked = result_set;
  if (asked >= 0) layer.ResultSet(asked);
  layer.AssignStatementHandle();
  layer.ResultSetSearchType(search_type);
  layer.FreeStatement(layer.ResultSetStatement());
  for (size_t i = 0; i < parameters.size(); ++i) {
    const bool is_text = std::holds_alternative<std::string>(parameters[i]);
    layer.BindParameter(static_cast<int>(i + 1), SQL_PARAM_INPUT, is_text ? SQL_VARCHAR : SQL_INTEGER, parameters[i]);
  }
  layer.MyExecuteSQL(sql, layer.ResultSetStatement(), false);
  layer.DisplayResultHeaders();
  result_set_ = layer.ResultSet();
  if (asked == 0 || (write_back_negative && asked < 0)) result_set = layer.ResultSet();
}

void QuorleClass7::ExecuteSQL(std::string_view sql, int& result_set) {
  context_.Yield();
  if (!sql.empty()) SQLString(sql);
  if (result_set >= 0) ResultSet(result_set);
  CheckConnection();
  MyCheckVuzoderConnection();
  if (!database_tested_) TestDatabaseForUnicode();
  QuorleDllClass6& layer = Layer();
  layer.ResultSetSearchType(0);
  layer.ExecuteSQL(result_set);
  result_set_ = layer.ResultSet();
  if (result_set == 0) result_set = layer.ResultSet();
}

std::string QuorleClass7::SQLString() {
  if (result_set_ == 0) return "";
  CheckConnection();
  return sql_string_;
}

void QuorleClass7::SQLString(std::string_view v) {
  context_.Yield();
  sql_string_ = EncodeSqlString(v);
  CheckConnection();
  Layer().SQLString(sql_string_);
}

int QuorleClass7::ResultSet() {
  CheckConnection();
  result_set_ = Layer().ResultSet();
  return result_set_;
}

void QuorleClass7::ResultSet(int v) {
  result_set_ = v;
  CheckConnection();
  Layer().ResultSet(v);
}

bool QuorleClass7::GetNextRow(int result_set) {
  CheckConnection();
  QuorleDllClass6& layer = Layer();
  if (result_set > 0) layer.ResultSet(result_set);
  layer.GetNextRow(-1);
  return !CurrentRow(1).empty();
}

std::string QuorleClass7::CurrentRow(int result_set_or_column, int column) {
  CheckConnection();
  QuorleDllClass6& layer = Layer();
  const int col = column < 1 ? result_set_or_column : column;
  std::string value = column < 1 ? layer.CurrentRow(col) : layer.CurrentRow(result_set_or_column, col);
  int hex_column = 0;
  switch (layer.ResultSetSearchType()) {
    case 1:
      hex_column = 4;
      break;
    case 2:
    case 7:
      hex_column = 3;
      break;
    case 4:
    case 6:
      hex_column = 2;
      break;
    default:
      break;
  }
  if (col == hex_column) value = Hex2String(value);
  result_set_ = layer.ResultSet();
  return value;
}

int QuorleClass7::ColumnCount(int result_set) {
  if (result_set > 0) ResultSet(result_set);
  CheckConnection();
  return Layer().ColumnCount(-1);
}

std::string QuorleClass7::ColumnHeaders(int result_set) {
  if (result_set > 0) ResultSet(result_set);
  CheckConnection();
  return Layer().ColumnHeaders(-1);
}

std::string QuorleClass7::ColumnHeader(int result_set, int column) {
  if (result_set < 1) {
    throw ComponentError(kInvalidPropertyValue, kReaderSource,
                         "Invalid value for ResultSet property: " + std::to_string(result_set));
  }
  ResultSet(result_set);
  const int count = Layer().ColumnCount(-1);
  if (column < 1 || column > count) {
    throw ComponentError(kInvalidPropertyValue, kReaderSource,
                         "Invalid value for column property (maximum of " + std::to_string(count) + ")");
  }
  std::string labels = Layer().ColumnHeaders(-1);
  std::string piece;
  for (int i = 1; i <= column; ++i) {
    const size_t lf = labels.find('\n');
    piece = labels.substr(0, lf);
    labels = lf == std::string::npos ? "" : labels.substr(lf + 1);
  }
  return piece;
}

void QuorleClass7::BindParameter(int sequence, int in_out, int value_type, const ParameterValue& value) {
  Layer().BindParameter(sequence, in_out, value_type, value);
}

ParameterValue QuorleClass7::FetchParameter(int sequence, int result_set) {
  return Layer().FetchParameter(sequence, result_set);
}

int QuorleClass7::RowsPerFetch() {
  if (result_set_ <= 0) return 0;
  CheckConnection();
  return Layer().RowsPerFetch();
}

void QuorleClass7::RowsPerFetch(int v) {
  CheckConnection();
  Layer().RowsPerFetch(v);
}

bool QuorleClass7::GetNextRowScroll(int result_set, int fetch_direction, int rows_to_scroll) {
  CheckConnection();
  if (result_set > 0) ResultSet(result_set);
  Layer().GetNextRowScroll(fetch_direction, rows_to_scroll);
  return !CurrentRow(1).empty();
}

std::string QuorleClass7::EncodeSqlString(std::string_view text) const {
  constexpr std::string_view kApos = "&apos;";
  std::string work;
  for (const char c : text) {
    if (c == '\'') {
      work += kApos;
    } else {
      work += c;
    }
  }
  if (work.empty()) return "";
  std::string result;
  size_t pos = work.size();
  while (pos > 0) {
    size_t start = pos - 1;
    while (start > 0 && (static_cast<unsigned char>(work[start]) & 0xC0) == 0x80) --start;
    const std::string_view ch(work.data() + start, pos - start);
    pos = start;
    if (ch.size() == 1) {
      if (result.empty()) {
        result = "'" + std::string(ch) + "'";
      } else if (result[0] == '\'') {
        result = "'" + std::string(ch) + result.substr(1);
      } else {
        result = "'" + std::string(ch) + "' || " + result;
      }
    } else {
      const std::string h = String2Hex(ch);
      if (result.empty()) {
        result = "HEXTORAW('" + h + "')";
      } else if (result[0] == '\'') {
        result = "HEXTORAW('" + h + "') || " + result;
      } else {
        result = "HEXTORAW('" + h + result.substr(10);
      }
    }
  }
  if (result.size() >= 2 && result.front() == '\'' && result.back() == '\'') result = result.substr(1, result.size() - 2);
  std::string out;
  for (size_t i = 0; i < result.size();) {
    if (result.compare(i, kApos.size(), kApos) == 0) {
      out += '\'';
      i += kApos.size();
    } else {
      out += result[i++];
    }
  }
  return out;
}

}  // namespace quillmend::ilsreader
