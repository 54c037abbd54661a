#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace plix::data {

// The entry with `id` in a record's list, found through a cache filled from the list, in list order,
// on the first lookup; a missing id gets `make(id)` appended to the list and to the cache. Of two
// entries with one id the first is found.
template <class Entry, class Make>
std::shared_ptr<Entry> FindOrAddEntry(std::vector<std::shared_ptr<Entry>>& list,
                                      std::optional<std::map<int, std::shared_ptr<Entry>>>& cache, int Entry::*id,
                                      int wanted, Make make) {
  if (!cache) {
    cache.emplace();
    for (const auto& entry : list) {
      if (entry) cache->try_emplace((*entry).*id, entry);
    }
  }
  auto it = cache->find(wanted);
  if (it != cache->end()) return it->second;
  auto entry = std::make_shared<Entry>(make(wanted));
  list.push_back(entry);
  cache->emplace(wanted, entry);
  return entry;
}

}  // namespace plix::data
