#pragma once

#include "sdk/ml/base_collection_container.h"
#include "sdk/ml/time_detail.h"

namespace plix::ml {

// A container whose last record keeps its online and offline transitions up to date while it runs:
// the level and session containers.
class TimelineContainer : public BaseCollectionContainer {
 public:
  static constexpr float ONLINE_STATUS_UPDATE_TIME = 5.0f;

  // Every frame: once more than 5 s have gathered, records the reachability on the last record's
  // running timeline.
  void UpdateOnlineStatus(float deltaTime);

 private:
  float _elapsedTime = 0;
};

}  // namespace plix::ml
