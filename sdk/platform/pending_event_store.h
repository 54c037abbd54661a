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
// added, and their stored copies: each event under "plix_event_" + its replay id, listed by the lookup
// record, so that a later start sends what this one could not. The pending set is guarded by one lock
// and used from any thread; the stored copies and the lookup record are written on the main thread.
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

  // A copy of the lookup record (a default one while none is held).
  PlixEventLookup LookupData();
  // Stores the event and the lookup that lists it in one write.
  void Store(const AnalyticsEvent& event);
  // Writes the lookup without the event and deletes the event's stored copy in one write.
  void Forget(const AnalyticsEvent& event);
  // Loads the stored lookup record. When there was one, its events become pending again and the ones
  // that were not pending yet are returned, in the lookup's order; an entry that is missing or cannot be
  // read is dropped (and deleted) on its own, with a line in the log. None when no lookup was stored.
  std::optional<std::vector<AnalyticsEvent>> LoadStored();

 private:
  // Appends `event` unless it is there already; `_mutex` is held.
  bool AddLocked(const AnalyticsEvent& event);
  std::string CreateEventLookupString() const;
  // Writes the lookup record when the pending set changed since it was last written.
  void SaveEventCache();
  void DeleteStoredEvent(const AnalyticsEvent& event);

  mutable std::mutex _mutex;
  std::unordered_map<AnalyticsEvent, std::uint64_t, backend::kelto::Hash> _pendingAnalyticsEvents;
  std::map<std::uint64_t, const AnalyticsEvent*> _pendingOrder;
  std::uint64_t _nextPending = 0;

  StorableData<PlixEventLookup> _eventLookupData;
  std::string _savedLookup;
};

}  // namespace plix::platform
