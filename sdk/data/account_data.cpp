/*
 * Writes the fallback account records, each under its class's own storage key; they are built as
 * temporaries, so account objects already in memory keep their values.
 */
#include "sdk/data/account_data.h"

#include "sdk/data/game_data.h"

namespace plix::data {

PublicAccountData::PublicAccountData(std::string playerName, std::string countryCode, bool collectData)
    : playerName(std::move(playerName)), countryCode(std::move(countryCode)), collectData(collectData) {}

void PublicAccountData::StoreDefaultData() { StoreRecord(storageKey, PublicAccountData("default player", "UK", true)); }

void PrivateAccountData::StoreDefaultData() { StoreRecord(storageKey, PrivateAccountData("")); }

}  // namespace plix::data
