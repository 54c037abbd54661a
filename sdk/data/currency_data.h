#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "sdk/data/game_data.h"

namespace plix::data {

struct CurrencyEntry {
  CurrencyEntry() = default;
  CurrencyEntry(int currencyID, int amount) : currencyID(currencyID), amount(amount) {}

  // The content item id of the currency.
  int currencyID = 0;
  int amount = 0;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("currencyID", &CurrencyEntry::currencyID), Field("amount", &CurrencyEntry::amount));
  }
};

// The player's amount of every currency. Operations change the record in memory only; the caller saves.
class CurrencyData {
 public:
  static constexpr std::string_view storageKey = "currency_data";

  CurrencyData() = default;
  explicit CurrencyData(std::vector<std::shared_ptr<CurrencyEntry>> currencies) : currencies(std::move(currencies)) {}

  // Writes the default record (currency 1 with amount 0) under the key.
  static void StoreDefaultData();

  // The entry of the currency; a missing one is created with amount 0. Never none.
  std::shared_ptr<CurrencyEntry> GetCurrencyByID(int currencyID);
  // Adds `amount` (which may be negative; there are no bounds).
  void AddCurrency(int currencyID, int amount);

  std::vector<std::shared_ptr<CurrencyEntry>> currencies;

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("currencies", &CurrencyData::currencies));
  }

 private:
  std::optional<std::map<int, std::shared_ptr<CurrencyEntry>>> currencyCache;
};

}  // namespace plix::data
