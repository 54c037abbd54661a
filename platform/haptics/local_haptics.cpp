/*
 * Play checks the flag and remembers the impulse under one lock, then logs it, so a switched-off
 * call leaves no trace.
 */
#include "platform/haptics/local_haptics.h"

namespace standin::haptics {

std::shared_ptr<IHaptics> MakeLocalHaptics() { return std::make_shared<LocalHaptics>(); }

void LocalHaptics::Play(Impulse impulse) {
  {
    std::lock_guard lock(mutex_);
    if (!active_) return;
    played_.push_back(impulse);
  }
  // Outside the lock: SentLog has its own mutex, so IsActive need not wait for the file write.
  sent_.Append("impulse", {{"impulse", engine::EnumName(impulse)}});
}

void LocalHaptics::SetActive(bool active) {
  std::lock_guard lock(mutex_);
  active_ = active;
}

bool LocalHaptics::IsActive() const {
  std::lock_guard lock(mutex_);
  return active_;
}

std::vector<Impulse> LocalHaptics::Played() const {
  std::lock_guard lock(mutex_);
  return played_;
}

}  // namespace standin::haptics
