/*
 * Takes the local ad SDK through loading, showing, clicking and closing ads in a stepped world.
 * Each test compares up to three traces: the callbacks noted in heard, the UI the ad puts on
 * screen, and the calls and callbacks recorded in sent(). An interstitial or rewarded ad has to be
 * loaded before it can be shown, and showing it uses it up. Callbacks normally arrive while the
 * world steps, so a load, show or tap is followed by a step before heard is read. Engine-wide
 * settings a test changes, the time scale and the data path, are put back at its end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/device.h"
#include "engine/invariant.h"
#include "engine/json.h"
#include "engine/ui/builder.h"
#include "engine/ui/query.h"
#include "engine/world.h"
#include "platform/ads/local_ad_mediation_sdk.h"
#include "tests/support/test_world.h"

namespace {

using standin::AnswerMode;
using standin::ads::AdInfo;
using standin::ads::AdKind;
using standin::ads::BannerPosition;
using standin::ads::ErrorInfo;
using standin::ads::LocalAdMediationSdk;
using standin::ads::Reward;
using testing::ElementsAre;
using testing::IsEmpty;

// These overloads let one generic listener describe any record. They must stay above the fixture:
// the call inside the listener is resolved by names visible there or in the record's own
// namespace, and this unnamed namespace is not the latter.
std::string Detail(const AdInfo& info) { return info.NetworkName; }
std::string Detail(const ErrorInfo& error) { return error.Message; }
std::string Detail(const Reward& reward) { return reward.Label; }

// The stand-in in a stepped world, with every ad callback noted as "Event adUnit detail".
class AdMediationSdkTest : public ::testing::Test {
 protected:
  AdMediationSdkTest() {
    auto& c = sdk->Callbacks();
    // A listener noting the event's name, its ad unit and what its first record says.
    auto note = [this](const char* name) {
      // The trailing pack accepts whatever else an event passes, so one listener fits them all.
      // Only the first record is noted: the error for a failed display, the reward for a received
      // reward. Keeping name as a pointer works because the names passed in are string literals.
      return [this, name](const std::string& unit, const auto& record, const auto&...) {
        heard.push_back(std::string(name) + " " + unit + " " + Detail(record));
      };
    };
    c.InterstitialLoaded.Subscribe(note("InterstitialLoaded"));
    c.InterstitialLoadFailed.Subscribe(note("InterstitialLoadFailed"));
    c.InterstitialDisplayed.Subscribe(note("InterstitialDisplayed"));
    c.InterstitialDisplayFailed.Subscribe(note("InterstitialDisplayFailed"));
    c.InterstitialClicked.Subscribe(note("InterstitialClicked"));
    c.InterstitialHidden.Subscribe(note("InterstitialHidden"));
    // Notes the amount instead of the network, so that a test can check the revenue value itself.
    c.InterstitialRevenuePaid.Subscribe([this](const std::string& unit, const AdInfo& info) {
      heard.push_back("InterstitialRevenuePaid " + unit + " " + engine::invariant::ToString(info.Revenue));
    });
    c.RewardedLoaded.Subscribe(note("RewardedLoaded"));
    c.RewardedLoadFailed.Subscribe(note("RewardedLoadFailed"));
    c.RewardedDisplayed.Subscribe(note("RewardedDisplayed"));
    c.RewardedDisplayFailed.Subscribe(note("RewardedDisplayFailed"));
    c.RewardedRewardReceived.Subscribe(note("RewardedRewardReceived"));
    c.RewardedHidden.Subscribe(note("RewardedHidden"));
    c.RewardedRevenuePaid.Subscribe(note("RewardedRevenuePaid"));
    c.BannerLoaded.Subscribe(note("BannerLoaded"));
    c.BannerLoadFailed.Subscribe(note("BannerLoadFailed"));
    c.BannerClicked.Subscribe(note("BannerClicked"));
    c.BannerRevenuePaid.Subscribe(note("BannerRevenuePaid"));
  }

  // Loads the ad and steps until its answer arrived.
  void Loaded(AdKind kind, const std::string& unit) {
    // The wait ends as soon as heard holds anything, so heard must be empty on entry; an older
    // entry would end it before the ad is loaded. A failed load ends it too. The ASSERT leaves
    // only this helper, not the calling test.
    kind == AdKind::Interstitial ? sdk->LoadInterstitial(unit) : sdk->LoadRewardedAd(unit);
    ASSERT_TRUE(tw.StepUntil([&] { return !heard.empty(); }, 200));
    heard.clear();
  }
  bool Tappable(const char* name) { return engine::ui::FindTappable(tw.world(), name) != nullptr; }
  // Requests and the callbacks answering them share one log, so this list also shows their order
  // relative to each other.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (auto& entry : sdk->sent().Entries()) calls.push_back(entry["call"].get<std::string>());
    return calls;
  }

  // Declared before the SDK, so the world is built first and destroyed only after the fixture has
  // let go of the SDK.
  testing_support::TestWorld tw;
  std::shared_ptr<LocalAdMediationSdk> sdk = std::make_shared<LocalAdMediationSdk>();
  std::vector<std::string> heard;
};

TEST_F(AdMediationSdkTest, ALoadAnswersAfterItsDelayOfUnscaledTime) {
  engine::Time::timeScale(0);  // a paused game does not hold the ads back
  sdk->LoadInterstitial("inter");
  tw.StepSeconds(0.9);
  EXPECT_FALSE(sdk->IsInterstitialReady("inter"));
  EXPECT_THAT(heard, IsEmpty());
  // 0.9 s is too early and 1.1 s is enough for the default delay of about one second. The extra
  // step gives the answer one more frame to be delivered.
  tw.StepSeconds(0.2);
  tw.Step();
  EXPECT_TRUE(sdk->IsInterstitialReady("inter"));
  // Readiness is kept per kind of ad: the same unit id loaded as an interstitial does not count as
  // a rewarded ad.
  EXPECT_FALSE(sdk->IsRewardedAdReady("inter"));
  EXPECT_THAT(heard, ElementsAre("InterstitialLoaded inter LocalAdNetwork"));
  EXPECT_THAT(Calls(), ElementsAre("loadInterstitial", "interstitialLoaded"));
  // The time scale is global, so leaving it at 0 would stop game time for later tests as well.
  engine::Time::timeScale(1);
}

TEST_F(AdMediationSdkTest, NoFillFailsWithItsMessageAndAnotherDelay) {
  sdk->Behaviour(AdKind::Rewarded).fill = false;
  sdk->Behaviour(AdKind::Rewarded).noFillMessage = "No ad to show";
  // The longer delay applies to failures too: nothing is heard at 2.9 s, long after the default
  // would have answered, and the failure is there at 3.1 s.
  sdk->Behaviour(AdKind::Rewarded).loadDelaySeconds = 3;
  sdk->LoadRewardedAd("rew");
  tw.StepSeconds(2.9);
  EXPECT_THAT(heard, IsEmpty());
  tw.StepSeconds(0.2);
  tw.Step();
  EXPECT_FALSE(sdk->IsRewardedAdReady("rew"));
  EXPECT_THAT(heard, ElementsAre("RewardedLoadFailed rew No ad to show"));
  EXPECT_EQ(sdk->sent().Calls("rewardedAdLoadFailed").at(0)["message"], "No ad to show");
}

TEST_F(AdMediationSdkTest, AShownInterstitialCoversTheScreenAndClosesItselfAfterItsLength) {
  auto* canvas = engine::ui::MakeCanvas(tw.world(), "GameCanvas", 0);
  engine::ui::MakeButton(*canvas, "PlayButton", "Play");
  Loaded(AdKind::Interstitial, "inter");

  sdk->ShowInterstitial("inter");
  tw.Step();
  EXPECT_THAT(heard, ElementsAre("InterstitialDisplayed inter LocalAdNetwork", "InterstitialRevenuePaid inter 0.012"));
  EXPECT_EQ(sdk->ShownAd(), "inter");
  EXPECT_FALSE(sdk->IsInterstitialReady("inter"));
  auto view = engine::ui::Snapshot(tw.world());
  EXPECT_THAT(view.texts, testing::IsSupersetOf({"Interstitial ad", "Network: LocalAdNetwork", "Closes in 5 s"}));
  EXPECT_TRUE(Tappable("AdCloseButton"));
  EXPECT_TRUE(Tappable("AdClickButton"));
  EXPECT_FALSE(Tappable("PlayButton")) << "taps reach only the ad";

  // About 2.5 s of the 5 s are left after this, which the countdown rounds up to 3. The tap
  // reports a click but neither closes the ad nor changes its length: a further 2.6 s makes 5.1 s
  // and ends it.
  tw.StepSeconds(2.5);
  EXPECT_TRUE(engine::ui::TapByNameOrText(tw.world(), "AdClickButton"));
  tw.Step();
  EXPECT_EQ(heard.back(), "InterstitialClicked inter LocalAdNetwork");
  EXPECT_THAT(engine::ui::Snapshot(tw.world()).texts, testing::Contains("Closes in 3 s"));

  tw.StepSeconds(2.6);
  tw.Step();
  EXPECT_EQ(heard.back(), "InterstitialHidden inter LocalAdNetwork");
  EXPECT_EQ(sdk->ShownAd(), std::nullopt);
  EXPECT_FALSE(Tappable("AdCloseButton"));
  EXPECT_TRUE(Tappable("PlayButton"));
  EXPECT_EQ(sdk->sent().Calls("interstitialHidden").at(0)["watchedToEnd"], true);
}

TEST_F(AdMediationSdkTest, ARewardedAdPaysOnlyWhenWatchedToTheEnd) {
  Loaded(AdKind::Rewarded, "rew");
  sdk->ShowRewardedAd("rew");
  tw.StepSeconds(5.1);
  tw.Step();
  // The reward comes before the hidden event, so a listener that acts on closing already knows
  // whether the player earned it.
  EXPECT_THAT(heard, ElementsAre("RewardedDisplayed rew LocalAdNetwork", "RewardedRevenuePaid rew LocalAdNetwork",
                                 "RewardedRewardReceived rew coins", "RewardedHidden rew LocalAdNetwork"));

  // Needed before loading again, since Loaded() would otherwise take the old entries for the new
  // answer.
  heard.clear();
  Loaded(AdKind::Rewarded, "rew");
  sdk->ShowRewardedAd("rew");
  // One second into a five-second ad leaves 4 s until the reward. Closing now still reports the ad
  // as hidden, but pays no reward.
  tw.StepSeconds(1);
  EXPECT_THAT(engine::ui::Snapshot(tw.world()).texts, testing::Contains("Reward in 4 s"));
  EXPECT_TRUE(engine::ui::TapByNameOrText(tw.world(), "AdCloseButton"));
  tw.Step();
  EXPECT_EQ(heard.back(), "RewardedHidden rew LocalAdNetwork");
  EXPECT_THAT(heard, testing::Not(testing::Contains("RewardedRewardReceived rew coins")));
}

TEST_F(AdMediationSdkTest, ADisplayFailureShowsNothingAndUsesUpTheAd) {
  sdk->Behaviour(AdKind::Interstitial).displayFails = true;
  sdk->Behaviour(AdKind::Interstitial).displayFailureMessage = "Renderer crashed";
  Loaded(AdKind::Interstitial, "inter");
  sdk->ShowInterstitial("inter");
  tw.Step();
  EXPECT_THAT(heard, ElementsAre("InterstitialDisplayFailed inter Renderer crashed"));
  EXPECT_EQ(sdk->ShownAd(), std::nullopt);
  EXPECT_FALSE(sdk->IsInterstitialReady("inter"));

  // This unit was never loaded and its kind is not set to fail, so the failure comes from the
  // readiness check. It is reported through the same display-failed callback, with its own
  // message.
  sdk->ShowRewardedAd("rew");
  tw.Step();
  EXPECT_EQ(heard.back(), "RewardedDisplayFailed rew The ad is not ready");
}

TEST_F(AdMediationSdkTest, HeldCallbacksArriveOnlyWhenReleased) {
  sdk->callbacks().Mode(AnswerMode::Held);
  sdk->LoadInterstitial("inter");
  // Two seconds is well past the load delay, yet the ad is not ready either: readiness changes
  // together with the delivered answer, not when the delay runs out. ReleaseHeld() delivers inside
  // the call and returns how many answers it let go, so no step follows.
  tw.StepSeconds(2);
  EXPECT_THAT(heard, IsEmpty());
  EXPECT_FALSE(sdk->IsInterstitialReady("inter"));
  EXPECT_EQ(sdk->callbacks().ReleaseHeld(), 1u);
  EXPECT_THAT(heard, ElementsAre("InterstitialLoaded inter LocalAdNetwork"));
  EXPECT_TRUE(sdk->IsInterstitialReady("inter"));
}

TEST_F(AdMediationSdkTest, ABannerIsAStripWhileLoadedAndShownAndPaysOncePerLoad) {
  sdk->CreateBanner("ban", BannerPosition::TopCenter);
  // Asking for the banner before it has loaded is allowed: the request is remembered and the strip
  // appears once the load that CreateBanner started has answered.
  sdk->ShowBanner("ban");
  EXPECT_FALSE(Tappable("AdBannerButton"));
  tw.StepSeconds(1.1);
  tw.Step();
  EXPECT_THAT(heard, ElementsAre("BannerLoaded ban LocalAdNetwork", "BannerRevenuePaid ban LocalAdNetwork"));
  EXPECT_TRUE(sdk->BannerShown("ban"));
  auto* button = engine::ui::FindTappable(tw.world(), "AdBannerButton");
  ASSERT_NE(button, nullptr);
  // An anchor of 1 is the top edge of the screen, matching TopCenter.
  EXPECT_EQ(button->GetComponent<engine::ui::RectTransform>()->anchorMin.y, 1.0f);

  // Hiding and showing take effect without a step. Showing again reuses the loaded banner, so the
  // click is the only new entry, with no second load or payment.
  sdk->HideBanner("ban");
  EXPECT_FALSE(Tappable("AdBannerButton"));
  sdk->ShowBanner("ban");
  EXPECT_TRUE(engine::ui::TapByNameOrText(tw.world(), "AdBannerButton"));
  tw.Step();
  EXPECT_THAT(heard, ElementsAre("BannerLoaded ban LocalAdNetwork", "BannerRevenuePaid ban LocalAdNetwork",
                                 "BannerClicked ban LocalAdNetwork"));
}

TEST_F(AdMediationSdkTest, TargetingKeywordsReplaceTheWholeListAndAreRecorded) {
  sdk->SetTargetingKeywords({"Wallet_Connected"});
  sdk->SetTargetingKeywords({"Nft_Selected"});
  EXPECT_THAT(sdk->TargetingKeywords(), ElementsAre("Nft_Selected"));
  auto calls = sdk->sent().Calls("setTargetingKeywords");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1]["keywords"], engine::json::Json::array({"Nft_Selected"}));
}

// From 320 to 480 the height grows in proportion: 480 is 1.5 times 320, and 1.5 * 50 = 75. At 1080
// the same ratio would give 168.75, but the height stops at 90. A width of -1 gets the same 50 as
// 320.
TEST_F(AdMediationSdkTest, AdaptiveBannerHeightFollowsTheWidth) {
  EXPECT_EQ(sdk->GetAdaptiveBannerHeight(-1), 50.0f);
  EXPECT_EQ(sdk->GetAdaptiveBannerHeight(320), 50.0f);
  EXPECT_EQ(sdk->GetAdaptiveBannerHeight(480), 75.0f);
  EXPECT_EQ(sdk->GetAdaptiveBannerHeight(1080), 90.0f);
}

TEST_F(AdMediationSdkTest, EveryCallAndCallbackGoesToTheDataFolder) {
  testing_support::TempDir dir;
  engine::Device::Update([&dir](engine::DeviceFacts& f) { f.persistentDataPath = dir.path(); });
  Loaded(AdKind::Interstitial, "inter");
  sdk->ShowInterstitial("inter");
  tw.StepSeconds(5.1);
  tw.Step();
  // The SDK is still alive while its file is read, so each record must have reached the disk when
  // it was made, one JSON object to a line.
  std::ifstream in(dir.File("ad_mediation_sdk.jsonl"));
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);) calls.push_back(engine::json::Parse(line)->at("call"));
  EXPECT_THAT(calls, ElementsAre("loadInterstitial", "interstitialLoaded", "showInterstitial", "interstitialDisplayed",
                                 "interstitialRevenuePaid", "interstitialHidden"));
  // The device facts are global and would outlive the temporary folder, leaving later tests with a
  // path that no longer exists.
  engine::Device::Update([](engine::DeviceFacts& f) { f.persistentDataPath.clear(); });
}

}  // namespace
