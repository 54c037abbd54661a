#include "sdk/platform/pending_event_store.h"

#include <algorithm>
#include <memory>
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

void PendingEventStore::Clear() {
  std::lock_guard lock(_mutex);
  _pendingAnalyticsEvents.clear();
  _pendingOrder.clear();
}

bool PendingEventStore::Add(const AnalyticsEvent& event, const std::function<void()>& whileLocked) {
  std::lock_guard lock(_mutex);
  if (!AddLocked(event)) return false;
  whileLocked();
  return true;
}

bool PendingEventStore::AddLocked(const AnalyticsEvent& event) {
  auto [entry, added] = _pendingAnalyticsEvents.emplace(event, _nextPending);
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

std::optional<PendingEventStore::AnalyticsEvent> PendingEventStore::ReadStored(const std::string& key,
                                                                               const std::string& id) {
  auto text = engine::Prefs::GetString(key);
  auto parsed = FromStoredEventJson(text);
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
  if (engine::Prefs::HasKey(own)) {
    engine::Log::Warning("[CACHE] The event stored under (" + id + ") carries the replay id (" + event.replay_id +
                         "), stored on its own already; the copy is deleted.");
    engine::Prefs::DeleteKey(key);
    return std::nullopt;
  }
  engine::Log::Warning("[CACHE] The event stored under (" + id + ") carries the replay id (" + event.replay_id +
                       "); it is moved under its replay id.");
  engine::Prefs::WriteTogether([&] {
    engine::Prefs::SetString(own, text);
    engine::Prefs::DeleteKey(key);
  });
  return event;
}

std::optional<std::vector<PendingEventStore::AnalyticsEvent>> PendingEventStore::LoadStored() {
  bool lookupStored = !engine::Prefs::GetString(StorableData<PlixEventLookup>::StorageKey()).empty();
  _eventLookupData.Load();
  auto storedKeys = engine::Prefs::KeysStartingWith(kStoredEventPrefix);
  if (!lookupStored && storedKeys.empty()) return std::nullopt;
  std::string lookup = _eventLookupData.Data() ? _eventLookupData.Data()->EventLookup : std::string();
  if (lookupStored && !_eventLookupData.Data()) {
    engine::Log::Error("[CACHE] The lookup of the pending events cannot be read; it is rebuilt from the " +
                       std::to_string(storedKeys.size()) + " stored events.");
  }

  std::vector<AnalyticsEvent> loaded;
  std::unordered_set<std::string> listed;
  std::size_t start = 0;
  while (start < lookup.size()) {
    auto end = std::min(lookup.find(',', start), lookup.size());
    std::string replayId = lookup.substr(start, end - start);
    start = end + 1;
    if (replayId.empty() || !listed.insert(replayId).second) continue;
    auto key = StoredEventKey(replayId);
    if (!engine::Prefs::HasKey(key)) {
      engine::Log::Warning("[CACHE] Event with replay id (" + replayId + ") does not exist in storage.");
      continue;
    }
    if (auto event = ReadStored(key, replayId)) loaded.push_back(std::move(*event));
  }
  std::vector<AnalyticsEvent> unlisted;
  for (const auto& key : storedKeys) {
    auto replayId = key.substr(kStoredEventPrefix.size());
    if (listed.count(replayId)) continue;
    if (auto event = ReadStored(key, replayId)) unlisted.push_back(std::move(*event));
  }
  std::stable_sort(unlisted.begin(), unlisted.end(), [](const AnalyticsEvent& a, const AnalyticsEvent& b) {
    return std::tie(a.timestamp, a.replay_id) < std::tie(b.timestamp, b.replay_id);
  });
  for (auto& event : unlisted) loaded.push_back(std::move(event));

  std::vector<AnalyticsEvent> replayed;
  {
    std::lock_guard lock(_mutex);
    for (auto& event : loaded) {
      if (AddLocked(event)) replayed.push_back(event);
    }
  }
  // Written again when it lists something else now, or could not be read.
  auto current = CreateEventLookupString();
  if (current != lookup || !_eventLookupData.Data()) {
    WriteEventCache(std::move(current));
  } else {
    _savedLookup = std::move(lookup);
  }
  return replayed;
}

}  // namespace plix::platform
