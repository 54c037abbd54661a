#pragma once

#include <string>
#include <string_view>

namespace plix::ml {

inline constexpr std::string_view DetailKeyPrefix = "ml-detail-";

// The key of a record's detail: "ml-detail-" + the record's GUID + "-" + the detail's tag.
inline std::string DetailKey(std::string_view entryGUID, std::string_view tag) {
  std::string key;
  key.reserve(DetailKeyPrefix.size() + entryGUID.size() + 1 + tag.size());
  key.append(DetailKeyPrefix).append(entryGUID).append(1, '-').append(tag);
  return key;
}

}  // namespace plix::ml
