/*
 * Drives the real UI manager through a started hub and checks what listeners, scene objects,
 * stored preferences and the log show afterwards. Stored counts, remote values and popup settings
 * are put in place before StartHub(), and the module is then used through ui. Its start-up step is
 * held by the fixture, so a test that needs a started module calls uiStep->Report() and steps
 * frames until IsInitCompleted(). Before that point screens already answer calls, while their
 * initialization and the consent open event still wait. The context test at the end calls static
 * functions and needs no hub.
 */
#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/ui/query.h"
#include "engine/world.h"
#include "sdk/consent/consent_management_ui.h"
#include "sdk/consent/new_consent_pop_up.h"
#include "sdk/content/content_item.h"
#include "sdk/content/content_item_utility.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/data/game_data.h"
#include "sdk/data/player_data.h"
#include "sdk/modules/ui/ui_event_dispatcher.h"
#include "tests/sdk/ui/ui_fixture.h"

namespace ui_test {
namespace {

using plix::core::EventData;
using plix::core::GameEventType;
using plix::core::OnEventSent;
using plix::core::TextArray;
using plix::modules::ui::UINavigationTarget;

TEST_F(UiTest, AnEventReachesEachSubscriptionInOrderAndNothingWithoutListeners) {
  StartHub();
  // Nothing has subscribed yet, so this dispatch must simply pass. The text must not turn up later
  // either, since events are not kept for listeners that come afterwards.
  ui->DispatchUIEvent(UIEventType::OnShopButtonClicked, TextArray{"nobody listens"});

  std::vector<std::string> heard;
  // A handler made with an owner and a name can be found again by that pair, which the unsubscribe
  // below relies on.
  auto first =
      OnEventSent(this, "First", [&heard](const EventData& data) { heard.push_back("first " + *data->at(0)); });
  ui->SubscribeUIEvent(UIEventType::OnShopButtonClicked, first);
  // The same handler is subscribed twice on purpose: subscriptions are not merged, so one dispatch
  // calls it twice.
  ui->SubscribeUIEvent(UIEventType::OnShopButtonClicked, first);
  ui->SubscribeUIEvent(UIEventType::OnShopButtonClicked, OnEventSent(this, "Second", [&heard](const EventData& data) {
                         heard.push_back("second " + *data->at(0));
                       }));
  ui->SubscribeUIEvent(UIEventType::OnGiftButtonClicked,
                       OnEventSent([&heard](const EventData&) { heard.push_back("gift"); }));
  ui->DispatchUIEvent(UIEventType::OnShopButtonClicked, TextArray{"a"});
  EXPECT_EQ(heard, (std::vector<std::string>{"first a", "first a", "second a"}));

  heard.clear();
  // This handler carries no callback, so the match is by owner and name alone. One call removes
  // one subscription: of the two "First" entries one is left, which gives "first b" once and then
  // "second b".
  ui->UnsubscribeUIEvent(UIEventType::OnShopButtonClicked, OnEventSent(this, "First"));
  ui->DispatchUIEvent(UIEventType::OnShopButtonClicked, TextArray{"b"});
  EXPECT_EQ(heard, (std::vector<std::string>{"first b", "second b"}));
}

TEST_F(UiTest, ASceneButtonDispatchesItsEventThroughTheHub) {
  StartHub();
  EventData heard;
  ui->SubscribeUIEvent(UIEventType::OnSettingsButtonClicked,
                       OnEventSent([&heard](const EventData& data) { heard = data; }));
  // The component is given only an event type and its data, never a manager, so the event can
  // reach the listener on ui only by way of the hub.
  auto* dispatcher = tw.world().CreateGameObject("Settings")->AddComponent<plix::modules::ui::UIEventDispatcher>();
  dispatcher->eventType = UIEventType::OnSettingsButtonClicked;
  dispatcher->eventData = {"menu"};
  dispatcher->DispatchUIEvent();
  EXPECT_EQ(heard, EventData(TextArray{"menu"}));
}

TEST_F(UiTest, TheNewConsentPopupIsMadeOnceOnItsOwnTopCanvasAndEveryOpeningIsCounted) {
  StartHub();
  // Each round opens the popup, reads the stored count and closes the popup by its own button. The
  // count therefore runs 1, 2, 3, and the events carry the same numbers as text.
  for (int opening = 1; opening <= 3; ++opening) {
    ui->OpenNewConsentPopUp(false);
    auto* popup = engine::ui::FindTappable(tw.world(), "YesButton");
    ASSERT_NE(popup, nullptr) << opening;
    EXPECT_EQ(engine::Prefs::GetInt(UIManager::PopupOpenCountKey), opening);
    ASSERT_TRUE(engine::ui::Tap(*popup)) << "the popup hides itself";
    tw.Step();
  }
  EXPECT_EQ(DataOf(GameEventType::OnPlixConsentPopupOpened),
            (std::vector<EventData>{TextArray{"1"}, TextArray{"2"}, TextArray{"3"}}));
  // Passing true counts inactive objects as well, so a popup that was hidden and then made anew
  // would show up as a second one.
  EXPECT_EQ(tw.world().FindObjectsOfType<plix::consent::NewConsentPopUp>(true).size(), 1u);

  auto* canvas = tw.world().Find(UIManager::NewConsentCanvasName);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetComponent<engine::ui::Canvas>()->sortingOrder, UIManager::ConsentCanvasSortingOrder);
  auto* scaler = canvas->GetComponent<engine::ui::CanvasScaler>();
  EXPECT_EQ(scaler->referenceResolution, (engine::Vector2{1242, 2208}));
  EXPECT_EQ(scaler->matchWidthOrHeight, 0.5f);
  EXPECT_EQ(scaler->referencePixelsPerUnit, 120);

  // The next scene is empty, so whatever is found after the load must have been kept from before
  // it. The popup opened afterwards has to reuse the kept one, which leaves the number at one.
  tw.world().RegisterScene(0, "Next", [](engine::World&, const engine::Scene&) {});
  tw.world().LoadScene(0);
  tw.Step();
  EXPECT_EQ(tw.world().Find(UIManager::NewConsentCanvasName), canvas) << "kept across scene loads";
  ui->OpenNewConsentPopUp(false);
  EXPECT_EQ(tw.world().FindObjectsOfType<plix::consent::NewConsentPopUp>(true).size(), 1u);
}

TEST_F(UiTest, TheCountGoesOnFromTheStoredOne) {
  // With 4 already stored, this opening is the fifth, so the event says "5" and not "1".
  engine::Prefs::SetInt(UIManager::PopupOpenCountKey, 4);
  StartHub();
  ui->OpenNewConsentPopUp(false);
  EXPECT_EQ(DataOf(GameEventType::OnPlixConsentPopupOpened), std::vector<EventData>{TextArray{"5"}});
}

TEST_F(UiTest, ACountAtTheTopOfItsRangeStaysThere) {
  // This is the largest 32-bit signed int. Adding one would be signed overflow, which is undefined
  // in C++, so the count has to stop here while the opening event is still sent.
  engine::Prefs::SetInt(UIManager::PopupOpenCountKey, 2147483647);
  StartHub();
  ui->OpenNewConsentPopUp(false);
  EXPECT_EQ(engine::Prefs::GetInt(UIManager::PopupOpenCountKey), 2147483647);
  EXPECT_EQ(DataOf(GameEventType::OnPlixConsentPopupOpened), std::vector<EventData>{TextArray{"2147483647"}});
}

TEST_F(UiTest, TheNativeFormOfTheConsentPopupTakesItsDescriptionFromTheRemoteValue) {
  // The remote value is there for both openings below, but only the one with true may show it.
  // That is why the popup's own description is compared with it at the end.
  remoteValues->values["plixConsentPopupContent"] = "Remote words";
  StartHub();
  auto caption = [this](const char* name) {
    return engine::ui::CaptionOf(*engine::ui::FindTappable(tw.world(), name));
  };
  ui->OpenNewConsentPopUp(false);
  auto* popup = tw.world().FindObjectOfType<plix::consent::NewConsentPopUp>();
  // Taken before the second opening, because that opening rewrites the texts of the same popup
  // object.
  auto ownDescription = popup->_description->text;
  EXPECT_EQ(caption("YesButton"), "Accept");
  EXPECT_EQ(caption("NoButton"), "Decline");

  ui->OpenNewConsentPopUp(true);
  EXPECT_EQ(caption("YesButton"), "Next");
  EXPECT_EQ(caption("NoButton"), "Later");
  EXPECT_EQ(popup->_description->text, "Remote words");
  EXPECT_NE(ownDescription, "Remote words");
}

TEST_F(UiTest, TheManagementScreenOpenEventWaitsForTheModuleAndAnalyticsAndIsSentOnce) {
  StartHub();
  // Two openings come before the event can be sent. They share one wait, so the waiting message is
  // logged once and one event goes out. It carries the reason of the first opening,
  // "UserInitiated", even though PopupOpenReason() already gives the later one, Auto.
  ui->OpenConsentManagementPopup(ConsentChangeReason::UserInitiated);
  ui->OpenConsentManagementPopup(ConsentChangeReason::Auto);
  EXPECT_EQ(plix::consent::ConsentManagementUI::PopupOpenReason(), ConsentChangeReason::Auto);
  EXPECT_NE(engine::ui::FindTappable(tw.world(), "AcceptAllButton"), nullptr);
  EXPECT_EQ(tw.log().Count("[CONSENT EVENT] Waiting UI Module init to dispatch Consent Popup Open event."), 1);

  std::vector<EventData> opened;
  // Subscribing after the openings is early enough, since the event is still held back.
  ui->SubscribeUIEvent(UIEventType::OnConsentPopupOpened,
                       OnEventSent([&opened](const EventData& d) { opened.push_back(d); }));
  // Analytics being ready is only half of the condition. Three frames pass without an event, which
  // shows that the module's own start-up is awaited too.
  analytics->readyToTrack = true;
  tw.Step(3);
  EXPECT_TRUE(opened.empty()) << "the module has not started";
  uiStep->Report();
  ASSERT_TRUE(tw.StepUntil([this] { return ui->IsInitCompleted(); }, 10));
  tw.Step(2);
  EXPECT_EQ(opened, std::vector<EventData>{TextArray{"UserInitiated"}});
  EXPECT_TRUE(tw.log().Has("[CONSENT EVENT] Consent Popup Open event dispatched."));

  // Both conditions hold by now, so a new opening gets its event within two frames. The first wait
  // must have ended fully, or this opening would be taken as part of it.
  ui->OpenConsentManagementPopup(ConsentChangeReason::Forced);
  tw.Step(2);
  EXPECT_EQ(opened.size(), 2u) << "a later opening waits again";
  EXPECT_EQ(tw.world().FindObjectsOfType<plix::consent::ConsentManagementUI>(true).size(), 1u);
  auto* canvas = tw.world().Find(UIManager::ConsentCanvasName);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetComponent<engine::ui::Canvas>()->sortingOrder, UIManager::ConsentCanvasSortingOrder);
}

// Screens that note what the module asked of them.
class FakeScreens : public engine::Component,
                    public plix::modules::ui::IUIRetryScreen,
                    public plix::modules::ui::IUIResultScreen,
                    public plix::modules::ui::IUIRewardEntry {
 public:
  void InitializeRetryScreen() override { calls.push_back("InitializeRetryScreen"); }
  // The two Show overloads come from different interfaces and differ in their parameters, so one
  // class can implement both. The words "Retry" and "Result" tell them apart in the list.
  void Show(int score, int bestScore, int duration, const std::string& retry, const std::string& reject) override {
    calls.push_back(fmt("Retry", score, bestScore, duration) + " " + retry + " / " + reject);
  }
  void ShowNoScore(int duration, const std::string& retry, const std::string& reject) override {
    calls.push_back(fmt("NoScoreRetry", duration) + " " + retry + " / " + reject);
  }
  void InitializeResultScreen() override { calls.push_back("InitializeResultScreen"); }
  // The seconds are cut to an int because std::to_string would write the float 2 as "2.000000".
  void Show(int score, int bestScore, bool success, bool rewardedWatched, bool skip, float autoCloseSeconds) override {
    calls.push_back(
        fmt("Result", score, bestScore, success, rewardedWatched, skip, static_cast<int>(autoCloseSeconds)));
  }
  // A missing reward item is noted as -1, so a null pointer shows up in the list instead of being
  // read through.
  void Setup(std::shared_ptr<plix::content::RewardContentItem> item, int amount) override {
    calls.push_back(fmt("Setup", item ? item->ItemID() : -1, amount));
  }
  void MultiplyReward(int multiplier) override { calls.push_back(fmt("Multiply", multiplier)); }
  void CollectReward() override { calls.push_back("Collect"); }

  // One list serves all three interfaces, so a test can also check the order of calls between
  // them, such as Setup before Result.
  std::vector<std::string> calls;

 private:
  // Appends each argument after a space. Booleans become 1 or 0, so "Result" with 10, 88, true,
  // false, true, 2 gives "Result 10 88 1 0 1 2".
  template <class... Args>
  static std::string fmt(const char* what, Args... args) {
    std::string text = what;
    ((text += " " + std::to_string(args)), ...);
    return text;
  }
};

TEST_F(UiTest, ScreenOperationsReachOnlyAttachedScreens) {
  StartHub();
  // No screen is attached yet, so these four calls must do nothing, and attaching later must not
  // replay them.
  ui->ShowRetryScreen(5);
  ui->ShowResultScreen(10, 3, 42, true, false, false, 2);
  ui->MultiplyReward(3);
  ui->CollectReward();

  // The callers below pass no best score: the 88 in the expected calls is read from the player
  // data, and the 7 seconds come from the content settings.
  dataModule->GetPlayerData()->Data()->bestScore = 88;
  auto reward = std::make_shared<plix::content::RewardContentItem>();
  reward->ItemID(42);
  content->rewards.push_back(reward);
  auto* screens = tw.world().CreateGameObject("Screens")->AddComponent<FakeScreens>();
  ui->AttachRetryScreen(screens);
  ui->AttachResultScreen(screens);
  ui->AttachRewardEntry(screens);
  EXPECT_TRUE(screens->calls.empty());

  ui->ShowRetryScreen(5);
  ui->ShowNoScoreRetryScreen("Again", "Stop");
  // Reward 42 is known to the content module, so the entry is set up with amount 3 before the
  // result is shown. The next call has reward -1 and gets no Setup, and its left-out last argument
  // arrives as -1.
  ui->ShowResultScreen(10, 3, 42, true, false, true, 2);
  ui->ShowResultScreen(11, 3, -1, false, true, false);
  ui->MultiplyReward(3);
  ui->CollectReward();
  // Showing works before start-up has finished. The two Initialize calls come only once it
  // completes, so they stand last in the expected list.
  uiStep->Report();
  ASSERT_TRUE(tw.StepUntil([this] { return ui->IsInitCompleted(); }, 10));
  EXPECT_EQ(screens->calls,
            (std::vector<std::string>{"Retry 5 88 7 CONTINUE / No, thanks", "NoScoreRetry 7 Again / Stop", "Setup 42 3",
                                      "Result 10 88 1 0 1 2", "Result 11 88 0 1 0 -1", "Multiply 3", "Collect",
                                      "InitializeRetryScreen", "InitializeResultScreen"}));

  // The manager was handed plain pointers, and the object behind them is now gone. The two calls
  // after this must not reach it.
  tw.world().Destroy(&screens->gameObject());
  tw.Step();
  ui->ShowRetryScreen(6);
  ui->CollectReward();
}

TEST_F(UiTest, NavigationTargetsFollowTheGameStateOnceTheModuleHasStarted) {
  StartHub();
  auto* canvas = engine::ui::MakeCanvas(tw.world(), "Game", 0);
  auto make = [&](const char* name, std::vector<GameState> states) {
    auto* object = engine::ui::MakePanel(*canvas, name);
    object->AddComponent<engine::ui::CanvasGroup>();
    auto* target = object->AddComponent<UINavigationTarget>();
    target->visibleStates = std::move(states);
    return target;
  };
  auto* fading = make("Fading", {GameState::MainMenu});
  fading->fadeInOut = true;
  auto* zooming = make("Zooming", {GameState::CoreGame});
  zooming->zoomInOut = true;
  auto* moving = make("Moving", {GameState::Start, GameState::MainMenu});
  moving->anchoredMinVisible = {0, 0.9f};
  moving->anchoredMaxVisible = {1, 1};
  moving->anchoredMinHidden = {0, 1.9f};
  moving->anchoredMaxHidden = {1, 2};
  ui->AttachNavigationTargets({fading, zooming, moving});

  // Reads each target by the effect it uses: the fading one by visibility and interaction, the
  // zooming one by full scale, the moving one by its visible anchor. No frame is stepped after a
  // state change, so the switch has to be complete when SetCurrentState returns.
  auto shown = [&] {
    std::vector<bool> states;
    states.push_back(engine::ui::IsVisible(fading->gameObject()) && engine::ui::IsInteractable(fading->gameObject()));
    states.push_back(zooming->transform().localScale == engine::Vector3::one());
    states.push_back(moving->gameObject().GetComponent<engine::ui::RectTransform>()->anchorMin ==
                     engine::Vector2{0, 0.9f});
    return states;
  };
  uiStep->Report();
  ASSERT_TRUE(tw.StepUntil([this] { return ui->IsInitCompleted(); }, 10));
  // Only the moving target lists Start. In MainMenu the fading one joins it, and in CoreGame both
  // give way to the zooming one.
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true})) << "Start";
  gameState->SetCurrentState(GameState::MainMenu);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, true}));
  gameState->SetCurrentState(GameState::CoreGame);
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(moving->gameObject().GetComponent<engine::ui::RectTransform>()->anchorMax, (engine::Vector2{1, 2}));
}

TEST_F(UiTest, PopupItemsAreFoundByNameFromTheGlobalConfiguration) {
  auto popup = [](int id, std::string name) {
    auto item = plix::content::ContentItemUtility::CreateUIPopupItem(id);
    item->ItemName(std::move(name));
    return item;
  };
  auto first = popup(1, "Daily");
  uiSettings->globalConfig->contentItems = {first, popup(2, "Daily"), popup(3, "News")};
  // Items 1 and 2 share a name, and the earlier one must win. Id 99 matches no item: it is logged
  // and passed over, and item 3 after it is still found.
  uiSettings->uiPopupItemIds = {1, 2, 99, 3};
  StartHub();
  EXPECT_EQ(ui->PopupItem("Daily"), first);
  EXPECT_EQ(ui->PopupItem("News")->ItemID(), 3);
  EXPECT_EQ(ui->PopupItem("Missing"), nullptr);
  EXPECT_TRUE(tw.log().Has("[UI] Two UI popup items are named Daily; the first is used."));
  EXPECT_TRUE(tw.log().Has("[UI] The UI popup item 99 is not among the global UI configuration's items."));
}

TEST_F(UiTest, TheBannerCanvasIsMadeFromItsTemplateOnceAndThenShownOrHidden) {
  int made = 0;
  engine::Resources::RegisterTemplate("Tests/BannerCanvas", [&made](engine::World& world, engine::GameObject*) {
    ++made;
    return engine::ui::MakeCanvas(world, "BannerCanvas", 10);
  });
  // Called before the hub starts and before a template is named, so nothing can be made. The call
  // must leave the module able to make the canvas later.
  ui->ShowBannerCanvas();
  EXPECT_EQ(made, 0) << "no settings yet";
  uiSettings->globalConfig->bannerCanvasTemplate = "Tests/BannerCanvas";
  StartHub();
  // Hiding comes before the first successful show. Whatever the order of calls, the template may
  // run only once, which the counter confirms at the end.
  ui->HideBannerCanvas();
  ui->ShowBannerCanvas();
  auto* canvas = tw.world().Find("BannerCanvas");
  ASSERT_NE(canvas, nullptr);
  ui->ToggleBannerCanvas(false);
  EXPECT_FALSE(canvas->activeSelf());
  ui->ToggleBannerCanvas(true);
  EXPECT_TRUE(canvas->activeSelf());
  EXPECT_EQ(made, 1);
}

// A key may be a context's name or its number. Of the numbers tried, 0 and 3 are valid while 4 and
// -1 fall outside the range. "AndroidDefault" and "0" both count as the current context; unknown
// names and the empty key are neither valid nor current.
TEST(UIManager, ContextsByNameOrNumber) {
  struct Case {
    const char* key;
    bool valid;
    bool current;
  };
  for (const auto& c : std::vector<Case>{{"AndroidDefault", true, true},
                                         {"0", true, true},
                                         {"Galaxy_S10", true, false},
                                         {"IOS_X", true, false},
                                         {"3", true, false},
                                         {"4", false, false},
                                         {"-1", false, false},
                                         {"Base", false, false},
                                         {"", false, false}}) {
    EXPECT_EQ(UIManager::IsValidContext(c.key), c.valid) << c.key;
    EXPECT_EQ(UIManager::IsCurrentContext(c.key), c.current) << c.key;
  }
}

}  // namespace
}  // namespace ui_test
