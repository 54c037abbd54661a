#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/process_instance.h"
#include "engine/result.h"

namespace plix::admin_panel {

// What the player-model page reads of the player models: the features in key order with their values
// now, and each user model's result. The player-model module installs the reading of its own models;
// until it does, there are no features and every model evaluation fails.
class IPlayerModelReadings {
 public:
  virtual ~IPlayerModelReadings() = default;
  virtual std::vector<std::string> FeatureNames() = 0;
  // The feature at `index` of `FeatureNames`, computed from the records now.
  virtual float FeatureValue(std::size_t index) = 0;
  virtual engine::Result<float> HardcoreProbability() = 0;
  virtual engine::Result<float> HighValueProbability() = 0;
  virtual engine::Result<bool> IsAdTolerator() = 0;
  virtual engine::Result<bool> IsSerialChurner() = 0;
};

std::shared_ptr<IPlayerModelReadings> MakeNoPlayerModelReadings();
using PlayerModelReadings = engine::StaticInstance<IPlayerModelReadings, &MakeNoPlayerModelReadings>;

}  // namespace plix::admin_panel
