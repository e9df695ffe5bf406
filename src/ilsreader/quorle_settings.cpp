// Construction, QUORLE.INI, connection data and the members that pass
// straight through to the ODBC layer.
#include <chrono>
#include <ctime>
#include <fstream>

#include "common/ascii.h"
#include "common/component_error.h"
#include "common/ini.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/password_protection.h"
#include "ilsreader/quorle_class7.h"
#include "ilsreader/table_name_prefix.h"

namespace quillmend::ilsreader {
namespace {

constexpr int kIniLimit = 500;
constexpr int kVersionLimit = 30;
constexpr int kOptionLimit = 10;

std::string LocalTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d %H:%M:%S", &tm);
  return buf;
}

std::int64_t TickCount() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// TRUE, FALSE (any case) or a number (non-zero is true); anything else is
// a type mismatch, as the settings conversion has always reported it.
bool ToBoolean(std::string_view text) {
  const std::string upper = common::AsciiUpper(common::Trim(text));
  if (upper == "TRUE") return true;
  if (upper == "FALSE") return false;
  bool digits = !upper.empty();
  for (size_t i = 0; i < upper.size(); ++i) {
    const auto c = static_cast<unsigned char>(upper[i]);
    if (!(common::IsAsciiDigit(c) || c == '.' || (i == 0 && (c == '-' || c == '+')))) digits = false;
  }
  if (!digits) throw ComponentError(13, kReaderSource, "Type mismatch");
  return common::Val(upper) != 0.0;
}

}  // namespace

QuorleClass7::QuorleClass7(Context& context)
    : context_(context),
      odbc_layer_(std::make_unique<QuorleDllClass6>(context)),
      my_marc_record1_(std::make_unique<marc::Utf8MarcRecordClass>(context)) {
  my_marc_record1_->NormalizationScheme("V");
  const std::string automatic =
      common::ReadIniValue(context_, kQuorleIni, "General", "SettingsAreAutomatic", "TRUE", kIniLimit);
  if (automatic.substr(0, 5) == "FALSE") {
    settings_are_automatic_ = false;
  } else {
    settings_are_automatic_ = true;
    explicit_settings_read_ = false;
    ReadSettingsFile();
  }
  debugging_on_ = ToBoolean(common::ReadIniValue(context_, kQuorleIni, "General", "DebuggingOn", "FALSE", kIniLimit));
  if (debugging_on_) {
    debugging_file_ = LocalPath(common::ReadIniValue(context_, kQuorleIni, "General", "DebuggingFile",
                                                     "c:\\temp\\QuorleDebug.txt", kIniLimit));
    std::ofstream out;
    if (MakePrivateFile(debugging_file_)) out.open(debugging_file_, std::ios::binary | std::ios::trunc);
    if (out) {
      const std::string stars(36, '*');
      out << stars << "\r\nQuorle initialized at " << LocalTimeStamp() << " " << TickCount() << "\r\n"
          << stars << "\r\n\r\n";
    }
    if (!out) debugging_on_ = false;
  }
  connection_data_checked_ = false;
}

QuorleClass7::~QuorleClass7() {
  if (odbc_layer_) odbc_layer_->Disconnect();
}

QuorleDllClass6& QuorleClass7::Layer() {
  if (!odbc_layer_) {
    throw ComponentError(ObjectError(kErrorDisconnected), kReaderSource,
                         "The reader is disconnected; make a new reader object");
  }
  return *odbc_layer_;
}

void QuorleClass7::DSN(std::string_view v) {
  if (v.empty()) throw ComponentError(kInvalidPropertyValue, kReaderSource, "Invalid value for DSN property");
  connection_data_checked_ = false;
  CheckConnection();
  dsn_ = v;
  Layer().DSN(v);
}

void QuorleClass7::uID(std::string_view v) {
  connection_data_checked_ = false;
  CheckConnection();
  uid_ = v;
  Layer().uID(v);
}

void QuorleClass7::PWD(std::string_view v) {
  connection_data_checked_ = false;
  CheckConnection();
  pwd_ = v;
  Layer().PWD(v);
}

void QuorleClass7::TableNamePrefix(std::string_view v) {
  std::string prefix(v);
  if (prefix.empty() || prefix.back() != '.') prefix += '.';
  if (!IsValidTableNamePrefix(prefix)) {
    throw ComponentError(kInvalidPropertyValue, kReaderSource, "Invalid value for TableNamePrefix property");
  }
  table_name_prefix_ = std::move(prefix);
  connection_data_checked_ = false;
}

void QuorleClass7::ReadSettings() {
  explicit_settings_read_ = true;
  try {
    ReadSettingsFile();
  } catch (...) {
    explicit_settings_read_ = false;
    throw;
  }
  explicit_settings_read_ = false;
}

void QuorleClass7::WriteSettings() {
  explicit_settings_read_ = true;
  try {
    WriteSettingsFile();
  } catch (...) {
    explicit_settings_read_ = false;
    throw;
  }
  explicit_settings_read_ = false;
}

void QuorleClass7::ReadSettingsFile() {
  if (common::ReadIniValueNoDefault(context_, kQuorleIni, "General", "Version", kVersionLimit).empty()) return;
  if (my_marc_record1_->IsTrue(
          common::ReadIniValue(context_, kQuorleIni, "General", "SettingsAreAutomatic", "FALSE", kIniLimit))) {
    settings_are_automatic_ = true;
  } else {
    settings_are_automatic_ = false;
    if (explicit_settings_read_) return;
  }
  const std::string barcode =
      common::ReadIniValue(context_, kQuorleIni, "General", "ItemBarcodeIsNumeric", "TRUE", kOptionLimit);
  if (!my_marc_record1_->IsTrue(barcode.substr(0, 4))) item_barcode_is_numeric_ = false;
  const std::string at_top =
      common::ReadIniValue(context_, kQuorleIni, "General", "ItemSequenceNewItemsAtTop", "TRUE", kOptionLimit);
  item_sequence_new_items_at_top_ = my_marc_record1_->IsTrue(at_top.substr(0, 4));
  const std::string dsn = common::ReadIniValueNoDefault(context_, kQuorleIni, "Login", "DSN", kIniLimit);
  const std::string uid = common::ReadIniValueNoDefault(context_, kQuorleIni, "Login", "UID", kIniLimit);
  std::string pwd = common::ReadIniValueNoDefault(context_, kQuorleIni, "Login", "PWD", kIniLimit);
  if (IsProtectedSecret(pwd)) {
    SecretResult clear = UnprotectSecret(context_, pwd);
    if (!clear.ok) {
      throw ComponentError(ObjectError(1075), kReaderSource,
                           "The password in QUORLE.INI cannot be read: " + clear.message);
    }
    pwd = std::move(clear.value);
  }
  DSN(dsn);
  uID(uid);
  PWD(pwd);
  const std::string prefix = common::ReadIniValueNoDefault(context_, kQuorleIni, "Tables", "TableNamePrefix", kIniLimit);
  if (!prefix.empty()) TableNamePrefix(prefix);
}

void QuorleClass7::WriteSettingsFile() {
  // The password is sealed first: nothing is written when that fails, so
  // the file never receives it in clear.
  SecretResult sealed = ProtectSecret(context_, pwd_);
  if (!sealed.ok) {
    throw ComponentError(ObjectError(1075), kReaderSource, "The password cannot be protected: " + sealed.message);
  }
  common::WriteIniValue(context_, kQuorleIni, "General", "SettingsAreAutomatic",
                        settings_are_automatic_ ? "TRUE" : "FALSE");
  common::WriteIniValue(context_, kQuorleIni, "General", "Version", Version());
  common::WriteIniValue(context_, kQuorleIni, "Login", "DSN", dsn_);
  common::WriteIniValue(context_, kQuorleIni, "Login", "UID", uid_);
  common::WriteIniValue(context_, kQuorleIni, "Login", "PWD", sealed.value);
  common::WriteIniValue(context_, kQuorleIni, "General", "ItemSequenceNewItemsAtTop",
                        item_sequence_new_items_at_top_ ? "TRUE" : "FALSE");
  common::WriteIniValue(context_, kQuorleIni, "General", "ItemBarcodeIsNumeric",
                        item_barcode_is_numeric_ ? "TRUE" : "FALSE");
  common::WriteIniValue(context_, kQuorleIni, "Tables", "TableNamePrefix", table_name_prefix_);
}

void QuorleClass7::Disconnect() {
  database_tested_ = false;
  Layer().Disconnect();
  context_.Yield();
  context_.Yield();
  odbc_layer_.reset();
}

SQLHDBC QuorleClass7::DatabaseHandle() const { return odbc_layer_ ? odbc_layer_->DatabaseHandle() : SQL_NULL_HDBC; }
void QuorleClass7::DatabaseHandle(SQLHDBC v) { Layer().DatabaseHandle(v); }
SQLHENV QuorleClass7::EnvironmentHandle() const {
  return odbc_layer_ ? odbc_layer_->EnvironmentHandle() : SQL_NULL_HENV;
}
void QuorleClass7::EnvironmentHandle(SQLHENV v) { Layer().EnvironmentHandle(v); }

bool QuorleClass7::TraceOn() {
  CheckConnection();
  return Layer().TraceOn();
}
void QuorleClass7::TraceOn(bool v) {
  CheckConnection();
  Layer().TraceOn(v);
}
std::string QuorleClass7::TraceFileName() {
  CheckConnection();
  return Layer().TraceFileName();
}
void QuorleClass7::TraceFileName(std::string_view v) {
  CheckConnection();
  Layer().TraceFileName(v);
}
void QuorleClass7::IsRetrieval(bool v) {
  CheckConnection();
  Layer().IsRetrieval(v);
}
std::string QuorleClass7::Version() const { return VersionText(); }
std::int64_t QuorleClass7::RetrievalRequestsSubmitted() { return Layer().RetrievalRequestsSubmitted(); }
std::int64_t QuorleClass7::SqlStatementsSubmitted() { return Layer().SqlStatementsSubmitted(); }
void QuorleClass7::ResetCounters() { Layer().ResetCounters(); }

void QuorleClass7::CheckConnection() {
  // The layer is made once, at construction; after Disconnect nothing
  // brings it back.
}

void QuorleClass7::TestConnectionData() {
  if (connection_data_checked_) return;
  if (table_name_prefix_.empty()) {
    throw ComponentError(ObjectError(1061), kReaderSource, "No TableNamePrefix supplied");
  }
  if (dsn_.empty()) throw ComponentError(ObjectError(1063), kReaderSource, "No DSN supplied");
  if (uid_.empty()) throw ComponentError(ObjectError(1064), kReaderSource, "No UID supplied");
  if (pwd_.empty()) throw ComponentError(ObjectError(1065), kReaderSource, "No PWD supplied");
  connection_data_checked_ = true;
}

void QuorleClass7::MyCheckVuzoderConnection() {
  QuorleDllClass6& layer = Layer();
  if (debugging_on_) {
    DebugLine("MCVC about to QuorleDll.ConnectToVuzoder");
    layer.TraceOn(true);
    layer.TraceFileName(debugging_file_ + "file2.txt");
  }
  layer.ConnectToVuzoder();
  if (debugging_on_) DebugLine("MCVC about to MyGetVuzVersion");
  MyGetVuzVersion();
}

void QuorleClass7::DebugLine(std::string_view line) {
  if (!debugging_on_) return;
  std::ofstream out(debugging_file_, std::ios::binary | std::ios::app);
  out << line << "\r\n";
}

bool QuorleClass7::IsAllDigits(std::string& text) {
  text = std::string(common::Trim(text));
  if (text.empty()) return false;
  for (const char ch : text) {
    if (!common::IsAsciiDigit(static_cast<unsigned char>(ch))) return false;
  }
  return true;
}

}  // namespace quillmend::ilsreader
