#pragma once

#include <mutex>
#include <vector>

#include "platform/haptics/haptics.h"
#include "platform/stand_in.h"

namespace standin::haptics {

// Appends each impulse it plays to haptics.jsonl in the data folder; while switched off it plays
// nothing, as the plug-in does. Switched on at first.
class LocalHaptics : public IHaptics {
 public:
  void Play(Impulse impulse) override;
  void SetActive(bool active) override;
  bool IsActive() const override;

  // Test controls: what was played, in order.
  std::vector<Impulse> Played() const;
  const standin::SentLog& sent() const { return sent_; }

 private:
  mutable std::mutex mutex_;
  bool active_ = true;
  std::vector<Impulse> played_;
  standin::SentLog sent_{"haptics.jsonl"};
};

}  // namespace standin::haptics
