// Owning wrappers for ODBC handles and the collection of a handle's
// diagnostics. A handle is freed exactly once and reads as null afterwards,
// so a released handle can never be used again by mistake.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmend::ilsreader {

// One ODBC handle of the given type (SQL_HANDLE_ENV, _DBC or _STMT).
// Copying is deleted: two owners would free the handle twice.
template <SQLSMALLINT kType>
class OdbcHandle {
 public:
  OdbcHandle() = default;
  ~OdbcHandle() { Reset(); }
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;
  OdbcHandle(OdbcHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = SQL_NULL_HANDLE; }
  OdbcHandle& operator=(OdbcHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.handle_;
      other.handle_ = SQL_NULL_HANDLE;
    }
    return *this;
  }

  SQLHANDLE Get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != SQL_NULL_HANDLE; }

  // Frees any held handle, then allocates a new one on `parent`
  // (SQL_NULL_HANDLE for an environment). Returns the driver manager's code;
  // on failure the wrapper holds nothing.
  SQLRETURN Allocate(SQLHANDLE parent) noexcept {
    Reset();
    SQLHANDLE h = SQL_NULL_HANDLE;
    const SQLRETURN rc = SQLAllocHandle(kType, parent, &h);
    if (SQL_SUCCEEDED(rc)) {
      handle_ = h;
    }
    return rc;
  }

  // Frees the handle (return code ignored) and holds nothing afterwards.
  void Reset() noexcept {
    if (handle_ != SQL_NULL_HANDLE) {
      SQLFreeHandle(kType, handle_);
      handle_ = SQL_NULL_HANDLE;
    }
  }

  // Gives up ownership without freeing: for handles that belong to a
  // connection another object closes.
  SQLHANDLE Release() noexcept {
    SQLHANDLE h = handle_;
    handle_ = SQL_NULL_HANDLE;
    return h;
  }

 private:
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

using EnvironmentHandle = OdbcHandle<SQL_HANDLE_ENV>;
using ConnectionHandle = OdbcHandle<SQL_HANDLE_DBC>;
using StatementHandle = OdbcHandle<SQL_HANDLE_STMT>;

// One diagnostic record of a handle.
struct Diagnostic {
  std::string state;    // five-character SQLSTATE
  SQLINTEGER native = 0;
  std::string message;  // whole message, never cut to a buffer
};

// Every diagnostic record of `handle` (none for a null handle).
std::vector<Diagnostic> ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle);

// A row of a result set: each column as text, nullopt for NULL.
using TextRow = std::vector<std::optional<std::string>>;

// Appends every row of `stmt`'s result set (none when the statement gives
// no columns, or the driver cannot say how many) to `rows`, each value read whole however long. False at the
// first call the driver fails, whose diagnostics `stmt` then holds; the
// rows read before it stay in `rows`. The cursor stays as it is.
bool FetchAllRows(SQLHSTMT stmt, std::vector<TextRow>& rows);

// Octets bound as binary data rather than text.
struct OdbcBinary {
  std::string_view octets;
};

// What bound parameters point at: it must stay put until the statement
// has run.
struct BoundParameters {
  std::vector<std::int64_t> numbers;
  std::vector<SQLLEN> lengths;
};

SQLRETURN BindParameter(SQLHSTMT stmt, SQLUSMALLINT n, std::int64_t value, std::int64_t& number, SQLLEN& length);
SQLRETURN BindParameter(SQLHSTMT stmt, SQLUSMALLINT n, std::string_view text, std::int64_t& number, SQLLEN& length);
SQLRETURN BindParameter(SQLHSTMT stmt, SQLUSMALLINT n, OdbcBinary binary, std::int64_t& number, SQLLEN& length);

// Binds `values` to the statement's input parameters 1, 2, ... as numbers,
// text or binary data. False at the first bind the driver fails, whose
// diagnostics `stmt` then holds.
template <class... Kinds>
bool BindParameters(SQLHSTMT stmt, const std::vector<std::variant<Kinds...>>& values, BoundParameters& bound) {
  bound.numbers.assign(values.size(), 0);
  bound.lengths.assign(values.size(), 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto n = static_cast<SQLUSMALLINT>(i + 1);
    const SQLRETURN rc = std::visit(
        [&](const auto& value) { return BindParameter(stmt, n, value, bound.numbers[i], bound.lengths[i]); },
        values[i]);
    if (!SQL_SUCCEEDED(rc)) return false;
  }
  return true;
}

}  // namespace quillmend::ilsreader
