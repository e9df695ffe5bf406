// A loadable SQLite extension giving the catalogue the Oracle forms that the
// reader's SQL uses: RAWTOHEX, HEXTORAW and CHR (returning text), and
// case-sensitive LIKE; and HEXTOBLOB, with which the loader writes record
// segments on both engines. The driver loads it by file name (LoadExt= in the
// DSN); SQLite derives the entry point sqlite3_qmsqlora_init from that name.
#include <sqlite3ext.h>

#include <string>

SQLITE_EXTENSION_INIT1

namespace {

int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// RAWTOHEX(x): the bytes of a BLOB (or of any other value's text form) as
// upper-case hexadecimal; NULL stays NULL.
void RawToHex(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
  const int n = sqlite3_value_bytes(argv[0]);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (n <= 0) {
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    return;
  }
  // The digits go straight into memory that SQLite takes over.
  auto* out = static_cast<char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(n) * 2));
  if (out == nullptr) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  for (int i = 0; i < n; ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  sqlite3_result_text64(ctx, out, static_cast<sqlite3_uint64>(n) * 2, sqlite3_free, SQLITE_UTF8);
}

// HEXTORAW(text) and HEXTOBLOB(text): the bytes the hexadecimal digits stand
// for, as a BLOB (which || joins as its octets); an odd count reads as if
// led by "0"; any other character is an error.
void HexToRaw(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto* text = sqlite3_value_text(argv[0]);
  const int n = sqlite3_value_bytes(argv[0]);
  std::string out;
  out.reserve(static_cast<size_t>(n) / 2 + 1);
  int i = 0;
  if (n % 2 == 1) {
    const int d = HexDigit(text[0]);
    if (d < 0) {
      sqlite3_result_error(ctx, "HEXTORAW: invalid hexadecimal digit", -1);
      return;
    }
    out.push_back(static_cast<char>(d));
    i = 1;
  }
  for (; i + 1 < n; i += 2) {
    const int hi = HexDigit(text[i]);
    const int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) {
      sqlite3_result_error(ctx, "HEXTORAW: invalid hexadecimal digit", -1);
      return;
    }
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  sqlite3_result_blob(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// CHR(n): one octet of value n (modulo 256) as TEXT, so that a chain of
// CHR terms joined by || spells the octets of a UTF-8 heading.
void Chr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
  const char octet = static_cast<char>(static_cast<unsigned char>(v & 0xFF));
  sqlite3_result_text(ctx, &octet, 1, SQLITE_TRANSIENT);
}

}  // namespace

extern "C" int sqlite3_qmsqlora_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  int rc = sqlite3_create_function(db, "RAWTOHEX", 1, kFlags, nullptr, RawToHex, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "HEXTORAW", 1, kFlags, nullptr, HexToRaw, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "HEXTOBLOB", 1, kFlags, nullptr, HexToRaw, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "CHR", 1, kFlags, nullptr, Chr, nullptr, nullptr);
  // The ILS compares with LIKE case by case, as its own database does.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, error);
  return rc;
}
