/*
 * Plays wins, skin offers and the win screen's Get X3 offer in the shipped case scene, then reads
 * the outcome from the preferences, the UI and the recorded ad calls. A test opens the case scene
 * before it uses the game's singletons; a preference set ahead of that is what the scene starts
 * from. Win() adds the skin progress and shows the win screen, and the test then presses a button.
 * A rewarded ad pays when the test calls ads->Reward(), so asking for an ad and being paid for it
 * are checked apart.
 */
#include "game/meta/skin_progression_system.h"

#include <gtest/gtest.h>

#include "engine/random.h"
#include "game/meta/coin_system.h"
#include "game/meta/skin_changaer_system.h"
#include "game/save/save_keys.h"
#include "game/screens/menu_ui.h"
#include "sdk/economy/game_economics_controller.h"
#include "tests/game/scene_fixture.h"

namespace {

using game::GameScenes;
using game::SaveKeys;
using game::SkinProgressionSystem;
using plix::core::GameEventType;
using plix::economy::ItemRarity;

class SkinProgressionTest : public game_test::ShippedScenesTest {
 protected:
  SkinProgressionSystem* Skins() { return SkinProgressionSystem::Instance(); }
  plix::economy::GameEconomicsController* Controller() { return plix::economy::GameEconomicsController::Instance(); }
  engine::ui::Text* NextCaption() { return Skins()->nextButtonText.Get(); }
  // A win as the level end makes it: the skin progress, then the win screen.
  void Win() {
    Skins()->SetSkinProgress();
    game::MenuUI::Instance()->winUI->Show();
    tw.Step();
  }
  // A missing pop-up reads as false just like a hidden one.
  bool PopUpShown() { return Skins()->skinPopUp && Skins()->skinPopUp->activeSelf(); }
  // rfind with start position 0 can match only at the beginning, so this counts events by prefix
  // and ignores whatever follows "noThanks".
  int NoThanksEvents() {
    int count = 0;
    for (const auto& text : EventTexts(GameEventType::OnCustomTrackingEvent))
      if (text.rfind("noThanks", 0) == 0) ++count;
    return count;
  }
};

// The four wins happen in one scene without leaving it, so the fill carries over from each to the
// next: 25, 50, 75, then 100, where the pop-up must show for the first time.
TEST_F(SkinProgressionTest, EachWinFillsAQuarterAndTheFourthOffersTheSkin) {
  OpenCaseScene();
  for (const char* shown : {"25%", "50%", "75%"}) {
    Win();
    EXPECT_EQ(Skins()->percentText->text, shown);
    EXPECT_FALSE(PopUpShown()) << shown;
  }
  Win();
  EXPECT_EQ(Skins()->percentText->text, "100%");
  EXPECT_TRUE(PopUpShown());
  EXPECT_EQ(haptics->Played().back(), standin::haptics::Impulse::Heavy);
}

TEST_F(SkinProgressionTest, AFullFillAddsNothingAndOffersTheSkinAgain) {
  // The fill is stored as a fraction, where 1 is full. A further win must leave it at 1 and still
  // bring the pop-up up.
  engine::Prefs::SetFloat(SaveKeys::SkinFill, 1);
  OpenCaseScene();
  Win();
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(SaveKeys::SkinFill), 1);
  EXPECT_EQ(Skins()->percentText->text, "100%");
  EXPECT_TRUE(PopUpShown());
}

TEST_F(SkinProgressionTest, TakingTheSkinForARewardedAdUnlocksItAndPutsItInUse) {
  engine::Prefs::SetFloat(SaveKeys::SkinFill, 1);
  OpenCaseScene();
  Win();
  ASSERT_TRUE(Tap("TakeSkinButton"));
  EXPECT_EQ(ads->calls.back(), "ShowRewardedAd GetSkin");
  // Asking for the ad grants nothing yet: the pop-up stays until the reward arrives.
  EXPECT_TRUE(PopUpShown());
  ads->Reward();
  tw.Step();
  EXPECT_FALSE(PopUpShown());
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(SaveKeys::SkinFill), 0);
  auto used = Controller()->GetSelectedItem(ItemRarity::Common);
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used->ItemId, 0);
  // The unlock names the next target (the first locked skin) and the gavel look in use.
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::SkinIndex), 1);
  // SkinSet holds the item id plus one: item 0 gives 1 here, and unlocking item 1 in a later test
  // gives 2.
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::SkinSet), 1);
  EXPECT_TRUE(IsActive("GavelLook0"));
  EXPECT_FALSE(IsActive("PlainGavel"));
}

TEST_F(SkinProgressionTest, DecliningDrawsAPositionAmongTheLockedSkinsRedrawingOnceWhenItRepeats) {
  OpenCaseScene();
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    // Declining empties the fill, so it is put back to full before each win; otherwise the next
    // pop-up would need four wins.
    engine::Prefs::SetFloat(SaveKeys::SkinFill, 1);
    Win();
    if (seed == 1) {
      EXPECT_FALSE(IsActive("NoThanksSkinButton"));
    }
    tw.StepSeconds(SkinProgressionSystem::NoThanksDelay + 0.1);
    // Read before the tap, which overwrites the key with the new draw.
    int current = engine::Prefs::GetInt(SaveKeys::SkinIndex);
    // The two draws are taken in advance, then the same seed is set again so that the tap's
    // handler meets the same sequence. Any other draw between the second seeding and the tap would
    // shift it.
    engine::Random::InitState(seed);
    int first = engine::Random::Range(0, 3);
    int second = engine::Random::Range(0, 3);
    engine::Random::InitState(seed);
    ASSERT_TRUE(Tap("NoThanksSkinButton")) << seed;
    // With index 1 in use, draws of 1 then 2 give 2, and draws of 0 then 2 give 0. Draws of 1 then
    // 1 leave 1, because the second draw is taken even when it repeats.
    EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::SkinIndex), first == current ? second : first) << seed;
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(SaveKeys::SkinFill), 0);
    EXPECT_FALSE(PopUpShown());
  }
}

TEST_F(SkinProgressionTest, TheGetX3OfferPaysAHundredToBothCountersThenContinuesOnward) {
  OpenCaseScene();
  // Both balances are read before the win, so the exact 100 checked later also shows that the win
  // screen itself pays nothing.
  int economy = Economy();
  int coins = engine::Prefs::GetInt(SaveKeys::Coins);
  Win();
  EXPECT_EQ(NextCaption()->text, "Get X3");
  EXPECT_EQ(NextCaption()->alignment, engine::ui::TextAnchor::MiddleLeft);
  EXPECT_FALSE(Skins()->noThanksButton->gameObject().activeSelf());
  tw.StepSeconds(SkinProgressionSystem::NoThanksDelay + 0.1);
  EXPECT_TRUE(Skins()->noThanksButton->gameObject().activeSelf());

  // The same button has two roles: before the reward it asks for the ad, and once its caption is
  // "Continue" it leaves the scene.
  Skins()->nextButton->onClick().Invoke();
  EXPECT_EQ(ads->calls.back(), "ShowRewardedAd GetX3Diamonds");
  ads->Reward();
  tw.Step();
  EXPECT_EQ(Economy(), economy + 100);
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::Coins), coins + 100);
  EXPECT_EQ(game::GameResourcesData::Instance()->Coins, coins + 100);
  EXPECT_EQ(NextCaption()->text, "Continue");
  EXPECT_EQ(NextCaption()->alignment, engine::ui::TextAnchor::MiddleCenter);
  EXPECT_FALSE(Skins()->noThanksButton->gameObject().activeSelf());

  Skins()->nextButton->onClick().Invoke();
  EXPECT_EQ(NoThanksEvents(), 1);
  // The second press must not pay again.
  EXPECT_EQ(Economy(), economy + 100);
  EXPECT_TRUE(StepUntilScene(GameScenes::JudgeRoom, 2));
}

TEST_F(SkinProgressionTest, WithoutAReadyAdTheOffersShowTheToastAndPayNothing) {
  OpenCaseScene();
  ads->rewardedReady = false;
  int economy = Economy();
  Win();
  // Counted after the win, so that the comparison covers the press alone.
  auto shows = ads->calls.size();
  Skins()->nextButton->onClick().Invoke();
  EXPECT_EQ(ads->calls.size(), shows);
  EXPECT_EQ(Economy(), economy);
  EXPECT_EQ(NextCaption()->text, "Get X3");
  tw.Step(2);
  // After two frames the check asks only for a pivot above 0, not for the toast's final position.
  EXPECT_GT(tw.world().Find("Toast")->GetComponent<engine::ui::RectTransform>()->pivot.y, 0);
}

TEST_F(SkinProgressionTest, TheCoinCounterStartsFromTheEconomysTotal) {
  // A stale count that differs from the economy's total, to show that opening the scene overwrites
  // it.
  engine::Prefs::SetInt(SaveKeys::Coins, 7);
  OpenCaseScene();
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::Coins), Economy());
  EXPECT_EQ(game::GameResourcesData::Instance()->Coins, Economy());
  EXPECT_EQ(TextOf("CoinText"), std::to_string(Economy()));
  // SetCoins takes a change, not a new total. It moves the game's own counter and leaves the
  // economy's total alone, hence the difference of 30.
  game::CoinSystem::Instance()->SetCoins(-30);
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::Coins), Economy() - 30);
  EXPECT_EQ(TextOf("CoinText"), std::to_string(Economy() - 30));
}

TEST_F(SkinProgressionTest, ACommonUnlockSetsTheSkinKeysAndAnyUnlockCopiesTheCoins) {
  engine::Prefs::SetFloat(SaveKeys::SkinFill, 0.5f);
  OpenCaseScene();
  Controller()->AddCoins(25);
  ASSERT_TRUE(Controller()->UnlockItemById(1, ItemRarity::Common).ok());
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(SaveKeys::SkinFill), 0);
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::SkinSet), 2);
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::SkinIndex), 0);
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::Coins), Economy());
  EXPECT_TRUE(IsActive("GavelLook1"));

  // 5 is a marker that unlocking item 1 would not write (a common unlock gives 2), so finding it
  // again shows that a rare unlock leaves the key alone.
  engine::Prefs::SetInt(SaveKeys::SkinSet, 5);
  ASSERT_TRUE(Controller()->UnlockItemById(1, ItemRarity::Rare).ok());
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::SkinSet), 5);
}

struct Route {
  std::string name;
  // Written to the saved level before the route is chosen.
  int levelFromSequence;
  // With 1 here, level 5 goes to the judge room although it goes to the bonus scene with 0.
  int bonusPopUpState;
  bool bonus;
};

void PrintTo(const Route& route, std::ostream* out) { *out << route.name; }

class RouteTest : public SkinProgressionTest, public testing::WithParamInterface<Route> {};

// Levels 5, 9, 13 and 17 lead to the bonus scene, four apart, while level 1 does not. Level 23 is
// 18 + 5, so it behaves as level 5 does in the next round.
TEST_P(RouteTest, AWinRoutesToTheBonusSceneOnEveryFourthCaseOfEighteen) {
  OpenCaseScene();
  SetSavedLevel(GetParam().levelFromSequence);
  engine::Prefs::SetInt(SaveKeys::BonusPopUpState, GetParam().bonusPopUpState);
  Skins()->RestartLevel(true);
  EXPECT_EQ(NoThanksEvents(), 1);
  EXPECT_EQ(ads->calls.back(), "ShowInterstitialAd");
  if (GetParam().bonus) {
    tw.Step(2);
    EXPECT_TRUE(InScene(GameScenes::Bonus));
  } else {
    // The judge room opens after a delay: 0.1 s before its end the case scene must still run, and
    // the 0.3 s that follow span the moment of the change.
    tw.StepSeconds(SkinProgressionSystem::JudgeRoomDelay - 0.1);
    EXPECT_TRUE(InScene(GameScenes::Case));
    EXPECT_TRUE(StepUntilScene(GameScenes::JudgeRoom, 0.3));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, RouteTest,
                         testing::Values(Route{"Level0", 0, 0, false}, Route{"Level1", 1, 0, false},
                                         Route{"Level5", 5, 0, true}, Route{"Level9", 9, 0, true},
                                         Route{"Level13", 13, 0, true}, Route{"Level17", 17, 0, true},
                                         Route{"Level23", 23, 0, true}, Route{"Level5AfterABonus", 5, 1, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SkinProgressionTest, ARetryRouteShowsNoInterstitialAndNoBonusButSendsNoThanks) {
  OpenCaseScene();
  // Level 5 would open the bonus scene after a win, so reaching the judge room here is due to the
  // false argument.
  SetSavedLevel(5);
  auto calls = ads->calls.size();
  Skins()->RestartLevel(false);
  EXPECT_EQ(NoThanksEvents(), 1);
  EXPECT_EQ(ads->calls.size(), calls);
  EXPECT_TRUE(StepUntilScene(GameScenes::JudgeRoom, 1.2));
}

}  // namespace
