// Bound parameters: collected for the next execution, bound just before it
// runs, and read back from the set's copy afterwards.
#include <sqlext.h>

#include <charconv>

#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_dll_class6.h"

namespace quillmend::ilsreader {
namespace {

// Room for an output value: the value given, but never less than this.
constexpr size_t kMinOutputRoom = 8192;

bool ParseWholeNumber(std::string_view text, std::int64_t& out) {
  text = common::Trim(text);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

void QuorleDllClass6::BindParameter(int sequence, int in_out, int value_type, const ParameterValue& value) {
  if (sequence < 1) {
    throw ComponentError(kInvalidPropertyValue, kDllSource,
                         "Invalid value for Sequence property in BindParameter (" + std::to_string(sequence) +
                             "); must be 1 or higher");
  }
  if (in_out != SQL_PARAM_INPUT && in_out != SQL_PARAM_INPUT_OUTPUT && in_out != SQL_PARAM_OUTPUT) {
    throw ComponentError(kInvalidPropertyValue, kDllSource,
                         "Invalid value for Input/Output property in BindParameter (" + std::to_string(in_out) +
                             "); must be input (1), input/output (2) or output (4)");
  }
  const bool is_text = value_type == SQL_CHAR || value_type == SQL_VARCHAR;
  if (!is_text && !(value_type >= SQL_NUMERIC && value_type <= SQL_DOUBLE)) {
    throw ComponentError(kInvalidPropertyValue, kDllSource,
                         "Invalid value for ValueType property in BindParameter (" + std::to_string(value_type) +
                             "); must be character (1)");
  }
  ParameterEntry entry;
  entry.in_use = true;
  entry.in_out = in_out;
  entry.is_text = is_text;
  if (is_text) {
    const std::string text =
        std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : std::to_string(std::get<std::int64_t>(value));
    entry.buffer.assign(text.begin(), text.end());
    entry.indicator = static_cast<SQLLEN>(text.size());
    // An empty value still needs a buffer: a null pointer would send NULL.
    if (entry.buffer.empty()) entry.buffer.push_back('\0');
    if (in_out != SQL_PARAM_INPUT) entry.buffer.resize(std::max(text.size() + 1, kMinOutputRoom), '\0');
  } else if (std::holds_alternative<std::int64_t>(value)) {
    entry.number = std::get<std::int64_t>(value);
  } else if (!ParseWholeNumber(std::get<std::string>(value), entry.number)) {
    // Sending some other number in place of one that does not convert
    // would query for the wrong thing.
    throw ComponentError(kInvalidPropertyValue, kDllSource,
                         "Invalid value for Value property in BindParameter (" + std::to_string(sequence) +
                             "); not a whole number");
  }
  if (pending_parameters_.size() < static_cast<size_t>(sequence) + 1) {
    pending_parameters_.resize(static_cast<size_t>(sequence) + 1);
  }
  pending_parameters_[static_cast<size_t>(sequence)] = std::move(entry);
  pending_parameter_count_ = std::max(pending_parameter_count_, sequence);
}

void QuorleDllClass6::BindSetParameters(ResultSetEntry& set, SQLHSTMT stmt) {
  SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  for (int i = 1; i <= set.parameter_count && static_cast<size_t>(i) < set.parameters.size(); ++i) {
    ParameterEntry& p = set.parameters[static_cast<size_t>(i)];
    if (!p.in_use) continue;
    p.in_use = false;
    SQLRETURN rc;
    if (p.is_text) {
      // Input text is sent with its exact length, embedded zero bytes and
      // all; output text gets a buffer the driver may fill.
      const SQLULEN column_size = std::max<SQLULEN>(p.buffer.size(), 1);
      if (p.in_out == SQL_PARAM_OUTPUT) p.indicator = 0;
      rc = SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i), static_cast<SQLSMALLINT>(p.in_out), SQL_C_CHAR,
                            SQL_VARCHAR, column_size, 0, p.buffer.data(), static_cast<SQLLEN>(p.buffer.size()),
                            &p.indicator);
    } else {
      p.indicator = 0;
      rc = SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i), static_cast<SQLSMALLINT>(p.in_out), SQL_C_SBIGINT,
                            SQL_BIGINT, 0, 0, &p.number, 0, &p.indicator);
    }
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) continue;
    if (rc == SQL_INVALID_HANDLE) {
      throw ComponentError(ObjectError(1005), kDllSource, "Binding with invalid connection handle");
    }
    GetOdbcErrorText(stmt);
    throw ComponentError(ObjectError(1000), kDllSource,
                         "Binding error (" + std::to_string(rc) + ") for parameter " + std::to_string(i) + "\n" +
                             odbc_error_text_);
  }
}

ParameterValue QuorleDllClass6::FetchParameter(int sequence, int set) {
  const int chosen = set < 1 ? result_set_ : set;
  if (chosen > SetCount() || chosen < 0) {
    throw ComponentError(ObjectError(1058), kDllSource,
                         "Set number (" + std::to_string(set) + " in FetchParameter not valid; between 1 and " +
                             std::to_string(SetCount()));
  }
  const ResultSetEntry& entry = *sets_[static_cast<size_t>(chosen)];
  if (sequence < 1) {
    throw ComponentError(ObjectError(1058), kDllSource,
                         "Sequence number (" + std::to_string(sequence) +
                             " in FetchParameter not valid; there are no bound parameters in this statement");
  }
  if (sequence > entry.parameter_count || static_cast<size_t>(sequence) >= entry.parameters.size()) {
    throw ComponentError(ObjectError(1058), kDllSource,
                         "Sequence number (" + std::to_string(sequence) + " in FetchParameter not valid; between 1 and " +
                             std::to_string(entry.parameter_count));
  }
  const ParameterEntry& p = entry.parameters[static_cast<size_t>(sequence)];
  if (p.in_out != SQL_PARAM_OUTPUT && p.in_out != SQL_PARAM_INPUT_OUTPUT) {
    throw ComponentError(ObjectError(1059), kDllSource,
                         "Parameter " + std::to_string(sequence) + " not defined as output or input/output");
  }
  if (!p.is_text) return p.number;
  if (p.indicator == SQL_NULL_DATA) return std::string();
  if (p.indicator == SQL_NO_TOTAL || p.indicator >= static_cast<SQLLEN>(p.buffer.size())) {
    throw ComponentError(ObjectError(1060), kDllSource,
                         "Parameter " + std::to_string(sequence) + " is longer than its buffer of " +
                             std::to_string(p.buffer.size() - 1) + " octets");
  }
  std::string text(p.buffer.data(), static_cast<size_t>(std::max<SQLLEN>(p.indicator, 0)));
  // Fixed-width output comes padded: zero bytes read as blanks, and the
  // padding is trimmed.
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return std::string(common::Trim(text));
}

}  // namespace quillmend::ilsreader
