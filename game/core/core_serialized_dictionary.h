#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/json.h"

namespace game {

// A dictionary that designer data stores as two lists of equal positions, `keyData` and `valueData`.
template <class K, class V>
class CoreSerializedDictionary : public std::map<K, V> {
 public:
  // Refills both lists from the dictionary, in its order.
  void OnBeforeSerialize() {
    keyData.clear();
    valueData.clear();
    for (const auto& [key, value] : *this) {
      keyData.push_back(key);
      valueData.push_back(value);
    }
  }

  // Refills the dictionary from the pairs up to the shorter list; a later equal key wins.
  void OnAfterDeserialize() {
    this->clear();
    std::size_t count = std::min(keyData.size(), valueData.size());
    for (std::size_t i = 0; i < count; ++i) this->insert_or_assign(keyData[i], valueData[i]);
  }

  std::vector<K> keyData;
  std::vector<V> valueData;

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("keyData", &CoreSerializedDictionary::keyData),
                           engine::json::Field("valueData", &CoreSerializedDictionary::valueData));
  }
};

}  // namespace game

namespace engine::json {

template <class K, class V>
struct Codec<game::CoreSerializedDictionary<K, V>> {
  static Json Write(const game::CoreSerializedDictionary<K, V>& dictionary) {
    auto copy = dictionary;
    copy.OnBeforeSerialize();
    return WriteRecord(copy);
  }
  static bool Read(const Json& j, game::CoreSerializedDictionary<K, V>& out, std::string& error) {
    auto copy = out;
    if (!ReadRecord(j, copy, error)) return false;
    copy.OnAfterDeserialize();
    out = std::move(copy);
    return true;
  }
};

}  // namespace engine::json
