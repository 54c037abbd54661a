/*
 * Drives the machine learning module through start-up, login and play for the tests. The module's
 * step is held back, and the hub's root step depends on it, so nothing counts as started until
 * `ReportStep`. After that the helpers make records through the module's own containers, moving
 * the test clock to give them durations.
 */
#include "tests/sdk/ml/ml_module_fixture.h"

#include "sdk/data/record_services.h"
#include "services/kelto_service.h"

namespace ml_test {

// Builds {"mlConfig":{"default":{"Hardcore":{...}}}} with the features' enum names as members. A
// value therefore arrives only if the reader knows its name. When reading fails, the test is
// marked failed and an empty configuration is returned.
ModelConfig Model(const std::vector<std::pair<plix::ml::HardcodedFeatureKeys, double>>& values, double intercept) {
  // Through the local Kelto's reader of its configuration, which finds each value by its name.
  engine::json::Json model{{"intercept", intercept}};
  for (auto [key, value] : values) model[engine::EnumName(key)] = value;
  engine::json::Json context;
  context["Hardcore"] = model;
  engine::json::Json configuration;
  configuration["mlConfig"]["default"] = context;
  auto config = services::KeltoConfigFromJson(configuration);
  EXPECT_TRUE(config.ok()) << config.error();
  return config ? config->mlConfig.begin()->second.Hardcore : ModelConfig{};
}

// The settings receive the held step and the instances are bound here, ahead of `StartHub`, so
// that they are in place when the hub initialises.
ModuleTest::ModuleTest() {
  At(kInstalled);
  mlSettings->ModuleInitializationStep(mlStep);
  auto& container = tw.container();
  container.BindInstance<plix::core::IMachineLearningManager>(ml);
  container.BindInstance<plix::core::IMachineLearningSettings>(mlSettings);
  container.BindInstance<plix::core::IAdManager>(ads);
}

// The login event is static and would otherwise keep this test's handlers into the next one.
ModuleTest::~ModuleTest() { plix::platform::BackendClient::LoginSuccessfulEvent().Clear(); }

void ModuleTest::StartHub() {
  auto root = std::make_shared<plix::core::SDKInitializationStep>("RootStep");
  root->Dependencies({mlStep});
  auto config = std::make_shared<plix::core::PlixGlobalConfig>();
  config->advertisementEnabled = true;
  SdkTest::StartHub(root, config);
}

// Reporting alone is not enough; frames have to run until both the module and the hub have
// started.
void ModuleTest::ReportStep() {
  mlStep->Report();
  ASSERT_TRUE(tw.StepUntil([this] { return ml->IsInitCompleted() && hub->Started(); }, 10));
}

void ModuleTest::LogIn(std::vector<std::pair<std::string, MLConfig>> configs) {
  plix::platform::LoginResponse response;
  // Without configurations `mlConfig` stays unset, which differs from an answer holding an empty
  // map.
  if (!configs.empty()) {
    auto held = std::make_shared<plix::platform::MLConfigs>();
    for (auto& [context, config] : configs) (*held)[context] = config;
    response.mlConfig = held;
  }
  client->LoginResponse(response);
}

// The new manager gets a step of its own, run and reported by hand, because the hub knows only the
// first manager. `ml` stays alive beside it.
std::shared_ptr<MachineLearningManager> ModuleTest::Restarted() {
  auto restarted = std::make_shared<MachineLearningManager>();
  auto step = std::make_shared<HeldStep>("RestartedStep");
  auto settings = std::make_shared<MachineLearningSettings>();
  settings->ModuleInitializationStep(step);
  restarted->Initialize(settings);
  step->Run();
  step->Report();
  EXPECT_TRUE(tw.StepUntil([&] { return restarted->IsInitCompleted(); }, 10));
  return restarted;
}

void ModuleTest::StartSession(std::int64_t sessionID) {
  ml->SessionCollectionContainer()->StartSession(sessionID, plix::data::ServerNow());
}

// The clock moves between start and end, so the level lasts `milliseconds` and the clock stays
// advanced afterwards. An outcome other than Churned or Success is finished as a failure.
void ModuleTest::Level(int level, plix::ml::LevelState outcome, std::int64_t milliseconds) {
  auto levels = ml->LevelCollectionContainer();
  levels->StartLevel(level);
  After(milliseconds);
  if (outcome == plix::ml::LevelState::Churned) {
    levels->ChurnAtLevel(plix::data::ServerNow());
  } else {
    levels->FinishLevel(level, outcome == plix::ml::LevelState::Success);
  }
}

void ModuleTest::Interstitial(bool left, double revenue) {
  auto interstitials = ml->InterstitialAdCollectionContainer();
  interstitials->AdRequested("interstitial-unit");
  interstitials->AdLoaded();
  interstitials->AdTriggered("LevelEnd");
  interstitials->AdImpression("Network", "placement", revenue, 0);
  // Leaving out the dismissal is what makes an interstitial look abandoned.
  if (!left) interstitials->AdDismissed();
}

// An event without data gives an empty list, so the result keeps one element per event, and a null
// text is shown by a placeholder.
std::vector<std::vector<std::string>> ModuleTest::TextsOf(GameEventType kind) const {
  std::vector<std::vector<std::string>> found;
  for (const auto& event : EventsOf({kind})) {
    std::vector<std::string> texts;
    if (event.data) {
      for (const auto& text : *event.data) texts.push_back(text.value_or("<none>"));
    }
    found.push_back(std::move(texts));
  }
  return found;
}

}  // namespace ml_test
