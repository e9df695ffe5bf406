// The cataloguing operator's permissions and the library's base currency.
#include <cmath>

#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::ilsreader {

void QuorleClass7::RetrieveOperatorPermissions(std::string_view operator_id) {
  if (!operator_id.empty()) {
    operator_id_ = operator_id;
  } else if (operator_id_.empty()) {
    throw ComponentError(ObjectError(1062), kReaderSource, "No OperatorID supplied");
  }
  CheckConnection();
  if (!database_tested_) TestDatabaseForUnicode();
  for (bool& p : permissions_) p = false;
  RetrievalFrame frame(Layer());
  const std::string sql =
      "SELECT T2.BIB_ADD, T2.BIB_UPDATE, T2.BIB_DELETE, T2.HOLD_ADD, T2.HOLD_UPDATE, T2.HOLD_DELETE, T2.ITEM_ADD, "
      "T2.ITEM_UPDATE, T2.ITEM_DELETE, T2.AUTH_ADD, T2.AUTH_UPDATE, T2.AUTH_DELETE, T2.CAT_PROFILE_NAME FROM " +
      Table("CAT_OPERATOR") + " T1, " + Table("CAT_PROFILE") +
      " T2 WHERE T1.OPERATOR_ID = ? AND T2.CAT_PROFILE_ID = T1.CAT_PROFILE_ID";
  // A right granted by any of the operator's rows counts.
  for (std::vector<std::string> row = RunRetrieval(sql, 13, {operator_id_}); !row[0].empty();
       row = NextRetrievalRow()) {
    for (size_t i = 0; i < 12; ++i) {
      if (row[i] == "Y") permissions_[i] = true;
    }
  }
}

void QuorleClass7::LoadBaseCurrency() {
  if (base_currency_loaded_) return;
  if (!database_tested_) TestDatabaseForUnicode();
  RetrievalFrame frame(Layer());
  MyCheckVuzoderConnection();
  const std::vector<std::string> row = RunRetrieval(
      "SELECT BASE_COUNTRY_NAME, BASE_CURRENCY_CODE, BASE_CURRENCY_NAME, BASE_DECIMALS, DECIMAL_DELIMITER FROM " +
          Table("BASE_CURRENCY"),
      5);
  base_currency_country_ = row[0];
  base_currency_code_ = row[1];
  base_currency_name_ = row[2];
  // Halves go to the even number, as the ILS rounds.
  base_currency_decimals_ = static_cast<std::int32_t>(std::nearbyint(common::Val(row[3])));
  base_currency_delimiter_ = row[4];
  base_currency_loaded_ = true;
}

std::string QuorleClass7::BaseCurrencyCountry() {
  LoadBaseCurrency();
  return base_currency_country_;
}
std::string QuorleClass7::BaseCurrencyCode() {
  LoadBaseCurrency();
  return base_currency_code_;
}
std::string QuorleClass7::BaseCurrencyName() {
  LoadBaseCurrency();
  return base_currency_name_;
}
std::int32_t QuorleClass7::BaseCurrencyDecimals() {
  LoadBaseCurrency();
  return base_currency_decimals_;
}
std::string QuorleClass7::BaseCurrencyDecimalDelimiter() {
  LoadBaseCurrency();
  return base_currency_delimiter_;
}

}  // namespace quillmend::ilsreader
