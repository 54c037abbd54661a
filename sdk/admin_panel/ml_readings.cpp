#include "sdk/admin_panel/ml_readings.h"

#include <exception>

#include "engine/enum_names.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/ml/hardcoded_feature_keys.h"
#include "sdk/ml/ml_features_mvp.h"
#include "sdk/ml/user_models.h"

namespace plix::admin_panel {
namespace {

using ml::HardcodedFeatureKeys;

engine::Error Missing() { return engine::Error{"there is no player-model module"}; }

// The hub's player-model module, read at every call: its features by the feature keys' names and its
// four models. Without a module there are no features and no model can be evaluated.
class ModuleReadings final : public IPlayerModelReadings {
 public:
  std::vector<std::string> FeatureNames() override {
    if (!Module()) return {};
    const auto& names = engine::EnumNames<HardcodedFeatureKeys>::names;
    return {names.begin(), names.end()};
  }
  float FeatureValue(std::size_t index) override {
    return ml::MLFeaturesMVP::GetFeatureValue(static_cast<HardcodedFeatureKeys>(index));
  }
  engine::Result<float> HardcoreProbability() override {
    auto module = Module();
    return Evaluate<float>(module ? module->HardcoreUserModel() : nullptr,
                           [](const ml::HardcoreUserModel& model) { return model.Probability(); });
  }
  engine::Result<float> HighValueProbability() override {
    auto module = Module();
    return Evaluate<float>(module ? module->HighValueUserModel() : nullptr,
                           [](const ml::HighValueUserModel& model) { return model.Probability(); });
  }
  engine::Result<bool> IsAdTolerator() override {
    auto module = Module();
    return Evaluate<bool>(module ? module->AdToleratorModel() : nullptr,
                          [](const ml::AdToleratorModel& model) { return model.IsAdTolerator(); });
  }
  engine::Result<bool> IsSerialChurner() override {
    auto module = Module();
    return Evaluate<bool>(module ? module->SerialChurnerModel() : nullptr,
                          [](const ml::SerialChurnerModel& model) { return model.IsSerialChurner(); });
  }

 private:
  static std::shared_ptr<core::IMachineLearningManager> Module() {
    auto* hub = core::PlixGameManager::Instance();
    return hub ? hub->MLManager() : nullptr;
  }
  // The model's answer; a missing model or one whose evaluation throws is a failure with its text.
  template <class T, class Model, class Read>
  static engine::Result<T> Evaluate(const std::shared_ptr<Model>& model, Read read) {
    if (!model) return Missing();
    try {
      return read(*model);
    } catch (const std::exception& error) {
      return engine::Error{error.what()};
    }
  }
};

}  // namespace

std::shared_ptr<IPlayerModelReadings> MakeModulePlayerModelReadings() { return std::make_shared<ModuleReadings>(); }

}  // namespace plix::admin_panel
