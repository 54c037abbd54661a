/*
 * Records app sessions by changing the last record of the container, inside Change. A start closes
 * or completes that record if needed and then fills a blank one; pause and continue add times to
 * it; an end sets its finish time and appends the blank record that the next start will use. Only
 * the start writes a session id, and the other operations ignore the one they are given.
 */
#include "sdk/ml/session_container.h"

#include <chrono>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/log.h"
#include "sdk/data/game_data.h"
#include "sdk/data/record_services.h"
#include "sdk/data/tracking_data.h"

namespace plix::ml {
namespace {

std::string DateTime(std::int64_t unixMilliseconds) {
  return fmt::format("{:%Y-%m-%d %H:%M:%S}", std::chrono::time_point_cast<std::chrono::milliseconds>(
                                                 engine::FromUnixMilliseconds(unixMilliseconds)));
}

}  // namespace

// Creates both details that Parts requires, so a record made here passes as a session.
std::shared_ptr<CollectionEntry> SessionContainer::CreateEntry() {
  auto entry = std::make_shared<CollectionEntry>();
  entry->AddDetail(std::make_shared<IdentifierDetail>());
  entry->AddDetail(std::make_shared<TimeDetail>());
  return entry;
}

// The raw pointers refer to details owned by the entry; the shared entry in the result keeps them
// alive.
std::optional<SessionContainer::Session> SessionContainer::Parts(const std::shared_ptr<CollectionEntry>& entry) {
  if (!entry) return std::nullopt;
  Session parts{entry, entry->GetDetail<IdentifierDetail>().get(), entry->GetDetail<TimeDetail>().get()};
  if (!parts.identifier || !parts.time) return std::nullopt;
  return parts;
}

SessionContainer::Session SessionContainer::Last() { return LastWith(&Parts); }

// The result tells the caller whether the record changed and needs saving.
bool SessionContainer::StartIfNotStarted(const Session& session, std::int64_t time) {
  if (session.time->IsStarted()) return false;
  session.time->StartAt(time);
  return true;
}

// The manager, the tracking record and its data may each be null, and each case gives -1.
std::int64_t SessionContainer::LastChurnTime() const {
  auto dataManager = data::HubDataManager();
  auto tracking = dataManager ? dataManager->GetTracking() : nullptr;
  if (!tracking || !tracking->Data()) return -1;
  return tracking->Data()->LastFocusLostTime();
}

void SessionContainer::StartSession(std::int64_t sessionID, std::int64_t /*time*/) {
  Change([&] {
    auto last = Last();
    auto& time = *last.time;
    if (time.IsStarted() && !time.IsStopped()) {
      // The previous session never ended, so it is stopped now, before a new record is opened.
      time.Stop();
      SaveRecords({last.entry.get()});
    } else if (!time.IsStarted() && time.IsStopped()) {
      // A finish without a start becomes a session of zero length, starting at its finish time.
      time.StartAt(time._finishedAt);
      SaveRecords({last.entry.get()});
    }
    auto target = last;
    // Only a record neither started nor stopped is reused, such as the one an end appends. The
    // dereference relies on AppendRecord giving a record with both details.
    if (time.IsStarted() || time.IsStopped()) target = *Parts(AppendRecord());
    target.time->Start();
    target.identifier->_entryID = sessionID;
    SaveRecords({target.entry.get()});
  });
}

void SessionContainer::PauseSession(std::int64_t /*sessionID*/, std::int64_t time) {
  engine::Log::Info("[ML] trying to pause a session.");
  Change([&] {
    auto last = Last();
    // Saved at once, because the next check may return and the new start must still be stored. On
    // a blank record, a pause at 5000 starts it at 5000 and then pauses it at 5000.
    if (StartIfNotStarted(last, time)) SaveRecords({last.entry.get()});
    if (last.time->IsStopped() || last.time->IsPaused()) return;
    last.time->PauseAt(time);
    SaveRecords({last.entry.get()});
    engine::Log::Info("[ML] successfully paused a session.");
  });
}

void SessionContainer::ContinueSession(std::int64_t /*sessionID*/, std::int64_t time) {
  engine::Log::Info("[ML] trying to continue a session.");
  Change([&] {
    auto last = Last();
    if (StartIfNotStarted(last, time)) SaveRecords({last.entry.get()});
    // Only a paused session continues; a record just started above and not paused keeps its start
    // and gets no continue time.
    if (last.time->IsStopped() || !last.time->IsPaused()) return;
    last.time->ContinueAt(time);
    SaveRecords({last.entry.get()});
    engine::Log::Info("[ML] successfully continued a session.");
  });
}

void SessionContainer::EndSession(std::int64_t /*sessionID*/, std::int64_t time) {
  Change([&] {
    auto last = Last();
    // The result is not needed, as the record is saved below either way. An end at 9000 on a blank
    // record gives it 9000 as both start and finish.
    StartIfNotStarted(last, time);
    last.time->_finishedAt = time;
    auto next = AppendRecord();
    // The finished record and its blank successor are saved in one call.
    SaveRecords({last.entry.get(), next.get()});
  });
}

// Records without a timeline are skipped, and session ids are not written.
void SessionContainer::Verbose() {
  for (const auto& entry : Collection()->Entries()) {
    auto time = entry->GetDetail<TimeDetail>();
    if (!time) continue;
    engine::Log::Info("[MLVerbose] - SessionCard -");
    engine::Log::Info(fmt::format("[MLVerbose] - Started At: {} -", DateTime(time->_startedAt)));
    engine::Log::Info(fmt::format("[MLVerbose] - Finished At: {} -", DateTime(time->_finishedAt)));
    engine::Log::Info("[MLVerbose] - Paused At: ");
    for (auto pause : time->_pausedAt) engine::Log::Info(fmt::format("[MLVerbose] - {} -", DateTime(pause)));
    engine::Log::Info("[MLVerbose] - Continued At: ");
    for (auto resume : time->_continuedAt) engine::Log::Info(fmt::format("[MLVerbose] - {} -", DateTime(resume)));
  }
}

}  // namespace plix::ml
