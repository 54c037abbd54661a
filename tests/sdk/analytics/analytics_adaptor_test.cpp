/*
 * Checks how analytics adaptors treat events around activation, and how the settings that list
 * them are loaded and bound. An event tracked on the backend adaptor before Activate waits in its
 * queue until ClearQueue sends it through the bridge; later events go straight out, and the tests
 * read the bridge's tracked events to tell the two apart. The settings tests write JSON assets
 * into a temporary resource root or load the shipped asset. The last test follows the settings
 * from the installer into the container.
 */
#include "sdk/analytics/analytics_adaptor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/resources.h"
#include "sdk/analytics/analytics_manager.h"
#include "sdk/analytics/analytics_module.h"
#include "sdk/analytics/analytics_settings.h"
#include "sdk/analytics/dere_razuredu_analytics_adaptor.h"
#include "sdk/core/context_selector.h"
#include "sdk/core/initialization_steps.h"
#include "tests/sdk/core/plix_fixture.h"

namespace analytics_test {
namespace {

using plix::analytics::AnalyticsAdaptor;
using plix::analytics::AnalyticsManager;
using plix::analytics::AnalyticsSettings;
using plix::analytics::DereRazureduAnalyticsAdaptor;
using plix::core::TextArray;
using plix::platform::AnalyticsParameters;

class AdaptorTest : public plix_test::PlixTest {
 protected:
  AdaptorTest() { bridge->Initialize({}, nullptr, nullptr); }

  std::vector<std::string> SentNames() const {
    std::vector<std::string> names;
    for (const auto& event : bridge->TrackedEvents()) names.push_back(event.name);
    return names;
  }
};

TEST_F(AdaptorTest, ABaseAdaptorIsReadyOnceActivatedAndIgnoresEveryEvent) {
  AnalyticsAdaptor base;
  EXPECT_FALSE(base.IsAdaptorReady());
  base.Activate();
  // Consent is refused after activation, so the readiness check below would fail if readiness
  // depended on consent.
  base.SetConsent(false);
  EXPECT_TRUE(base.IsAdaptorReady()) << "consent leaves readiness alone";
  EXPECT_FALSE(base.IsConsentGranted());

  // Calls with different argument shapes; the empty bridge and empty log below show that the base
  // class neither sends nor reports them.
  base.TrackLevelStart(TextArray{"1", "0"});
  base.TrackSessionStart("2.0.0", "1", "2", "True", "1");
  base.TrackRewardedAdImpression("c", "n", "p", 0.5, "u");
  base.TrackConsentStatusChange(plix::core::ConsentChangeReason::Forced, plix::core::ConsentApplicability::True, true,
                                true);
  base.TrackRemoteConfigValues(TextArray{"{}"});
  base.ClearQueue();
  EXPECT_TRUE(bridge->TrackedEvents().empty());
  EXPECT_TRUE(tw.log().lines().empty());
}

TEST_F(AdaptorTest, EventsBeforeActivationWaitAndGoInOrderAtTheReplayLaterOnesAtOnce) {
  DereRazureduAnalyticsAdaptor adaptor;
  adaptor.TrackLevelStart(TextArray{"1", "0"});
  adaptor.TrackLevelComplete(TextArray{"1", "30"});
  adaptor.TrackCustomEvent(TextArray{"Boss_Seen"});
  EXPECT_TRUE(bridge->TrackedEvents().empty());
  ASSERT_EQ(adaptor.QueuedEvents().size(), 3u);
  EXPECT_FALSE(adaptor.QueuedEvents().back().parameters) << "an id alone waits without a map";
  EXPECT_TRUE(tw.log().lines().empty()) << "queueing logs nothing";

  adaptor.Activate();
  adaptor.ClearQueue();
  EXPECT_EQ(SentNames(), (std::vector<std::string>{"Level_Start", "Level_Completed", "Boss_Seen"}));
  EXPECT_TRUE(adaptor.QueuedEvents().empty());

  // Counted before the next ClearQueue, so the fourth name can only come from an immediate send.
  adaptor.TrackLevelStart(TextArray{"2", "30"});
  EXPECT_EQ(SentNames().size(), 4u);
  adaptor.ClearQueue();
  EXPECT_EQ(SentNames().size(), 4u) << "nothing is replayed twice";
}

// A bridge whose sending fails once, at the call the test names.
class FailingBridge : public plix::platform::LocalDereRazuredu {
 public:
  // Counts the call first, so numbering starts at 1 and the default failAt of 0 does not match.
  // The throw comes before the base class is called, which keeps the failed event out of
  // TrackedEvents. The count has then moved past failAt, so a retry goes through.
  void TrackAnalyticsEvent(const std::string& eventName, std::optional<AnalyticsParameters> parameters) override {
    if (++calls == failAt) throw std::runtime_error("the store is full");
    LocalDereRazuredu::TrackAnalyticsEvent(eventName, std::move(parameters));
  }
  int calls = 0;
  int failAt = 0;
};

TEST_F(AdaptorTest, AReplayStoppedByAnErrorKeepsOnlyWhatItHasNotSent) {
  auto failing = std::make_shared<FailingBridge>();
  // Calls run First as 1, Second as 2, which throws, then on the retry Second as 3 and Third as 4.
  failing->failAt = 2;
  plix::platform::DereRazuredu::SetInstance(failing);
  DereRazureduAnalyticsAdaptor adaptor;
  for (const char* id : {"First", "Second", "Third"}) adaptor.TrackCustomEvent(TextArray{id});
  adaptor.Activate();

  EXPECT_THROW(adaptor.ClearQueue(), std::runtime_error);
  // First has left the queue, and Second, whose send threw, is still at its head. Dropping an
  // event before its send would lose Second; keeping First would send it twice.
  ASSERT_EQ(adaptor.QueuedEvents().size(), 2u);
  EXPECT_EQ(adaptor.QueuedEvents().front().eventId, "Second");

  adaptor.ClearQueue();
  // Read from the failing bridge, since SentNames looks at the fixture's own bridge.
  std::vector<std::string> sent;
  for (const auto& event : failing->TrackedEvents()) sent.push_back(event.name);
  EXPECT_EQ(sent, (std::vector<std::string>{"First", "Second", "Third"})) << "each sent once, in order";
}

// --- settings, their asset and the installer -----------------------------------------------------

class SettingsAssetTest : public AdaptorTest {
 protected:
  // The old root is saved in the initialiser list, before the body replaces it. Clearing the cache
  // makes later loads read this test's files instead of assets loaded earlier.
  SettingsAssetTest() : previousRoot_(engine::Resources::Root()) {
    engine::Resources::SetRoot(dir_.path());
    engine::Resources::ClearCache();
  }
  // Runs before dir_ is destroyed, so the root no longer points at the temporary directory when
  // that goes.
  ~SettingsAssetTest() override {
    engine::Resources::SetRoot(previousRoot_);
    engine::Resources::ClearCache();
  }

  // A path such as Analytics/Backend becomes Analytics/Backend.json under the temporary root, with
  // its folders created. The stream is a temporary, closed at the end of the statement, so the
  // text is written out before the next load.
  void Write(const std::string& path, const std::string& json) {
    auto file = std::filesystem::path(dir_.path()) / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json;
  }

  testing_support::TempDir dir_;
  std::filesystem::path previousRoot_;
};

TEST_F(SettingsAssetTest, AnAdaptorAssetListedTwiceIsOneAdaptorNamedAfterItsAsset) {
  Write("Analytics/Backend", R"({"type": "DereRazureduAnalyticsAdaptor", "initStep": "BackendStep"})");
  Write("Analytics/Plain", R"({"type": "AnalyticsAdaptor"})");
  Write("Settings", R"({"moduleInitializationStep": "ModuleStep",
                       "analyticsAdaptors": ["Analytics/Backend", "Analytics/Plain", "Analytics/Backend"]})");
  auto settings = engine::Resources::Load<AnalyticsSettings>("Settings");
  ASSERT_TRUE(settings.ok()) << settings.error();
  auto adaptors = AnalyticsSettings(**settings).GetAnalyticsAdapters();
  ASSERT_EQ(adaptors.size(), 3u);
  // Pointer comparison: the repeated entry keeps its place in the list but refers to the same
  // object, so three entries stand for two adaptors.
  EXPECT_EQ(adaptors[0], adaptors[2]);
  EXPECT_EQ(adaptors[0]->Name(), "Backend");
  EXPECT_EQ(adaptors[0]->initStep, "BackendStep");
  EXPECT_TRUE(std::dynamic_pointer_cast<DereRazureduAnalyticsAdaptor>(adaptors[0]));
  EXPECT_EQ(adaptors[1]->Name(), "Plain");
  EXPECT_TRUE((*settings)->HasAnalyticsAdapter<DereRazureduAnalyticsAdaptor>());
  EXPECT_EQ((*settings)->_moduleInitializationStep, "ModuleStep");
}

TEST_F(SettingsAssetTest, ABrokenAdaptorListIsAClearError) {
  struct Case {
    const char* adaptor;
    const char* error;
  };
  for (auto c : {Case{R"({"type": "NoSuchAdaptor"})", "unknown kind 'NoSuchAdaptor'"},
                 Case{R"({"type": 3})", "expected a string"}}) {
    SCOPED_TRACE(c.adaptor);
    // Both cases reuse the same two asset paths, so without this the second could be answered from
    // what the first left in the cache.
    engine::Resources::ClearCache();
    Write("Analytics/Odd", c.adaptor);
    Write("Settings", R"({"analyticsAdaptors": ["Analytics/Odd"]})");
    auto settings = engine::Resources::Load<AnalyticsSettings>("Settings");
    ASSERT_FALSE(settings.ok());
    EXPECT_NE(settings.error().find(c.error), std::string::npos) << settings.error();
  }
  // The listed asset has no file at all; the settings must fail to load instead of quietly
  // dropping the entry.
  Write("Settings", R"({"analyticsAdaptors": ["Analytics/Missing"]})");
  engine::Resources::ClearCache();
  EXPECT_FALSE(engine::Resources::Load<AnalyticsSettings>("Settings").ok());
}

TEST_F(AdaptorTest, NoAdaptorListedMeansNoneOfAnyKind) {
  AnalyticsSettings settings;
  EXPECT_FALSE(settings.HasAnalyticsAdapter<AnalyticsAdaptor>());
}

TEST_F(AdaptorTest, TheShippedSettingsListTheBackendAdaptorWithAStepOfItsOwn) {
  auto settings = engine::Resources::Load<AnalyticsSettings>(AnalyticsSettings::AssetPath);
  ASSERT_TRUE(settings.ok()) << settings.error();
  auto adaptors = AnalyticsSettings(**settings).GetAnalyticsAdapters();
  ASSERT_FALSE(adaptors.empty());
  EXPECT_TRUE(std::dynamic_pointer_cast<DereRazureduAnalyticsAdaptor>(adaptors.front()));
  auto adaptorStep = adaptors.front()->InitStep();
  auto moduleStep = (*settings)->ModuleInitializationStep();
  ASSERT_TRUE(adaptorStep && moduleStep);
  // Both steps are of the same kind, as the casts below show, so it is the objects that must
  // differ: module and adaptor each have their own.
  EXPECT_NE(adaptorStep, moduleStep);
  EXPECT_TRUE(std::dynamic_pointer_cast<plix::core::PlatformBridgeReadyStep>(adaptorStep));
  EXPECT_TRUE(std::dynamic_pointer_cast<plix::core::PlatformBridgeReadyStep>(moduleStep));
  engine::Resources::ClearCache();
}

TEST_F(AdaptorTest, TheInstallerBindsForTheBaseContextAndASecondRunReplacesTheBinding) {
  tw.world().BeginBatch();
  // The selector gets its options inside the batch, so they are in place when the batch ends. They
  // choose Base for the analytics module, which matches the installer's default key.
  auto* selector = tw.world().CreateGameObject("ContextSelector")->AddComponent<plix::core::ContextSelector>();
  selector->options.defaultContextOptions = {{"analytics-module", "Base"}};
  tw.world().EndBatch();

  plix::core::PlixInstallers installers;
  EXPECT_EQ(installers.analytics.GetContextKeys(), std::vector<std::string>{"Base"});
  plix::analytics::UseAnalyticsModule(installers);
  auto& container = tw.container();
  installers.InstallBindings(container);
  auto first = container.Resolve<plix::core::IAnalyticsSettings>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(container.Resolve<AnalyticsSettings>().get(), first.get());
  EXPECT_TRUE(std::dynamic_pointer_cast<AnalyticsManager>(container.Resolve<plix::core::IAnalyticsManager>()));

  auto second = std::make_shared<AnalyticsSettings>();
  installers.analytics.SetSettings<AnalyticsSettings, plix::core::IAnalyticsSettings>(second);
  installers.analytics.InstallBindings(container);
  EXPECT_EQ(container.Resolve<plix::core::IAnalyticsSettings>(), second);
  EXPECT_EQ(container.Resolve<AnalyticsSettings>(), second);

  // The selector still says Base, so an installer keyed to Other is skipped and the container
  // keeps the second settings object.
  installers.analytics.ContextKeys({"Other"});
  installers.analytics.SetSettings<AnalyticsSettings, plix::core::IAnalyticsSettings>(
      std::make_shared<AnalyticsSettings>());
  installers.analytics.InstallBindings(container);
  EXPECT_EQ(container.Resolve<AnalyticsSettings>(), second) << "an installer for another context binds nothing";
  engine::Resources::ClearCache();
}

}  // namespace
}  // namespace analytics_test
