/*
 * Hashes names to integer ids and records them in one process-wide map for the way back. The map
 * has no lock.
 */
#include "engine/name_id.h"

#include <cstdint>
#include <map>

namespace engine {
namespace {

std::map<int, std::string>& Names() {
  static std::map<int, std::string> names;
  return names;
}

}  // namespace

int NameToId(std::string_view name) {
  // 32-bit FNV-1a: stable across runs and platforms.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  int id = static_cast<int>(hash);
  // If two names share a hash, the first one recorded stays.
  Names().try_emplace(id, name);
  return id;
}

std::optional<std::string> NameOfId(int id) {
  auto it = Names().find(id);
  if (it == Names().end()) return std::nullopt;
  return it->second;
}

}  // namespace engine
