#include <gtest/gtest.h>

#include <algorithm>

#include "engine/prefs.h"
#include "engine/ui/query.h"
#include "game/dialog/dialog_system.h"
#include "game/judge_room/judge_room.h"
#include "game/screens/menu_ui.h"
#include "sdk/economy/game_economics_controller.h"
#include "tests/game/scene_fixture.h"

namespace {

using game::GameScenes;
using plix::economy::ItemRarity;

// Plays the shipped game visit by visit, as a player taps through it: the judge room's lines and an
// answer, then each stage of the case with its right answer, then the win screen.
class PlaythroughTest : public game_test::ShippedScenesTest {
 protected:
  explicit PlaythroughTest(bool advertisementEnabled = true) : ShippedScenesTest(advertisementEnabled) {
    ads->interstitialReady = false;
  }

  int Frames(double seconds) const { return static_cast<int>(seconds / tw.frameSeconds()) + 1; }
  bool Tappable(std::string_view name) { return engine::ui::FindTappable(tw.world(), name) != nullptr; }
  // Steps until the control can be tapped and taps it; false when it cannot within `seconds`.
  bool TapWhenReady(std::string_view name, double seconds = 30) {
    return tw.StepUntil([&] { return Tappable(name); }, Frames(seconds)) && Tap(name);
  }
  game::JudgeRoomControl* Room() { return tw.world().FindObjectOfType<game::JudgeRoomControl>(); }
  // Steps until the secretary has walked in (after any offer has closed).
  bool SecretaryIn() {
    return tw.StepUntil([&] { return InScene(GameScenes::JudgeRoom) && Room() && Room()->_characterTransform.Get(); },
                        Frames(20));
  }
  std::string SecretaryName() { return SecretaryIn() ? Room()->_characterTransform->name() : "<none>"; }
  int InUse(ItemRarity rarity) {
    auto item = plix::economy::GameEconomicsController::Instance()->GetSelectedItem(rarity);
    return item ? item->ItemId : -1;
  }
  bool ToastShown(std::string_view name) {
    auto* toast = tw.world().Find(name);
    auto* rect = toast ? toast->GetComponent<engine::ui::RectTransform>() : nullptr;
    return rect && rect->pivot.y == game::Toaster::ShownPivotY;
  }

  // The room's lines are stepped and its first answer taken; true once the case scene runs.
  bool PlayRoom() {
    if (!SecretaryIn()) return false;
    bool answered = false;
    return tw.StepUntil(
        [&] {
          if (InScene(GameScenes::Case)) return true;
          auto* room = Room();
          if (!room) return false;
          if (Tappable("NextLineButton")) {
            Tap("NextLineButton");
          } else if (!answered && room->buttonsTransforms[0]->transform().localScale.x > 0.9f &&
                     Tappable("FirstJudgeAnswer")) {
            answered = Tap("FirstJudgeAnswer");
          }
          return false;
        },
        Frames(60));
  }

  // A judge-room visit and its case, up to the win screen.
  bool PlayVisit() { return PlayRoom() && PlayCase(); }

  // The case is started and each stage answered by the caption of its right answer once the answers
  // have popped in; true once the win screen shows.
  bool PlayCase() {
    if (!StepUntilScene(GameScenes::Case)) return false;
    return tw.StepUntil(
        [&] {
          if (IsActive("WinScreen")) return true;
          // A case after the first waits for its start button.
          if (Tappable("StartButton")) Tap("StartButton");
          auto* dialog = tw.world().FindObjectOfType<game::DialogSystem>();
          auto* area = tw.world().Find("AnswerArea");
          if (!dialog || !dialog->levelData() || !area || area->transform().localScale.x < 0.9f) return false;
          const auto& stages = dialog->levelData()->DialogButtonSetting;
          auto stage = static_cast<std::size_t>(dialog->currentDialogStage());
          if (stage >= stages.size()) return false;
          const auto& answer = stages[stage];
          Tap(answer.FirstButtonBool ? answer.FirstButtonText : answer.SecondButtonText);
          return false;
        },
        Frames(120));
  }
};

TEST_F(PlaythroughTest, WithAdsThatPayTheSkinIsTakenAndWornAndTheOutfitWonIsStillWornAtTheNextVisit) {
  StartModules();
  tw.world().LoadScene(GameScenes::JudgeRoom);

  // Case 1: x3 for a rewarded ad, then "Continue".
  ASSERT_TRUE(PlayVisit());
  ASSERT_TRUE(TapWhenReady("Get X3"));
  EXPECT_EQ(ads->calls.back(), "ShowRewardedAd GetX3Diamonds");
  int before = Economy();
  ads->Reward();
  ads->Close();
  EXPECT_EQ(Economy(), before + 100);
  ASSERT_TRUE(TapWhenReady("Continue"));

  // Case 2.
  ASSERT_TRUE(PlayVisit());
  ASSERT_TRUE(TapWhenReady("NoThanksButton"));

  // Case 3 opens with the outfit offer, won for a rewarded ad: she walks in wearing it.
  ASSERT_TRUE(tw.StepUntil([&] { return InScene(GameScenes::JudgeRoom) && IsActive("SecretaryOffer"); }, Frames(20)));
  EXPECT_EQ(InUse(ItemRarity::Rare), 0);
  ASSERT_TRUE(TapWhenReady("GetDressButton"));
  EXPECT_EQ(ads->calls.back(), "ShowRewardedAd GetDress");
  ads->Reward();
  ads->Close();
  EXPECT_EQ(InUse(ItemRarity::Rare), 1);
  EXPECT_EQ(SecretaryName(), "SecretaryElegant");
  ASSERT_TRUE(PlayVisit());
  ASSERT_TRUE(TapWhenReady("NoThanksButton"));

  // Case 4: still in the won outfit; the fourth win fills the skin, taken for a rewarded ad.
  EXPECT_EQ(SecretaryName(), "SecretaryElegant");
  EXPECT_EQ(InUse(ItemRarity::Rare), 1);
  ASSERT_TRUE(PlayVisit());
  ASSERT_TRUE(TapWhenReady("TakeSkinButton"));
  EXPECT_EQ(ads->calls.back(), "ShowRewardedAd GetSkin");
  ads->Reward();
  ads->Close();
  EXPECT_EQ(InUse(ItemRarity::Common), 0);
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("SkinFill"), 0);
  EXPECT_TRUE(IsActive("GavelLook0"));
  ASSERT_TRUE(TapWhenReady("NoThanksButton"));

  // The next case's gavel wears the skin.
  ASSERT_TRUE(PlayRoom());
  ASSERT_TRUE(StepUntilScene(GameScenes::Case));
  tw.Step(3);
  EXPECT_TRUE(IsActive("GavelLook0"));
  EXPECT_FALSE(IsActive("PlainGavel"));
  EXPECT_EQ(engine::Prefs::GetInt("Coins"), Economy());
}

// The text in a scene's object under `parent` with that name, or "<none>".
std::string TextUnder(engine::World& world, std::string_view parent, std::string_view name) {
  auto* object = world.Find(parent);
  auto* child = object ? object->transform().Find(name) : nullptr;
  auto* text = child ? child->gameObject().GetComponent<engine::ui::Text>() : nullptr;
  return text ? text->text : "<none>";
}

TEST_F(PlaythroughTest, EachSceneNamesWhoSpeaksShowsTheCoinsAndAPaidAnswersPrice) {
  StartModules();
  tw.world().LoadScene(GameScenes::JudgeRoom);
  ASSERT_TRUE(SecretaryIn());
  tw.Step(2);
  EXPECT_EQ(TextUnder(tw.world(), "SecretaryBubble", "Speaker"), "Secretary");
  EXPECT_EQ(TextUnder(tw.world(), "CoinsPanel", "Title"), "Coins");
  EXPECT_EQ(TextUnder(tw.world(), "CoinsPanel", "CoinText"), std::to_string(Economy()));

  // The fourth case's second stage has a paid answer of 40 coins.
  SetSavedLevel(3);
  ASSERT_TRUE(PlayRoom());
  tw.Step(3);
  EXPECT_EQ(TextUnder(tw.world(), "FirstBubble", "Speaker"), "Student");
  EXPECT_EQ(TextUnder(tw.world(), "SecondBubble", "Speaker"), "Courier");
  EXPECT_EQ(TextUnder(tw.world(), "CoinsPanel", "CoinText"), std::to_string(Economy()));
  ASSERT_TRUE(TapWhenReady("StartButton"));
  ASSERT_TRUE(TapWhenReady("Ask where it was found"));
  ASSERT_TRUE(tw.StepUntil([&] { return IsActive("FirstAnswerButtonPrice"); }, Frames(10)));
  EXPECT_EQ(TextUnder(tw.world(), "FirstAnswerButtonPrice", "Text"), "40");
  EXPECT_EQ(TextUnder(tw.world(), "FirstAnswerButtonPrice", "Unit"), "coins");
  EXPECT_FALSE(IsActive("SecondAnswerButtonPrice"));

  tw.world().LoadScene(GameScenes::Bonus);
  tw.Step(3);
  EXPECT_EQ(TextUnder(tw.world(), "QuestionBubble", "Speaker"), "Gardener");
  EXPECT_EQ(TextUnder(tw.world(), "CoinsPanel", "CoinsText"), std::to_string(Economy()));
}

class NoAdModulePlaythroughTest : public PlaythroughTest {
 protected:
  NoAdModulePlaythroughTest() : PlaythroughTest(false) {}
};

TEST_F(NoAdModulePlaythroughTest, EveryRewardedOfferFallsBackToItsToastAndThePlayerDeclinesOrSkips) {
  StartModules(false);
  tw.world().LoadScene(GameScenes::JudgeRoom);

  // Case 1: "Get X3" shows the toast and stays; "No thanks" goes on.
  ASSERT_TRUE(PlayVisit());
  ASSERT_TRUE(TapWhenReady("Get X3"));
  tw.StepSeconds(0.5);
  EXPECT_TRUE(ToastShown("Toast"));
  EXPECT_TRUE(Tappable("Get X3"));
  ASSERT_TRUE(TapWhenReady("NoThanksButton"));

  ASSERT_TRUE(PlayVisit());
  ASSERT_TRUE(TapWhenReady("NoThanksButton"));

  // Case 3: the outfit offer shows its own toast and stays until declined.
  ASSERT_TRUE(tw.StepUntil([&] { return InScene(GameScenes::JudgeRoom) && IsActive("SecretaryOffer"); }, Frames(20)));
  ASSERT_TRUE(TapWhenReady("GetDressButton"));
  tw.StepSeconds(0.5);
  EXPECT_TRUE(ToastShown("OfferToast"));
  EXPECT_TRUE(IsActive("SecretaryOffer"));
  ASSERT_TRUE(TapWhenReady("NoThanksDressButton"));
  EXPECT_EQ(SecretaryName(), "SecretaryClerk");
  EXPECT_EQ(InUse(ItemRarity::Rare), 0);
  ASSERT_TRUE(PlayVisit());
  ASSERT_TRUE(TapWhenReady("NoThanksButton"));

  // Case 4 fills the skin: taking it shows the toast; the player declines it.
  ASSERT_TRUE(PlayVisit());
  ASSERT_TRUE(TapWhenReady("TakeSkinButton"));
  tw.StepSeconds(0.5);
  EXPECT_TRUE(ToastShown("Toast"));
  ASSERT_TRUE(TapWhenReady("NoThanksSkinButton"));
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("SkinFill"), 0);
  EXPECT_EQ(InUse(ItemRarity::Common), -1);
  ASSERT_TRUE(TapWhenReady("NoThanksButton"));

  // Case 5 leads to the bonus scene, whose play does nothing without an ad; the player skips it.
  ASSERT_TRUE(PlayVisit());
  ASSERT_TRUE(TapWhenReady("NoThanksButton"));
  ASSERT_TRUE(StepUntilScene(GameScenes::Bonus));
  ASSERT_TRUE(TapWhenReady("PlayBonusButton"));
  tw.Step(5);
  EXPECT_TRUE(IsActive("BonusStartPanel"));
  ASSERT_TRUE(TapWhenReady("SkipBonusButton"));
  ASSERT_TRUE(StepUntilScene(GameScenes::JudgeRoom));
  EXPECT_EQ(engine::Prefs::GetInt("BonusLevelNumber"), 1);

  EXPECT_TRUE(std::none_of(ads->calls.begin(), ads->calls.end(),
                           [](const std::string& call) { return call.rfind("ShowRewardedAd", 0) == 0; }));
  EXPECT_EQ(engine::Prefs::GetInt("Coins"), Economy());
}

}  // namespace
