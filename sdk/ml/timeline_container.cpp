/*
 * Polls reachability on a timer that restarts even when no timeline runs, and saves a running
 * record whether or not its status changed.
 */
#include "sdk/ml/timeline_container.h"

namespace plix::ml {

void TimelineContainer::UpdateOnlineStatus(float deltaTime) {
  _elapsedTime += deltaTime;
  if (!(_elapsedTime > ONLINE_STATUS_UPDATE_TIME)) return;
  _elapsedTime = 0;
  auto record = LastRecord();
  auto time = record->GetDetail<TimeDetail>();
  if (!time || !time->IsRunning()) return;
  time->UpdateOnlineStatus();
  SaveRecords({record.get()});
}

}  // namespace plix::ml
