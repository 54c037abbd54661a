/*
 * Keeps analytics events awaiting acceptance in two places: a set in memory with its order of
 * adding, guarded by `_mutex`, and one JSON text per event in the prefs, beside a lookup string of
 * replay ids. `Add` and `RemoveAccepted` change only the memory side, `Store` and `Forget` only
 * the stored texts, so pairing them is left to the caller. `SaveEventCache` writes the lookup from
 * the current order, and `LoadStored` fills the set from the prefs again. The stored texts decide
 * what is loaded; the lookup only gives the order.
 */
#include "sdk/platform/pending_event_store.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "engine/log.h"
#include "engine/prefs.h"
#include "sdk/platform/stored_event.h"

namespace plix::platform {
namespace {

std::string EventLabel(const PendingEventStore::AnalyticsEvent& event) {
  return event.name + "(" + event.replay_id + ")";
}

}  // namespace

// Empties the memory side only: the stored texts stay, and `_nextPending` keeps counting.
void PendingEventStore::Clear() {
  std::lock_guard lock(_mutex);
  _pendingAnalyticsEvents.clear();
  _pendingOrder.clear();
}

// Returns false for an event already in the set, without calling `whileLocked`. The callback runs
// under the lock, so `RemoveAccepted` on another thread cannot take the event out before it has
// returned.
bool PendingEventStore::Add(const AnalyticsEvent& event, const std::function<void()>& whileLocked) {
  std::lock_guard lock(_mutex);
  if (!AddLocked(event)) return false;
  whileLocked();
  return true;
}

bool PendingEventStore::AddLocked(const AnalyticsEvent& event) {
  auto [entry, added] = _pendingAnalyticsEvents.emplace(event, _nextPending);
  // The order map points at the key held inside the set, so an entry has to leave both together.
  // The number advances only when an event was really added.
  if (added) _pendingOrder.emplace(_nextPending++, &entry->first);
  return added;
}

void PendingEventStore::RemoveAccepted(std::vector<AnalyticsEvent> accepted,
                                       const std::function<void(AnalyticsEvent)>& removed) {
  std::lock_guard lock(_mutex);
  for (auto& event : accepted) {
    auto pending = _pendingAnalyticsEvents.find(event);
    if (pending == _pendingAnalyticsEvents.end()) {
      engine::Log::Warning("Successfully sent event was not on the event cache! " + EventLabel(event));
      continue;
    }
    // The order entry goes first, as its number is read from the set entry that the next line
    // erases.
    _pendingOrder.erase(pending->second);
    _pendingAnalyticsEvents.erase(pending);
    removed(std::move(event));
  }
}

std::vector<PendingEventStore::AnalyticsEvent> PendingEventStore::Pending() const {
  std::lock_guard lock(_mutex);
  std::vector<AnalyticsEvent> events;
  events.reserve(_pendingOrder.size());
  for (const auto& [order, event] : _pendingOrder) events.push_back(*event);
  return events;
}

PlixEventLookup PendingEventStore::LookupData() { return *_eventLookupData.DataOrDefault(); }

// Leaves the lookup alone. An event stored but not yet listed there is still found by `LoadStored`
// through its key prefix.
void PendingEventStore::Store(const AnalyticsEvent& event) {
  engine::Prefs::SetString(StoredEventKey(event.replay_id), ToStoredEventJson(event));
}

void PendingEventStore::Forget(const AnalyticsEvent& event) {
  engine::Log::Info("Analytics event removed from queue. " + EventLabel(event));
  DeleteStoredEvent(event);
}

void PendingEventStore::DeleteStoredEvent(const AnalyticsEvent& event) {
  auto key = StoredEventKey(event.replay_id);
  if (engine::Prefs::HasKey(key)) {
    engine::Prefs::DeleteKey(key);
  } else {
    engine::Log::Warning("Event with replay_id (" + event.replay_id + ") is already deleted.");
  }
}

// Ends each id with a comma, so pending events a and b give "a,b,". It takes the lock itself, so
// it must be called without holding it.
std::string PendingEventStore::CreateEventLookupString() const {
  std::lock_guard lock(_mutex);
  std::string lookup;
  for (const auto& [order, event] : _pendingOrder) {
    lookup += event->replay_id;
    lookup += ',';
  }
  return lookup;
}

void PendingEventStore::SaveEventCache() {
  auto lookup = CreateEventLookupString();
  // Unchanged since it was last written or loaded; a run that never had a pending event writes none.
  if (_savedLookup == lookup) return;
  WriteEventCache(std::move(lookup));
}

void PendingEventStore::WriteEventCache(std::string lookup) {
  _eventLookupData.Data(std::make_shared<PlixEventLookup>(lookup));
  _eventLookupData.Save();
  _savedLookup = std::move(lookup);
}

// Turns one parsed entry into an event whose replay id matches the key it is stored under,
// repairing the prefs where they disagree. Nothing is returned for an entry that is dropped.
std::optional<PendingEventStore::AnalyticsEvent> PendingEventStore::ReadStored(StoredEntry& entry) {
  const auto& key = entry.key;
  const auto& id = entry.id;
  const auto& text = entry.text;
  auto& parsed = entry.parsed;
  if (!parsed || !*parsed) {
    // A bad entry is dropped on its own; the others still load. Its text stays out of the log.
    engine::Log::Error("[CACHE] Cached event with replay_id (" + id + ") is corrupted: " +
                       (parsed ? std::string("the stored event is null") : parsed.error()) + "; it is deleted.");
    engine::Prefs::DeleteKey(key);
    return std::nullopt;
  }
  auto event = std::move(**parsed);
  // The key names the event when the event does not.
  if (!event.__isset.replay_id || event.replay_id.empty()) event.__set_replay_id(id);
  if (event.replay_id == id) return event;
  auto own = StoredEventKey(event.replay_id);
  // If two entries under foreign keys carry the same id, the first is moved to that id's key and
  // the second then finds it taken and is deleted.
  if (engine::Prefs::HasKey(own)) {
    engine::Log::Warning("[CACHE] The event stored under (" + id + ") carries the replay id (" + event.replay_id +
                         "), stored on its own already; the copy is deleted.");
    engine::Prefs::DeleteKey(key);
    return std::nullopt;
  }
  engine::Log::Warning("[CACHE] The event stored under (" + id + ") carries the replay id (" + event.replay_id +
                       "); it is moved under its replay id.");
  // The write and the delete are grouped because together they are one move of the text.
  engine::Prefs::WriteTogether([&] {
    engine::Prefs::SetString(own, text);
    engine::Prefs::DeleteKey(key);
  });
  return event;
}

namespace {

// Parses every stored text, on a few threads when there are many: an offline player's thousands of
// events would otherwise hold up the first frame. Parsing touches nothing shared.
template <class Entry>
void ParseAll(std::vector<Entry>& entries) {
  constexpr std::size_t kPerThread = 1024;
  auto parse = [&entries](std::size_t from, std::size_t to) {
    for (auto i = from; i < to; ++i) entries[i].parsed = FromStoredEventJson(entries[i].text);
  };
  // One thread per started 1024 entries, at most 4 and at most the core count, which may be
  // reported as 0 and then counts as 1. No entries gives 0 threads, and the next line returns
  // before the division by it.
  auto threads = std::min<std::size_t>(
      {4, std::max(1u, std::thread::hardware_concurrency()), (entries.size() + kPerThread - 1) / kPerThread});
  if (threads <= 1) return parse(0, entries.size());
  std::vector<std::jthread> workers;
  // Rounded up so that the shares cover everything: 3000 entries on 3 threads give 1000 each, with
  // workers taking 1000 to 1999 and 2000 to 2999 and the calling thread the first 1000. The
  // workers join when the vector is destroyed, so all entries are parsed on return.
  auto share = (entries.size() + threads - 1) / threads;
  for (std::size_t from = share; from < entries.size(); from += share) {
    workers.emplace_back(parse, from, std::min(entries.size(), from + share));
  }
  parse(0, std::min(entries.size(), share));
}

}  // namespace

std::optional<std::vector<PendingEventStore::AnalyticsEvent>> PendingEventStore::LoadStored() {
  // The raw text tells a lookup that was never written from one that is there but cannot be read.
  bool lookupStored = !engine::Prefs::GetString(StorableData<PlixEventLookup>::StorageKey()).empty();
  _eventLookupData.Load();
  // Every stored event with its text, in key order.
  auto stored = engine::Prefs::StringsStartingWith(kStoredEventPrefix);
  if (!lookupStored && stored.empty()) return std::nullopt;
  std::string lookup = _eventLookupData.Data() ? _eventLookupData.Data()->EventLookup : std::string();
  if (lookupStored && !_eventLookupData.Data()) {
    engine::Log::Error("[CACHE] The lookup of the pending events cannot be read; it is rebuilt from the " +
                       std::to_string(stored.size()) + " stored events.");
  }

  // The listed events in the lookup's order, then the unlisted ones in key order. Each listed id is
  // looked up among the stored keys, which are sorted, by a binary search.
  auto idOf = [](const std::string& key) { return std::string_view(key).substr(kStoredEventPrefix.size()); };
  std::vector<std::size_t> listed;
  listed.reserve(stored.size());
  std::vector<bool> taken(stored.size());
  // The ids (views of `lookup`) reported as missing, each once.
  std::unordered_set<std::string_view> missing;
  std::size_t start = 0;
  while (start < lookup.size()) {
    // Without a further comma the end is the end of the text, so a last id lacking its comma is
    // still read.
    auto end = std::min(lookup.find(',', start), lookup.size());
    auto replayId = std::string_view(lookup).substr(start, end - start);
    start = end + 1;
    if (replayId.empty()) continue;
    // Comparing ids gives the same order as comparing keys, as all keys share the prefix.
    auto at = std::lower_bound(stored.begin(), stored.end(), replayId,
                               [&idOf](const auto& entry, std::string_view id) { return idOf(entry.first) < id; });
    if (at == stored.end() || idOf(at->first) != replayId) {
      if (missing.insert(replayId).second) {
        engine::Log::Warning("[CACHE] Event with replay id (" + std::string(replayId) + ") does not exist in storage.");
      }
      continue;
    }
    auto index = static_cast<std::size_t>(at - stored.begin());
    // Listed twice: loaded at its first place.
    if (taken[index]) continue;
    taken[index] = true;
    listed.push_back(index);
  }
  std::vector<StoredEntry> entries;
  entries.reserve(stored.size());
  auto take = [&](std::size_t index) {
    // Copied before the key is moved from, because `idOf` returns a view into that key.
    std::string id(idOf(stored[index].first));
    entries.push_back(StoredEntry{std::move(stored[index].first), std::move(id), std::move(stored[index].second)});
  };
  for (auto index : listed) take(index);
  auto listedCount = entries.size();
  for (std::size_t index = 0; index < stored.size(); ++index) {
    if (!taken[index]) take(index);
  }
  stored = {};
  ParseAll(entries);

  std::vector<AnalyticsEvent> loaded;
  std::vector<AnalyticsEvent> unlisted;
  loaded.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Listed entries are read first, so they win when several entries carry the same replay id.
    if (auto event = ReadStored(entries[i])) (i < listedCount ? loaded : unlisted).push_back(std::move(*event));
  }
  entries = {};
  // Unlisted events have no known place, so they follow the listed ones by timestamp, with the
  // replay id settling ties.
  std::stable_sort(unlisted.begin(), unlisted.end(), [](const AnalyticsEvent& a, const AnalyticsEvent& b) {
    return std::tie(a.timestamp, a.replay_id) < std::tie(b.timestamp, b.replay_id);
  });
  for (auto& event : unlisted) loaded.push_back(std::move(event));

  std::vector<AnalyticsEvent> replayed;
  replayed.reserve(loaded.size());
  {
    std::lock_guard lock(_mutex);
    _pendingAnalyticsEvents.reserve(_pendingAnalyticsEvents.size() + loaded.size());
    for (auto& event : loaded) {
      // The set keeps its own copy.
      if (AddLocked(event)) replayed.push_back(std::move(event));
    }
  }
  // Written again when it lists something else now, or could not be read.
  auto current = CreateEventLookupString();
  // For example, "a,b," with no stored text for b becomes "a," and is written. The second test
  // catches an unreadable lookup when both strings are empty.
  if (current != lookup || !_eventLookupData.Data()) {
    WriteEventCache(std::move(current));
  } else {
    _savedLookup = std::move(lookup);
  }
  return replayed;
}

}  // namespace plix::platform
