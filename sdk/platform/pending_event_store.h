#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/kelto/dere_razuredu_client.h"
#include "sdk/platform/stored_records.h"

namespace plix::platform {

// The backend analytics events tracked and not yet accepted by the service, in the order they were
// added, and their stored copies: each event under "plix_event_" + its replay id, so that a later start
// sends what this one could not. The lookup record lists the pending replay ids in order; it is
// written at a start, a pause and the quit, not with every event, so that tracking costs the same
// however many events are pending. A start loads the events the lookup lists, in its order, and the
// stored ones it does not list (written after it, or under a lookup that cannot be read), oldest
// first. The pending set is guarded by one lock and used from any thread; the stored copies and the
// lookup record are written on the main thread.
class PendingEventStore {
 public:
  using AnalyticsEvent = backend::kelto::AnalyticsEvent;

  // Forgets every pending event; their stored copies stay.
  void Clear();
  // Adds `event` unless it is pending already (false then). `whileLocked` runs after adding, under the
  // set's lock, so that what it queues and announces keeps the order of the adds.
  bool Add(const AnalyticsEvent& event, const std::function<void()>& whileLocked);
  // Takes the accepted events off the set; `removed` runs under the lock for each one that was pending,
  // and an accepted event that was not is logged.
  void RemoveAccepted(std::vector<AnalyticsEvent> accepted, const std::function<void(AnalyticsEvent)>& removed);
  std::vector<AnalyticsEvent> Pending() const;

  // A copy of the lookup record as last written or loaded (a default one while none is held).
  PlixEventLookup LookupData();
  // Stores the event under its key; the lookup record is left for the next pause or quit.
  void Store(const AnalyticsEvent& event);
  // Deletes the event's stored copy.
  void Forget(const AnalyticsEvent& event);
  // Writes the lookup record when the pending set changed since it was last written.
  void SaveEventCache();
  // Loads the stored events (see above): they become pending again, and the ones that were not
  // pending yet are returned in order. An entry that is missing or cannot be read is dropped (and
  // deleted) on its own, and a lookup that cannot be read is rebuilt, each with a line in the log; an
  // event stored under another key than its replay id is moved to its own. The lookup record is then
  // written when it differs. None when neither a lookup nor an event was stored.
  std::optional<std::vector<AnalyticsEvent>> LoadStored();

 private:
  // Appends `event` unless it is there already; `_mutex` is held.
  bool AddLocked(const AnalyticsEvent& event);
  std::string CreateEventLookupString() const;
  void DeleteStoredEvent(const AnalyticsEvent& event);
  void WriteEventCache(std::string lookup);
  // The event stored under `key` (the replay id `id`); none, with the entry deleted, when it cannot
  // be read or belongs under another key that holds an event already.
  std::optional<AnalyticsEvent> ReadStored(const std::string& key, const std::string& id);

  mutable std::mutex _mutex;
  std::unordered_map<AnalyticsEvent, std::uint64_t, backend::kelto::Hash> _pendingAnalyticsEvents;
  std::map<std::uint64_t, const AnalyticsEvent*> _pendingOrder;
  std::uint64_t _nextPending = 0;

  StorableData<PlixEventLookup> _eventLookupData;
  std::string _savedLookup;
};

}  // namespace plix::platform
