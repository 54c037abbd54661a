/*
 * Provides the default behind PlayerModelReadings, a stateless object that answers at once without
 * consulting any records.
 */
#include "sdk/admin_panel/ml_readings.h"

namespace plix::admin_panel {
namespace {

class NoPlayerModelReadings final : public IPlayerModelReadings {
 public:
  std::vector<std::string> FeatureNames() override { return {}; }
  // With no feature names there is no valid index, so the argument is ignored.
  float FeatureValue(std::size_t) override { return 0; }
  engine::Result<float> HardcoreProbability() override { return Missing(); }
  engine::Result<float> HighValueProbability() override { return Missing(); }
  engine::Result<bool> IsAdTolerator() override { return Missing(); }
  engine::Result<bool> IsSerialChurner() override { return Missing(); }

 private:
  // One error converts to both the float and the bool results, so all four models report the same
  // message.
  static engine::Error Missing() { return engine::Error{"there is no player-model module"}; }
};

}  // namespace

std::shared_ptr<IPlayerModelReadings> MakeNoPlayerModelReadings() { return std::make_shared<NoPlayerModelReadings>(); }

}  // namespace plix::admin_panel
