/*
 * Finds currency entries by id and creates missing ones at amount 0, so a change to an unknown
 * currency counts from zero: adding -5 to a new one leaves -5.
 */
#include "sdk/data/currency_data.h"

#include "sdk/data/record_entries.h"

namespace plix::data {

void CurrencyData::StoreDefaultData() {
  CurrencyData defaults;
  defaults.currencies.push_back(std::make_shared<CurrencyEntry>(1, 0));
  StoreRecord(storageKey, defaults);
}

std::shared_ptr<CurrencyEntry> CurrencyData::GetCurrencyByID(int currencyID) {
  return FindOrAddEntry(currencies, currencyCache, &CurrencyEntry::currencyID, currencyID,
                        [](int id) { return CurrencyEntry(id, 0); });
}

void CurrencyData::AddCurrency(int currencyID, int amount) { GetCurrencyByID(currencyID)->amount += amount; }

}  // namespace plix::data
