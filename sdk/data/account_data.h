#pragma once

#include <string>
#include <string_view>

#include "engine/json.h"

namespace plix::data {

// The player's public account: name, country and the data-collection choice.
class PublicAccountData {
 public:
  static constexpr std::string_view storageKey = "public_account_data";

  PublicAccountData() = default;
  PublicAccountData(std::string playerName, std::string countryCode, bool collectData);

  // Writes the default record ("default player", "UK", collecting data) under the key.
  static void StoreDefaultData();

  std::string playerName;
  std::string countryCode;
  bool collectData = false;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("playerName", &PublicAccountData::playerName),
                           Field("countryCode", &PublicAccountData::countryCode),
                           Field("collectData", &PublicAccountData::collectData));
  }
};

class PrivateAccountData {
 public:
  static constexpr std::string_view storageKey = "private_account_data";

  PrivateAccountData() = default;
  explicit PrivateAccountData(std::string email) : email(std::move(email)) {}

  // Writes the default record (no email) under the key.
  static void StoreDefaultData();

  std::string email;

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("email", &PrivateAccountData::email));
  }
};

}  // namespace plix::data
