#include "sdk/platform/pending_event_store.h"

#include <algorithm>
#include <memory>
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
  // The event and the list that names it are stored together, so a process killed between the two
  // writes leaves neither a stored event nobody lists nor a listed one that is missing.
  engine::Prefs::WriteTogether([&] {
    engine::Prefs::SetString(StoredEventKey(event.replay_id), ToStoredEventJson(event));
    SaveEventCache();
  });
}

void PendingEventStore::Forget(const AnalyticsEvent& event) {
  engine::Log::Info("Analytics event removed from queue. " + EventLabel(event));
  engine::Prefs::WriteTogether([&] {
    SaveEventCache();
    DeleteStoredEvent(event);
  });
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
  // Several events stored in one frame give the same list; it is written once.
  if (_savedLookup == lookup && _eventLookupData.Data()) return;
  _eventLookupData.Data(std::make_shared<PlixEventLookup>(lookup));
  _eventLookupData.Save();
  _savedLookup = std::move(lookup);
}

std::optional<std::vector<PendingEventStore::AnalyticsEvent>> PendingEventStore::LoadStored() {
  _eventLookupData.Load();
  if (!_eventLookupData.Data()) return std::nullopt;
  const std::string lookup = _eventLookupData.Data()->EventLookup;
  std::vector<AnalyticsEvent> loaded;
  bool dropped = false;
  std::size_t start = 0;
  while (start < lookup.size()) {
    auto end = std::min(lookup.find(',', start), lookup.size());
    std::string replayId = lookup.substr(start, end - start);
    start = end + 1;
    if (replayId.empty()) continue;
    auto key = StoredEventKey(replayId);
    if (!engine::Prefs::HasKey(key)) {
      engine::Log::Warning("[CACHE] Event with replay id (" + replayId + ") does not exist in storage.");
      dropped = true;
      continue;
    }
    auto text = engine::Prefs::GetString(key);
    auto parsed = FromStoredEventJson(text);
    if (parsed && *parsed) {
      loaded.push_back(std::move(**parsed));
      continue;
    }
    // A bad entry is dropped on its own; the others still load.
    if (parsed) {
      engine::Log::Error("[CACHE] Cached event with replay_id (" + replayId + ") is corrupted.\n" + text);
    } else {
      engine::Log::Error("[CACHE] Cached event with replay_id (" + replayId + ") is corrupted: " + parsed.error() +
                         "; it is deleted.");
    }
    engine::Prefs::DeleteKey(key);
    dropped = true;
  }

  std::vector<AnalyticsEvent> replayed;
  {
    std::lock_guard lock(_mutex);
    for (auto& event : loaded) {
      if (AddLocked(event)) replayed.push_back(event);
    }
  }
  _savedLookup = lookup;
  if (dropped) SaveEventCache();
  return replayed;
}

}  // namespace plix::platform
