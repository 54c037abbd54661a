#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "backend/sl/wavro_platform_client.h"
#include "engine/ui/elements.h"
#include "platform/app_analytics/local_app_analytics_sdk.h"
#include "platform/app_analytics/local_remote_config.h"
#include "sdk/platform/dere_razuredu.h"
#include "starlume_sdk/analytics/firebase_analytic.h"
#include "starlume_sdk/analytics/starlume_analytics_controller.h"
#include "starlume_sdk/analytics/wavro_analytic.h"
#include "starlume_sdk/api/move_for_banner_behaviour.h"
#include "starlume_sdk/api/starlume_event.h"
#include "starlume_sdk/api/starlume_widget.h"
#include "starlume_sdk/api/starlume_widget_base.h"
#include "starlume_sdk/core/sl_platform_controller.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/core/starlume_remote_controller.h"
#include "tests/starlume/core/starlume_fixture.h"
#include "tests/support/comma_locale.h"

namespace starlume_test {
namespace {

using namespace starlume::api;
using standin::app_analytics::Parameter;
using starlume::analytics::FirebaseAnalytic;
using starlume::analytics::StarlumeAnalyticsController;
using starlume::analytics::WavroAnalytic;
using starlume::core::StarlumeController;
using starlume::core::StarlumeRemoteController;

// The game interface before the platform login: the analytics hold what they get, so the app analytics
// sink's queue shows what each call sent.
class ApiTest : public StarlumeTest {
 protected:
  ApiTest() {
    StarlumeAnalyticsController::Reset();
    StarlumeWidget::Reset();
    StarlumeEvent::LevelCompleted().Clear();
    standin::app_analytics::AppAnalyticsSdk::Set(appAnalytics);
    standin::app_analytics::RemoteConfig::Set(remoteConfig);
    plix::platform::DereRazuredu::UserConsentData()->AnalyticsConsent = true;
  }
  ~ApiTest() override {
    StarlumeAnalyticsController::Reset();
    StarlumeWidget::Reset();
    // Test handlers capture local variables by reference. One left subscribed would write to
    // variables that are gone when a later test completes a level.
    StarlumeEvent::LevelCompleted().Clear();
    // One test opens the transport by setting this flag; the others count on finding it closed.
    backend::sl::WavroPlatformClient::Initialized(false);
    plix::platform::DereRazuredu::UserConsentData()->AnalyticsConsent = false;
    standin::app_analytics::AppAnalyticsSdk::Set(nullptr);
    standin::app_analytics::RemoteConfig::Set(nullptr);
  }

  // What the app analytics sink sends once it starts.
  std::vector<standin::app_analytics::LocalAppAnalyticsSdk::LoggedEvent> Sent() {
    // The queue is static, so starting a temporary sink is enough to send what was held. This
    // needs the consent set in the constructor, and QueuedCount must be read before this call to
    // see the held events.
    FirebaseAnalytic().Init();
    auto events = appAnalytics->Events();
    return events;
  }

  starlume::api::MoveForBannerBehaviour* AddMovablePart(const std::string& name) {
    auto* object = tw.world().CreateGameObject(name);
    auto* part = object->AddComponent<MoveForBannerBehaviour>();
    // The part has to be given its transform by hand. The x of 30 lets tests see that a banner
    // call changes y and leaves x alone.
    part->_containerRectTransform = object->AddComponent<engine::ui::RectTransform>();
    part->_containerRectTransform->anchoredPosition = {30, 0};
    return part;
  }

  std::shared_ptr<standin::app_analytics::LocalAppAnalyticsSdk> appAnalytics =
      std::make_shared<standin::app_analytics::LocalAppAnalyticsSdk>();
  std::shared_ptr<standin::app_analytics::LocalRemoteConfig> remoteConfig =
      std::make_shared<standin::app_analytics::LocalRemoteConfig>();
};

// Looks the key up without inserting it, and gives "<absent>" for a missing one so that it differs
// from a key held with empty text.
std::string Value(const starlume::analytics::Parameters& data, const std::string& key) {
  auto found = data.find(key);
  return found == data.end() ? "<absent>" : found->second;
}

struct CompletionCase {
  std::string name;
  std::string selectedNftId;
  // The levels the subscribers should be told about, in order. An empty list means LevelCompleted
  // must not be raised.
  std::vector<int> raised;
};

// GoogleTest finds this by argument lookup and prints the case name in a failure message instead
// of the raw bytes of the struct.
void PrintTo(const CompletionCase& c, std::ostream* out) { *out << c.name; }

class LevelCompletedTest : public ApiTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(LevelCompletedTest, ReportsTheLevelToBothSinksAndThenRaisesLevelCompletedOnlyWithAnNftSelected) {
  const auto& c = GetParam();
  // The selection must be in place before the level is reported, since it decides whether
  // LevelCompleted is raised.
  StarlumeController::WalletData().SelectedNftData.NftId = c.selectedNftId;
  std::vector<int> raised;
  std::size_t queuedWhenRaised = 0;
  StarlumeEvent::LevelCompleted().Subscribe([&](int level) {
    raised.push_back(level);
    // Counted inside the handler, at the moment of the call. One event in either queue gives 2; a
    // smaller number would mean the game was told before the analytics.
    queuedWhenRaised = FirebaseAnalytic::QueuedCount() + WavroAnalytic::QueuedEvents().size();
  });

  StarlumeEvent::OnLevelCompleted(5, 120, nullptr);

  EXPECT_EQ(raised, c.raised);
  if (!raised.empty()) {
    EXPECT_EQ(queuedWhenRaised, 2u) << "the analytics come first";
  }
  auto queued = WavroAnalytic::QueuedEvents();
  ASSERT_EQ(queued.size(), 1u);
  const auto& data = queued[0].data;
  EXPECT_EQ(Value(data, "level"), "5");
  EXPECT_EQ(Value(data, "score"), "120");
  EXPECT_EQ(Value(data, "selected_nft_id"), c.selectedNftId);
  // Read after the platform queue has been checked. This sink gets the level and the score without
  // predefined keys such as selected_nft_id.
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "Level_Completed");
  EXPECT_EQ(*sent[0].parameters, (std::vector<Parameter>{{"level", "5"}, {"score", "120"}}));
}

// With NFT "7" selected, completing level 5 raises {5}; without a selection the analytics are the
// same and nothing is raised. The case name becomes part of the test name, so it must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LevelCompletedTest,
                         ::testing::Values(CompletionCase{"NoNftSelected", "", {}},
                                           CompletionCase{"NftSelected", "7", {5}}),
                         [](const auto& info) { return info.param.name; });

// A repeated name keeps its first value with the warning; a missing list adds nothing.
TEST_F(ApiTest, RepeatedNamesAndMissingListsNeverFail) {
  // Has both kinds of clash: "level" collides with the SDK's own value 3, so 99 is refused, and
  // "uniqueLevelID" repeats within the list, so 4 stays and 8 is refused.
  StarlumeEvent::CustomEventParameters repeated{{"level", "99"}, {"uniqueLevelID", "4"}, {"uniqueLevelID", "8"}};
  StarlumeEvent::OnLevelStarted(3, 10, &repeated);
  StarlumeEvent::SendCustomEvent("Panel_Opened", nullptr);
  StarlumeEvent::OnLevelFailed(3, 1.0f, nullptr);

  auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(*sent[0].parameters, (std::vector<Parameter>{{"level", "3"}, {"score", "10"}, {"uniqueLevelID", "4"}}));
  EXPECT_TRUE(tw.log().Contains("key:level already exist with the value:99, not adding"));
  EXPECT_TRUE(tw.log().Contains("key:uniqueLevelID already exist with the value:8, not adding"));
  EXPECT_EQ(sent[1].name, "Panel_Opened");
  // A null list still gives a parameter list, an empty one, so reading through it is valid.
  EXPECT_EQ(*sent[1].parameters, std::vector<Parameter>{});
  // A progression of 1.0 is written as "1", without a decimal part.
  EXPECT_EQ(*sent[2].parameters, (std::vector<Parameter>{{"level", "3"}, {"progression", "1"}}));
}

TEST_F(ApiTest, ProgressionIsWrittenWithAPointOnACommaDecimalDevice) {
  // Must be in place before the event is sent, as the number is turned into text on the way into
  // the queue. With the device's decimal comma it would read "0,5".
  testing_support::CommaDecimalLocale comma;
  StarlumeEvent::OnLevelFailed(3, 0.5f, nullptr);
  EXPECT_EQ(Value(WavroAnalytic::QueuedEvents()[0].data, "progression"), "0.5");
}

TEST_F(ApiTest, AdsPauseAndContinueThePlayTime) {
  StarlumeEvent::OnLevelStarted(1, 0);
  tw.clock().Advance(3);
  StarlumeEvent::OnAdStarted();
  // The 30 seconds of the ad do not count: 3 seconds before it and 1 after it make 4000
  // milliseconds.
  tw.clock().Advance(30);
  StarlumeEvent::OnAdEnded();
  tw.clock().Advance(1);
  EXPECT_EQ(StarlumeAnalyticsController::PlayData().LevelPlaytime(), 4000);
}

struct BannerCase {
  std::string name;
  std::vector<float> calls;  // a height, or -1 for a reset
  // The y position expected after initialisation, when the last of the calls has run.
  float height;
};

void PrintTo(const BannerCase& c, std::ostream* out) { *out << c.name; }

class BannerBeforeInitTest : public ApiTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerBeforeInitTest, OnlyTheLastCallRunsAtInitialisation) {
  const auto& c = GetParam();
  auto* first = AddMovablePart("BannerPartA");
  auto* second = AddMovablePart("BannerPartB");
  // An inactive part must be moved as well, so a search that covers just the active objects would
  // fail here.
  second->gameObject().SetActive(false);
  for (float call : c.calls) {
    // Negative numbers serve as the marker for a reset, so a case cannot test a negative height.
    if (call < 0) {
      StarlumeWidget::ResetStarlumeUI();
    } else {
      StarlumeWidget::AdjustHeightForBanner(call);
    }
  }
  // Nothing moves while the SDK is not initialised; the calls are held with a log line.
  EXPECT_EQ(first->_containerRectTransform->anchoredPosition.y, 0) << "held";
  EXPECT_TRUE(tw.log().Contains("Starlume not initialized yet, holding"));

  // Runs the held call. A later call replaces an earlier one, so 120 followed by 200 ends at 200,
  // not 320, and a reset after 200 ends at 0.
  StarlumeController::Initialized().Invoke();

  for (auto* part : {first, second}) {
    EXPECT_EQ(part->_containerRectTransform->anchoredPosition, (engine::Vector2{30, c.height}))
        << part->gameObject().name();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BannerBeforeInitTest,
                         ::testing::Values(BannerCase{"Adjust", {200}, 200},
                                           BannerCase{"AdjustThenReset", {200, -1}, 0},
                                           BannerCase{"AdjustTwice", {120, 200}, 200}),
                         [](const auto& info) { return info.param.name; });

// Once the SDK controller has initialised, a banner call acts at once, also while a later login runs.
TEST_F(ApiTest, BannerCallsAfterTheFirstInitialisationActAtOnceWhileNotLoggedIn) {
  auto* part = AddMovablePart("BannerPart");
  // The part is made before this first use of the widget, because parts made later are not moved.
  // The call itself is held until the line below.
  StarlumeWidget::ResetStarlumeUI();
  StarlumeController::Initialized().Invoke();
  // Guards the point of the test: the banner calls below must work without a login.
  ASSERT_FALSE(starlume::core::SLPlatformController::LoggedIn());

  StarlumeWidget::AdjustHeightForBanner(200);
  EXPECT_EQ(part->_containerRectTransform->anchoredPosition.y, 200);
  // The height is a position, not a step: asking for 200 twice leaves the part at 200 instead of
  // 400.
  StarlumeWidget::AdjustHeightForBanner(200);
  EXPECT_EQ(part->_containerRectTransform->anchoredPosition.y, 200);
  StarlumeWidget::ResetStarlumeUI();
  EXPECT_EQ(part->_containerRectTransform->anchoredPosition.y, 0);
}

TEST_F(ApiTest, PartsMadeAfterTheFirstUseAreNotMoved) {
  StarlumeWidget::ResetStarlumeUI();
  StarlumeController::Initialized().Invoke();
  // Made after the first widget call, so it is not among the parts that get moved and its y stays
  // 0.
  auto* late = AddMovablePart("LatePart");
  StarlumeWidget::AdjustHeightForBanner(200);
  EXPECT_EQ(late->_containerRectTransform->anchoredPosition.y, 0);
}

TEST_F(ApiTest, TopSideCallsBeforeTheTransportIsOpenOnlyLogAndAreNotReplayed) {
  std::vector<bool> changes;
  // Subscribed before the first calls, so that a change raised while the transport is closed would
  // be seen.
  StarlumeWidget::ChangeTopSideWidgetStatus().Subscribe([&](bool on) { changes.push_back(on); });
  StarlumeWidget::EnableTopSideWidget();
  StarlumeWidget::DisableTopSideWidget();
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(tw.log().Count("[StarlumeSDK]|[StarlumeWidget] Wavro Platform not initialized yet."), 2);

  // Opens the transport. The two earlier calls are not made up for, so the list holds just the two
  // changes that follow.
  backend::sl::WavroPlatformClient::Initialized(true);
  StarlumeWidget::EnableTopSideWidget();
  StarlumeWidget::DisableTopSideWidget();
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(ApiTest, AWidgetMadeAfterTheSwitchTurnedTheSdkOffRemovesItself) {
  // The controller is a temporary, yet the widget created afterwards still finds the SDK switched
  // off: that state outlives the object.
  StarlumeRemoteController().Dispose();
  auto* widget = tw.world().CreateGameObject("TopSideWidget");
  widget->AddComponent<StarlumeTopSideWidget>();
  // The widget removes itself while the world steps, so it is looked up after a step.
  tw.Step();
  EXPECT_EQ(tw.world().Find("TopSideWidget"), nullptr);
}

struct SwitchCase {
  std::string name;
  bool active;
  bool widgetStays;
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }

class WidgetSwitchTest : public ApiTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(WidgetSwitchTest, AWidgetStaysUntilTheRemoteValuesAndThenFollowsTheSwitch) {
  const auto& c = GetParam();
  // The switch value is there before the widget exists, yet the widget must not act on it until
  // the remote controller reports itself initialised. The Off case therefore also passes the first
  // lookup.
  remoteConfig->SetDefaultsAsync({{"starlumeActive", c.active}}, nullptr);
  tw.Step();
  auto* widget = tw.world().CreateGameObject("CollapsedWidget");
  widget->AddComponent<StarlumeCollapsedWidget>();
  tw.Step();
  ASSERT_NE(tw.world().Find("CollapsedWidget"), nullptr);

  // From here the widget follows the switch: with it off the object is gone after the next step,
  // with it on it stays.
  StarlumeRemoteController::Initialized().Invoke();
  tw.Step();
  EXPECT_EQ(tw.world().Find("CollapsedWidget") != nullptr, c.widgetStays);
}

INSTANTIATE_TEST_SUITE_P(Cases, WidgetSwitchTest,
                         ::testing::Values(SwitchCase{"On", true, true}, SwitchCase{"Off", false, false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace starlume_test
