#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/core/i_machine_learning_manager.h"
#include "sdk/core/module_base.h"
#include "sdk/core/module_factory.h"
#include "sdk/core/module_settings.h"
#include "sdk/core/plix_game_installer.h"
#include "sdk/ml/ad_callback_driver.h"
#include "sdk/ml/ad_containers.h"
#include "sdk/ml/container_records.h"
#include "sdk/ml/level_container.h"
#include "sdk/ml/record_event_driver.h"
#include "sdk/ml/session_container.h"
#include "sdk/ml/user_models.h"

namespace plix::ml {

// The player-model module's settings asset: only its start-up step.
class MachineLearningSettings : public core::ModuleSettings, public core::IMachineLearningSettings {
 public:
  static constexpr std::string_view AssetPath = "Plix/Settings/MachineLearningSettings";
};

// The SDK's player-model module. It owns the five record containers and the four user models, loads
// the records when the hub initialises it (first of all modules) and installs the data module's reader
// over them; once its start-up step reports it follows the game events and ad callbacks that drive the
// records. Every frame it keeps the running level's and session's online status, and it reports the
// models as game events: the ad-churn segments at every session start (waiting for the backend login
// when there is none yet), the hardcore and high-value results and the ad-churn probabilities once,
// 48 hours after its installation. Main thread, except the login notice, which it hands to the main
// thread. Made as a shared object (the container's single instance).
class MachineLearningManager final
    : public core::ModuleBase<core::IMachineLearningManager, core::IMachineLearningSettings, MachineLearningSettings>,
      public core::ModuleContext<core::module_keys::MachineLearning>,
      public std::enable_shared_from_this<MachineLearningManager> {
 public:
  enum class SupportedContextKeys { Base };

  static constexpr std::string_view InstallationTimeKey = "plix_ml_module_installation_tstamp";
  static constexpr std::string_view HardcoreUserSentKey = "plix_ml_module_hardcore_user_sent";
  static constexpr std::string_view HighValueUserSentKey = "plix_ml_module_high_value_user_sent";
  // The results of the two logistic models wait this long after the installation.
  static constexpr std::int64_t ResultDelayMilliseconds = 172800000;

  MachineLearningManager();
  MachineLearningManager(const MachineLearningManager&) = delete;
  MachineLearningManager& operator=(const MachineLearningManager&) = delete;
  ~MachineLearningManager() override;

  // The settings must be `MachineLearningSettings` or none; another kind throws std::bad_cast.
  void Initialize(std::shared_ptr<core::IMachineLearningSettings> settings) override;
  void Update(float deltaTime) override;

  std::shared_ptr<ml::LevelContainer> LevelCollectionContainer() override { return levels_; }
  void LevelCollectionContainer(std::shared_ptr<ml::LevelContainer> container) override;
  std::shared_ptr<ml::SessionContainer> SessionCollectionContainer() override { return sessions_; }
  void SessionCollectionContainer(std::shared_ptr<ml::SessionContainer> container) override;
  std::shared_ptr<ml::BannerAdContainer> BannerAdCollectionContainer() override { return banners_; }
  void BannerAdCollectionContainer(std::shared_ptr<ml::BannerAdContainer> container) override;
  std::shared_ptr<ml::InterstitialAdContainer> InterstitialAdCollectionContainer() override { return interstitials_; }
  void InterstitialAdCollectionContainer(std::shared_ptr<ml::InterstitialAdContainer> container) override;
  std::shared_ptr<ml::RewardedAdContainer> RewardedAdCollectionContainer() override { return rewarded_; }
  void RewardedAdCollectionContainer(std::shared_ptr<ml::RewardedAdContainer> container) override;
  std::shared_ptr<ml::HardcoreUserModel> HardcoreUserModel() override { return HardcoreUser; }
  void HardcoreUserModel(std::shared_ptr<ml::HardcoreUserModel> model) override { HardcoreUser = std::move(model); }
  std::shared_ptr<ml::HighValueUserModel> HighValueUserModel() override { return HighValueUser; }
  void HighValueUserModel(std::shared_ptr<ml::HighValueUserModel> model) override { HighValueUser = std::move(model); }
  std::shared_ptr<ml::AdToleratorModel> AdToleratorModel() override { return AdTolerator; }
  void AdToleratorModel(std::shared_ptr<ml::AdToleratorModel> model) override { AdTolerator = std::move(model); }
  std::shared_ptr<ml::SerialChurnerModel> SerialChurnerModel() override { return SerialChurner; }
  void SerialChurnerModel(std::shared_ptr<ml::SerialChurnerModel> model) override { SerialChurner = std::move(model); }
  float GetCoef(const backend::kelto::ModelConfig& conf, HardcodedFeatureKeys key) override;

  // The six ad-churn probabilities as invariant texts.
  std::vector<std::string> AdChurnParameters() const;
  // Sends the ad-churn segments (serial churner, ad tolerator, then the interstitial churn and no-return
  // probabilities) as `OnAdChurnerSegmentAssignmentReady`.
  void DispatchChurnModels();

  // The installation time read or written when the start-up step reported; 0 before.
  std::int64_t InstallationTime() const { return installationTS; }

 private:
  void OnModulesLoaded();
  void ReadInstallationTime();
  void SubscribeGameEvents();
  void SubscribeAdCallbacks();
  // At a session start: the ad-churn segments now when logged in, else once after the next login.
  void DispatchChurnModelsWhenLoggedIn();
  void OnSessionStart(const core::EventData& data);
  // Rebuilds what drives and reads the containers after one of them was replaced.
  void ConnectContainers();
  // Sends a result once per installation: `sent` and its stored flag become 1 first.
  bool Due(int& sent, std::string_view key);

  std::shared_ptr<ml::LevelContainer> levels_;
  std::shared_ptr<ml::SessionContainer> sessions_;
  std::shared_ptr<ml::RewardedAdContainer> rewarded_;
  std::shared_ptr<ml::InterstitialAdContainer> interstitials_;
  std::shared_ptr<ml::BannerAdContainer> banners_;
  std::unique_ptr<RecordEventDriver> recordDriver_;
  std::unique_ptr<AdCallbackDriver> adDriver_;
  std::shared_ptr<ContainerRecords> reader_;
  std::shared_ptr<core::SDKInitializationStep> moduleStep_;

  std::shared_ptr<ml::HardcoreUserModel> HardcoreUser;
  std::shared_ptr<ml::HighValueUserModel> HighValueUser;
  std::shared_ptr<ml::AdToleratorModel> AdTolerator;
  std::shared_ptr<ml::SerialChurnerModel> SerialChurner;
  std::int64_t installationTS = 0;
  int hardcoreUserSent = 0;
  int highValueUserSent = 0;
};

// Hands the SDK's installers what the player-model module brings: its manager class and its settings
// asset (which, when it cannot be read, gives an error line and no settings).
void UseMachineLearningModule(core::PlixInstallers& installers);

// Whether the hub's player-model module finds the player an ad tolerator now; false without a module.
bool IsAdToleratorNow();

}  // namespace plix::ml

template <>
struct engine::EnumNames<plix::ml::MachineLearningManager::SupportedContextKeys> {
  static constexpr std::array<std::string_view, 1> names{"Base"};
};
