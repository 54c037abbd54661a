/*
 * Checks the panel's init steps, ad networks, remote values and profile pages against fake
 * modules. Fakes that a page reads are set or bound first, then the hub and the panel are created
 * and the SDK is allowed to start, and the page's entries are compared with what the fakes hold.
 * The steps test builds its page by hand instead, to choose the steps itself. Some pages change
 * after they are built, so tests step the world before they look at a colour, a list or the memory
 * text.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/device.h"
#include "engine/profiler.h"
#include "engine/ui/query.h"
#include "sdk/abtesting/ab_variant.h"
#include "sdk/admin_panel/sdk_pages.h"
#include "tests/sdk/admin_panel/panel_fixture.h"

namespace panel_test {
namespace {

using standin::app_analytics::RemoteConfigValue;
using standin::app_analytics::ValueSource;

// Texts of the shown entries under a list, in order.
std::vector<std::string> ShownTexts(engine::ui::RectTransform* list) {
  // Looks at direct children only, in their order, and takes the first text found in each.
  // Inactive children are skipped, and a child without a text adds nothing.
  std::vector<std::string> texts;
  auto& t = list->transform();
  for (std::size_t i = 0; i < t.childCount(); ++i) {
    auto& child = t.GetChild(i)->gameObject();
    if (!child.activeSelf()) continue;
    if (auto* text = child.GetComponentInChildren<engine::ui::Text>(true)) texts.push_back(text->text);
  }
  return texts;
}

// Settings that declare no variants and answer with one map set by the test. The map is given both
// as the default values and as all values, so its keys are the ones the SDK knows.
class KnownSettings : public plix::core::IABTestingSettings {
 public:
  std::shared_ptr<plix::abtesting::ABTestingAdapter> ABtestingAdapter() override { return nullptr; }
  const std::vector<plix::abtesting::ABVariantBool>& BoolVariants() const override {
    return none<plix::abtesting::ABVariantBool>();
  }
  const std::vector<plix::abtesting::ABVariantFloat>& FloatVariants() const override {
    return none<plix::abtesting::ABVariantFloat>();
  }
  const std::vector<plix::abtesting::ABVariantInt>& IntVariants() const override {
    return none<plix::abtesting::ABVariantInt>();
  }
  const std::vector<plix::abtesting::ABVariantString>& StringVariants() const override {
    return none<plix::abtesting::ABVariantString>();
  }
  const std::vector<plix::abtesting::ABVariantLong>& LongVariants() const override {
    return none<plix::abtesting::ABVariantLong>();
  }
  const std::vector<plix::abtesting::ABVariantBool>& DefaultBoolVariants() const override {
    return none<plix::abtesting::ABVariantBool>();
  }
  const std::vector<plix::abtesting::ABVariantFloat>& DefaultFloatVariants() const override {
    return none<plix::abtesting::ABVariantFloat>();
  }
  const std::vector<plix::abtesting::ABVariantInt>& DefaultIntVariants() const override {
    return none<plix::abtesting::ABVariantInt>();
  }
  const std::vector<plix::abtesting::ABVariantString>& DefaultStringVariants() const override {
    return none<plix::abtesting::ABVariantString>();
  }
  const std::vector<plix::abtesting::ABVariantLong>& DefaultLongVariants() const override {
    return none<plix::abtesting::ABVariantLong>();
  }
  plix::core::RemoteValueMap GetAllDefaultValues() const override { return values; }
  plix::core::RemoteValueMap GetAllCustomValues() const override { return {}; }
  engine::Result<plix::core::RemoteValueMap> GetAllValues() const override { return values; }

  plix::core::RemoteValueMap values;

 private:
  // The overrides return references, so the empty vector has to outlive the call. The static gives
  // one vector for each variant type, shared by that type's normal and default lists.
  template <class T>
  static const std::vector<T>& none() {
    static const std::vector<T> empty;
    return empty;
  }
};

// Remote values with the sources the test gives them.
class ScriptedRemoteConfig : public standin::app_analytics::IRemoteConfig {
 public:
  // The three asynchronous calls drop their callbacks, so nothing waiting for one will continue.
  // Only Keys and GetValue answer.
  void SetDefaultsAsync(standin::app_analytics::ConfigDefaults, standin::app_analytics::TaskDone) override {}
  void FetchAsync(double, standin::app_analytics::TaskDone) override {}
  void ActivateAsync(standin::app_analytics::TaskDone) override {}
  // Throws for a key that isn't in the map, so callers have to ask for keys that Keys returned.
  RemoteConfigValue GetValue(const std::string& key) override { return values.at(key); }
  std::vector<std::string> Keys() override {
    std::vector<std::string> keys;
    for (auto& [key, value] : values) keys.push_back(key);
    return keys;
  }
  // Ordered by key, so Keys returns the names sorted and not in the order the test wrote them.
  std::map<std::string, RemoteConfigValue> values;
};

class SdkPagesTest : public PanelTest {
 protected:
  // With false the root step stays unreported, so the panel is seen before the SDK has started.
  // Anything the pages need must be bound before this call.
  void Start(bool sdkStarted = true) {
    StartHub();
    CreatePanel();
    if (sdkStarted) ReportRoot();
  }
  // Takes the component from the page object itself, not from its children. The panel must exist
  // and have the tab, as neither is checked.
  template <class Page>
  Page* PageOf(const std::string& tab) {
    return Tabs()->Page(tab)->GetComponent<Page>();
  }
};

TEST_F(SdkPagesTest, AStepTurnsGreenWhenItFinishes) {
  auto held = std::make_shared<plix_test::HeldStep>("HeldStep");
  auto done = std::make_shared<plix_test::HeldStep>("DoneStep");
  StartHub();
  // This step is finished before the page exists, so its entry has to be green from the start. The
  // other step isn't run until the entries have been checked.
  done->Run();
  done->Report();
  tw.Step(2);
  ASSERT_TRUE(done->IsInitialized());

  auto& world = tw.world();
  world.BeginBatch();
  auto* object = world.CreateGameObject("Steps");
  auto* page = object->AddComponent<InitStepsPageElement>();
  auto* list = world.CreateGameObject("List", object);
  page->_content = list->AddComponent<engine::ui::RectTransform>();
  // The PanelTest constructor registered this template, so the page can make entries even though
  // the whole panel is never created here.
  page->_initStepEntryElement = std::string(templates::InitStepEntry);
  // The order here is the order of the entries, on which the indices below rely.
  page->_initializationSteps = {done, held};
  world.EndBatch();
  page->Init();

  auto entries = list->GetComponentsInChildren<InitStepEntryElement>(true);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->_initStepNameText->text, "DoneStep");
  EXPECT_EQ(entries[0]->_initStepInitializedImage->color, kStepDoneColor);
  EXPECT_EQ(entries[1]->_initStepInitializedImage->color, kStepPendingColor);
  // Init isn't called again: the existing entry has to follow the step by itself. After the step
  // reports as initialised, one more frame is run before the colour is read.
  held->Run();
  held->Report();
  ASSERT_TRUE(tw.StepUntil([&] { return held->IsInitialized(); }, 5));
  tw.Step();
  EXPECT_EQ(entries[1]->_initStepInitializedImage->color, kStepDoneColor);
}

TEST_F(SdkPagesTest, TheStepsPageListsTheDesignersStepsFromThePanelsFirstFrame) {
  // The SDK is held back, yet the entries must already be there, one for each step set on the
  // page.
  Start(false);
  auto* page = PageOf<InitStepsPageElement>("InitSteps");
  ASSERT_NE(page, nullptr);
  auto entries = Tabs()->Page("InitSteps")->GetComponentsInChildren<InitStepEntryElement>(true);
  EXPECT_EQ(entries.size(), page->_initializationSteps.size());
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front()->_initStepNameText->text, "PlixSDKInitializationStep");
}

TEST_F(SdkPagesTest, ANetworkSeenAsBannerAndThenRewardedIsListedOnceWithBanner) {
  Start();
  auto* page = PageOf<AdNetworksPageElement>("AdNetworks");
  // The callbacks are stored when something subscribes. They are checked before the test calls
  // them, since an empty one can't be called.
  ASSERT_TRUE(ads->banner);
  ASSERT_TRUE(ads->rewarded);
  // The impression arrives on another thread, as the page must cope with. Joining at once keeps
  // the order fixed, so the banner is the first report for this network.
  std::thread worker([this] { ads->banner("AppLovin", "placement", 0.01, "banner-unit", 1); });
  worker.join();
  // The same network again in another format: it must neither add an entry nor change the first
  // one. Note that the network is the second argument here and in the interstitial call, but the
  // first in the banner call.
  ads->rewarded("coins", "AppLovin", "placement", 0.5, "rewarded-unit", 2);
  ads->interstitial("Default", "Unity Ads", "placement", 0.2, "interstitial-unit", 1);
  // Lets the page show the impressions in its list before it is read.
  tw.Step(3);
  EXPECT_EQ(page->UniqueNetworks(), (std::vector<std::string>{"AppLovin", "Unity Ads"}));
  EXPECT_EQ(ShownTexts(page->_contentParent),
            (std::vector<std::string>{"    AppLovin Banner", "    Unity Ads Interstitial"}));
}

TEST_F(SdkPagesTest, RemoteKeysAreListedByTheirSource) {
  auto known = std::make_shared<KnownSettings>();
  // Three keys are known to the SDK. The fourth remote key below is missing here, which is what
  // makes it "NOT EXIST".
  known->values = {{"fetchedKey", true}, {"defaultKey", 3}, {"staticKey", std::string("x")}};
  tw.container().BindInstance<plix::core::IABTestingSettings>(known);
  auto remote = std::make_shared<ScriptedRemoteConfig>();
  // One key for each case. The fetched key holds "false" while the SDK's own value is true, so its
  // text shows that the remote value is the one printed.
  remote->values = {{"fetchedKey", {"false", ValueSource::RemoteValue}},
                    {"defaultKey", {"3", ValueSource::DefaultValue}},
                    {"staticKey", {"", ValueSource::StaticValue}},
                    {"undeclaredKey", {"42", ValueSource::RemoteValue}}};
  standin::app_analytics::RemoteConfig::Set(remote);
  Start();
  auto* page = PageOf<RemotePageElement>("Remote");
  EXPECT_TRUE(tw.log().Has("RemotePage Opened"));

  ASSERT_EQ(page->FetchedEntries().size(), 1u);
  EXPECT_EQ(page->FetchedEntries()[0]->_text->text, "fetchedKey <color=green>FETCHED</color> with : false");
  // The fetched list is the one shown at first. Entries of the other two lists exist already but
  // are inactive.
  EXPECT_TRUE(page->FetchedEntries()[0]->gameObject().activeSelf());
  ASSERT_EQ(page->DefaultEntries().size(), 1u);
  EXPECT_EQ(page->DefaultEntries()[0]->_text->text, "defaultKey <color=yellow>DEFAULT</color> with : 3");
  EXPECT_FALSE(page->DefaultEntries()[0]->gameObject().activeSelf());
  ASSERT_EQ(page->NotExistEntries().size(), 1u) << "a static key the SDK knows gets no entry";
  EXPECT_EQ(page->NotExistEntries()[0]->_text->text, "undeclaredKey <color=red>NOT EXIST</color> value : 42");
  EXPECT_FALSE(page->NotExistEntries()[0]->gameObject().activeSelf());

  // The three toggles are sub-tabs, one on at a time, as the panel's tabs are: a tap shows its list
  // and hides the one shown before, and the one on stays on when tapped again.
  ShowPage("Remote");
  // Names each visible list, joined by "+". Two lists shown at once would give "fetched+default"
  // and fail the comparison, as would an empty string when none is shown. It looks at the first
  // entry only, which is enough because each list was checked to hold exactly one.
  auto shown = [&] {
    std::string lists;
    for (auto [name, entries] :
         {std::pair{"fetched", &page->FetchedEntries()}, std::pair{"default", &page->DefaultEntries()},
          std::pair{"not exist", &page->NotExistEntries()}}) {
      if ((*entries)[0]->gameObject().activeSelf()) lists += std::string(lists.empty() ? "" : "+") + name;
    }
    return lists;
  };
  struct Step {
    const char* tap;
    const char* shown;
  };
  for (auto step : {Step{"NotExistToggle", "not exist"}, Step{"DefaultToggle", "default"},
                    Step{"DefaultToggle", "default"}, Step{"FetchedToggle", "fetched"}}) {
    ASSERT_TRUE(engine::ui::TapByNameOrText(tw.world(), step.tap)) << step.tap;
    EXPECT_EQ(shown(), step.shown) << "after " << step.tap;
  }
  // The toggle is found by its label here, while the taps above used object names.
  EXPECT_TRUE(engine::ui::FindTappable(tw.world(), "Not exist"));
}

// An empty optional means that the platform has not answered yet.
class AdvertisingBridge : public plix::platform::LocalDereRazuredu {
 public:
  std::optional<plix::platform::AdvertisingInfo> AdvertisingInfo() const override { return info; }
  std::optional<plix::platform::AdvertisingInfo> info;
};

class TokenSettings : public plix_test::FakeAdSettings {
 public:
  std::string GetAdjustIAPToken() override { return "iap-token"; }
  std::string GetAdjustSubscriptionToken() override { return "subscription-token"; }
};

TEST_F(SdkPagesTest, TheProfileShowsTheAdvertisingAnswerTokensAndMemory) {
  struct Case {
    const char* name;
    std::optional<plix::platform::AdvertisingInfo> info;
    const char* expected;
  };
  // Without an answer the ID is empty and the limit flag reads False; with one, both come from the
  // answer.
  for (const auto& c : {Case{"no answer yet", std::nullopt, "IDFA:\nIsLimitAdTrackingEnabled:False\n"},
                        Case{"an answer", plix::platform::AdvertisingInfo{"ad-id-1", true},
                             "IDFA:ad-id-1\nIsLimitAdTrackingEnabled:True\n"}}) {
    SCOPED_TRACE(c.name);
    auto advertising = std::make_shared<AdvertisingBridge>();
    advertising->info = c.info;
    plix::platform::DereRazuredu::SetInstance(advertising);
    tw.container().BindInstance<plix::core::IAdSettings>(std::make_shared<TokenSettings>());
    // Figures are in bytes, and a megabyte is 1048576 of them. 3145728 is exactly 3mb, while
    // 1048575 is one byte short of 1mb and must print as 0mb, so the division rounds down.
    engine::Profiler::SetSource([] { return engine::AllocatorFigures{3145728, 5 * 1048576, 1048575}; });
    engine::Device::Update([](engine::DeviceFacts& facts) {
      facts.graphicsMemorySize = 2048;
      facts.systemMemorySize = 3840;
    });
    // The first case creates the hub and the panel, and the second reuses them.
    if (!hub) StartHub();
    if (!panel) {
      CreatePanel();
      ReportRoot();
    }
    auto* page = PageOf<ProfilePageElement>("Profile");
    // Called directly in each case, so the device text has to be written again from the new answer
    // instead of keeping the first one.
    page->Init();
    EXPECT_EQ(page->_deviceInfoText->text,
              std::string(c.expected) + "Adjust IAP Token:iap-token\nAdjust Subscription Token:subscription-token");
    ShowPage("Profile");
    // The memory text is read only after the page has been shown for some frames.
    tw.Step(3);
    auto text = page->_memoryUsageText->text;
    // Parts of the text are searched for instead of comparing the whole, because it also holds
    // frame figures that this test doesn't fix.
    EXPECT_NE(text.find("\nGPU memory:2048, System Memory:3840\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TotalAllocatedMemory : 3mb\nTotalReservedMemory : 5mb\nTotalUnusedReservedMemory : 0mb"),
              std::string::npos)
        << text;
    // The source is set statically, so it is removed before the next case or test.
    engine::Profiler::SetSource(nullptr);
  }
}

TEST(ProfileText, FrameFiguresHaveAtMostOneDecimal) {
  EXPECT_EQ(ProfilePageElement::AtMostOneDecimal(16.66), "16.7");
  EXPECT_EQ(ProfilePageElement::AtMostOneDecimal(20.0), "20");
  // Rounding comes before the decimal is dropped: 59.96 becomes 60.0 and then "60", not "60.0".
  EXPECT_EQ(ProfilePageElement::AtMostOneDecimal(59.96), "60");
  // The argument is a frame time in seconds: 0.02 is 20ms, and 1 / 0.02 gives 50 frames per
  // second. The first 20 characters end just inside the memory line, so the device's own figures
  // don't matter.
  EXPECT_EQ(ProfilePageElement::MemoryText(0.02f).substr(0, 20), "Time:20ms, fps:50\nGP");
}

}  // namespace
}  // namespace panel_test
