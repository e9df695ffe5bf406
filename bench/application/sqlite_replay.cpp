// bench/catalogue.sh's replay: runs the statements that
// db/sqlite/statement_trace.cpp wrote down again on an SQLite catalogue,
// as the program ran them: each text prepared once and run again with its
// values bound, of the types they had (a number bound as text stays text),
// under a write-ahead log with a sync at each commit. So the replay's
// processor time is what the statements themselves cost, beside which a
// production run's own work shows.
//
//   qm_sqlite_replay CATALOGUE EXTENSION TRACE
//
// Exit status 0 when every statement ran, 1 at the first that failed (named
// on standard error), 2 a usage error.
#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/misc_non_utf8.h"

namespace {

struct Blob {
  std::string octets;
};
using Value = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

struct Statement {
  std::string_view sql;       // as prepared
  std::string_view expanded;  // with its values written in
};

// The statements of a trace file, in order; nothing for a file that does
// not read as one.
std::optional<std::vector<Statement>> ReadTrace(std::string_view text) {
  std::vector<Statement> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t line_end = text.find('\n', at);
    if (line_end == std::string_view::npos) return std::nullopt;
    std::size_t n = 0, m = 0;
    const char* const end = text.data() + line_end;
    const auto [after_n, n_error] = std::from_chars(text.data() + at, end, n);
    if (n_error != std::errc() || after_n == end || *after_n != ' ') return std::nullopt;
    const auto [after_m, m_error] = std::from_chars(after_n + 1, end, m);
    if (m_error != std::errc() || after_m != end) return std::nullopt;
    at = line_end + 1;
    if (n + m + 1 > text.size() - at || text[at + n + m] != '\n') return std::nullopt;
    out.push_back({text.substr(at, n), text.substr(at + n, m)});
    at += n + m + 1;
  }
  return out;
}

// The value written in at the start of `text` (as sqlite3_expanded_sql
// writes one) and its length; nothing when none is there.
std::optional<std::pair<Value, std::size_t>> WrittenValue(std::string_view text) {
  if (text.starts_with("NULL")) return std::make_pair(Value{}, std::size_t{4});
  if (text.starts_with("x'")) {
    const std::size_t close = text.find('\'', 2);
    if (close == std::string_view::npos) return std::nullopt;
    return std::make_pair(Value{Blob{quillmend::common::Hex2String(text.substr(2, close - 2))}}, close + 1);
  }
  if (text.starts_with("'")) {
    // A quote inside the text is written twice.
    std::string octets;
    for (std::size_t at = 1; at < text.size(); ++at) {
      if (text[at] != '\'') {
        octets += text[at];
      } else if (at + 1 < text.size() && text[at + 1] == '\'') {
        octets += text[++at];
      } else {
        return std::make_pair(Value{std::move(octets)}, at + 1);
      }
    }
    return std::nullopt;
  }
  std::size_t end = text.starts_with("-") ? 1 : 0;
  bool real = false;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == 'e' ||
                               text[end] == 'E' || ((text[end] == '+' || text[end] == '-') && real))) {
    real = real || text[end] == '.' || text[end] == 'e' || text[end] == 'E';
    ++end;
  }
  if (end == 0 || (end == 1 && text[0] == '-')) return std::nullopt;
  const std::string number(text.substr(0, end));
  if (real) return std::make_pair(Value{std::stod(number)}, end);
  return std::make_pair(Value{static_cast<std::int64_t>(std::stoll(number))}, end);
}

// The values of `s`: its prepared text and its expanded text agree but
// where a "?" of the one stands for a value of the other. Nothing when
// they do not line up so.
std::optional<std::vector<Value>> ValuesOf(const Statement& s) {
  std::vector<Value> values;
  std::size_t j = 0;
  char quote = 0;
  for (std::size_t i = 0; i < s.sql.size(); ++i) {
    const char c = s.sql[i];
    if (quote == 0 && c == '?') {
      const auto value = WrittenValue(s.expanded.substr(j));
      if (!value) return std::nullopt;
      values.push_back(std::move(value->first));
      j += value->second;
      continue;
    }
    if (j >= s.expanded.size() || s.expanded[j] != c) return std::nullopt;
    ++j;
    if (c == '\'' || c == '"') quote = quote == 0 ? c : quote == c ? 0 : quote;
  }
  if (j != s.expanded.size()) return std::nullopt;
  return values;
}

bool Bind(sqlite3_stmt* stmt, const std::vector<Value>& values) {
  for (std::size_t at = 0; at < values.size(); ++at) {
    const int n = static_cast<int>(at + 1);
    const Value& v = values[at];
    int rc = SQLITE_OK;
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
      rc = sqlite3_bind_int64(stmt, n, *i);
    } else if (const auto* d = std::get_if<double>(&v)) {
      rc = sqlite3_bind_double(stmt, n, *d);
    } else if (const auto* t = std::get_if<std::string>(&v)) {
      rc = sqlite3_bind_text(stmt, n, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
    } else if (const auto* b = std::get_if<Blob>(&v)) {
      rc = sqlite3_bind_blob(stmt, n, b->octets.data(), static_cast<int>(b->octets.size()), SQLITE_STATIC);
    } else {
      rc = sqlite3_bind_null(stmt, n);
    }
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

class Replay {
 public:
  explicit Replay(sqlite3* db) : db_(db) {}
  ~Replay() {
    for (auto& [sql, stmt] : prepared_) sqlite3_finalize(stmt);
  }
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  // Runs `s`; false, with the reason in `why`, when it fails.
  bool Run(const Statement& s, std::string& why) {
    const std::optional<std::vector<Value>> values = ValuesOf(s);
    if (!values) {
      // Text the two forms cannot line up in runs as it was written.
      char* error = nullptr;
      if (sqlite3_exec(db_, std::string(s.expanded).c_str(), nullptr, nullptr, &error) == SQLITE_OK) return true;
      why = error != nullptr ? error : "failed";
      sqlite3_free(error);
      return false;
    }
    auto found = prepared_.find(s.sql);
    if (found == prepared_.end()) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db_, s.sql.data(), static_cast<int>(s.sql.size()), &stmt, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        return false;
      }
      found = prepared_.emplace(std::string(s.sql), stmt).first;
    }
    sqlite3_stmt* stmt = found->second;
    bool ok = Bind(stmt, *values);
    int rc = SQLITE_ROW;
    while (ok && rc == SQLITE_ROW) rc = sqlite3_step(stmt);
    ok = ok && rc == SQLITE_DONE;
    if (!ok) why = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
  }

 private:
  sqlite3* db_;
  std::map<std::string, sqlite3_stmt*, std::less<>> prepared_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: qm_sqlite_replay CATALOGUE EXTENSION TRACE\n";
    return 2;
  }
  std::ifstream in(argv[3], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<std::vector<Statement>> statements = ReadTrace(text);
  if (!in || !statements) {
    std::cerr << "qm_sqlite_replay: " << argv[3] << " is no statement trace\n";
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_enable_load_extension(db, 1) != SQLITE_OK ||
      sqlite3_load_extension(db, argv[2], nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::cerr << "qm_sqlite_replay: " << argv[1] << ": " << sqlite3_errmsg(db) << "\n";
    sqlite3_close(db);
    return 1;
  }
  int status = 0;
  {
    Replay replay(db);
    std::string why;
    for (const Statement& s : *statements) {
      if (replay.Run(s, why)) continue;
      std::cerr << "qm_sqlite_replay: " << why << ": " << s.sql << "\n";
      status = 1;
      break;
    }
  }
  sqlite3_close(db);
  return status;
}
