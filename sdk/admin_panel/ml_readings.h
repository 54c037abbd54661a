#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/process_instance.h"
#include "engine/result.h"

namespace plix::admin_panel {

// What the player-model page reads of the player models: the features in key order with their values
// now, and each user model's result. The process's reading is the hub's player-model module's; without
// that module there are no features and every model evaluation fails. Tests install their own.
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

// The reading of the hub's player-model module: the features by the feature keys' names, and its models.
std::shared_ptr<IPlayerModelReadings> MakeModulePlayerModelReadings();
using PlayerModelReadings = engine::StaticInstance<IPlayerModelReadings, &MakeModulePlayerModelReadings>;

}  // namespace plix::admin_panel
