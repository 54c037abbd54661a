/*
 * Keeps one record per level attempt and moves the last one through start, pause, finish or churn.
 * Last() finds that record through Parts, and starting, finishing and churning run inside Change.
 * A finish or a churn appends a new record right after closing the old one, so StartLevel normally
 * finds an unused record waiting.
 */
#include "sdk/ml/level_container.h"

#include "sdk/data/record_services.h"
#include "sdk/ml/session_container.h"

namespace plix::ml {

std::shared_ptr<CollectionEntry> LevelContainer::CreateEntry() {
  auto entry = std::make_shared<CollectionEntry>();
  entry->AddDetail(std::make_shared<IdentifierDetail>());
  entry->AddDetail(std::make_shared<TimeDetail>());
  entry->AddDetail(std::make_shared<LevelDetail>());
  return entry;
}

std::optional<LevelContainer::Level> LevelContainer::Parts(const std::shared_ptr<CollectionEntry>& entry) {
  if (!entry) return std::nullopt;
  // The three pointers are borrowed from the entry, so the shared entry travels with them to keep
  // them valid.
  Level parts{entry, entry->GetDetail<IdentifierDetail>().get(), entry->GetDetail<TimeDetail>().get(),
              entry->GetDetail<LevelDetail>().get()};
  if (!parts.identifier || !parts.time || !parts.level) return std::nullopt;
  return parts;
}

LevelContainer::Level LevelContainer::Last() { return LastWith(&Parts); }

void LevelContainer::StartLevel(int levelID) {
  Change([&] {
    if (Last().level->_levelState == LevelState::Running) {
      auto sessions = sessions_.lock();
      // Without a session container the -1 makes ChurnAtLevel use the server time. That call opens
      // its own Change inside this one.
      ChurnAtLevel(sessions ? sessions->LastChurnTime() : -1);
    }
    // Read again, because ChurnAtLevel has appended a record and the one that was running is no
    // longer last.
    auto target = Last();
    if (target.time->IsRunning() || target.level->_levelState != LevelState::NotStarted) {
      auto old = target;
      target = *Parts(AppendRecord());
      if (old.time->IsRunning()) SanityFixFinishLevel(old.entry);
    }
    target.level->_retried = false;
    target.level->_skipped = false;
    target.level->_levelState = LevelState::Running;
    target.identifier->_entryID = levelID;
    target.time->Start();
    SaveRecords({target.entry.get()});
  });
}

void LevelContainer::ChurnAtLevel(std::int64_t actualChurnTime) {
  Change([&] {
    auto last = Last();
    // A focus loss that is unset, or older than the level's start, did not end this level: it ends now.
    if (actualChurnTime < 0 || actualChurnTime < last.time->_startedAt) actualChurnTime = data::ServerNow();
    // With a start of 5000, a churn time of 7000 becomes the finish, while 4000 or -1 has been
    // replaced by the server time.
    last.time->_finishedAt = actualChurnTime;
    last.level->_levelState = LevelState::Churned;
    AppendRecord();
    SaveRecords({last.entry.get()});
  });
}

void LevelContainer::SanityFixFinishLevel(const std::shared_ptr<CollectionEntry>& entry) {
  auto parts = Parts(entry);
  if (!parts) return;
  parts->level->_levelState = LevelState::Unknown;
  // The start comes first, so a record that never ran still ends with both times set.
  if (!parts->time->IsStarted()) parts->time->Start();
  if (!parts->time->IsStopped()) parts->time->Stop();
  SaveRecords({entry.get()});
}

void LevelContainer::FinishLevel(int /*levelID*/, bool success) {
  Change([&] {
    auto last = Last();
    if (!last.time->IsStopped()) {
      if (!last.time->IsStarted()) last.time->Start();
      last.time->Stop();
    }
    auto state = last.level->_levelState;
    // An outcome already set, such as Churned or Unknown, is kept; the success flag decides only
    // for a record still open.
    if (state == LevelState::NotStarted || state == LevelState::Running) {
      last.level->_levelState = success ? LevelState::Success : LevelState::Failed;
    }
    AppendRecord();
    SaveRecords({last.entry.get()});
  });
}

void LevelContainer::RetryAtLevel() {
  auto last = Last();
  last.level->_retried = true;
  SaveRecords({last.entry.get()});
}

void LevelContainer::SkippedLevel() {
  auto last = Last();
  last.level->_skipped = true;
  SaveRecords({last.entry.get()});
}

void LevelContainer::PauseLevel(std::int64_t levelPauseTime) {
  auto last = Last();
  // A waiting or finished record takes no pause.
  if (!last.time->IsRunning()) return;
  last.time->PauseAt(levelPauseTime);
  SaveRecords({last.entry.get()});
}

void LevelContainer::ContinueLevel(std::int64_t levelContinueTime) {
  auto last = Last();
  if (!last.time->IsRunning()) return;
  last.time->ContinueAt(levelContinueTime);
  SaveRecords({last.entry.get()});
}

bool LevelContainer::IsCurrentLevelRunning() { return Last().level->_levelState == LevelState::Running; }

}  // namespace plix::ml
