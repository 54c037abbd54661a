#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/json.h"

namespace plix::core {

// Reads a settings asset's list of adaptor asset paths, loading each with `Adaptor::Load(path)`; an
// asset listed twice is one adaptor.
template <class Adaptor>
bool ReadAdaptorAssets(const engine::json::Json& j, std::vector<std::shared_ptr<Adaptor>>& out, std::string& error) {
  if (!j.is_array()) {
    error = "expected an array of adaptor asset paths";
    return false;
  }
  std::map<std::string, std::shared_ptr<Adaptor>, std::less<>> loaded;
  std::vector<std::shared_ptr<Adaptor>> adaptors;
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_string()) {
      error = "[" + std::to_string(i) + "]: expected an adaptor asset path";
      return false;
    }
    auto path = j[i].template get<std::string>();
    auto known = loaded.find(path);
    if (known == loaded.end()) {
      auto adaptor = Adaptor::Load(path);
      if (!adaptor) {
        error = "[" + std::to_string(i) + "]: " + adaptor.error();
        return false;
      }
      known = loaded.emplace(path, *adaptor).first;
    }
    adaptors.push_back(known->second);
  }
  out = std::move(adaptors);
  return true;
}

// The asset's name: its path after the last '/'.
inline std::string AssetName(std::string_view path) {
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace plix::core
