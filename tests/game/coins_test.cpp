#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/prefs.h"
#include "game/bonus/bonus_scene.h"
#include "game/level/game_c.h"
#include "game/meta/coin_system.h"
#include "game/meta/skin_progression_system.h"
#include "game/save/save_keys.h"
#include "sdk/economy/game_economics_controller.h"
#include "tests/game/scene_fixture.h"
#include "tests/sdk/economy/coin_change.h"

namespace {

using economy_test::CoinChange;
using game::GameScenes;
using game::SaveKeys;
using plix::economy::GameEconomicsController;
using ::testing::ElementsAre;

constexpr int kMaxInt = std::numeric_limits<int>::max();

// The game's coins over the shipped scenes: the economy is the one count, and the game's "Coins", its
// counters and the paid-answer snapshot follow it.
class CoinsTest : public game_test::ShippedScenesTest {
 public:
  using GameTest::ads;
  using ShippedScenesTest::OpenCaseScene;
  using ShippedScenesTest::Tap;

  GameEconomicsController* Controller() { return GameEconomicsController::Instance(); }
  int Frames(double seconds) const { return static_cast<int>(seconds / tw.frameSeconds()) + 1; }

  // Notes every change of the economy's total from now on.
  void Listen() {
    Controller()->TotalCoinsChanged().Subscribe([this](int oldAmount, int newAmount) {
      changes.push_back({oldAmount, newAmount});
    });
  }

  // A case won as the court dialog ends it; true once the win screen shows "Get X3".
  bool WinCase() {
    game::GameC::Instance()->LevelEnd(true);
    auto* skins = game::SkinProgressionSystem::Instance();
    return tw.StepUntil(
        [&] { return IsActive("WinScreen") && skins->nextButtonText && skins->nextButtonText->text == "Get X3"; },
        Frames(10));
  }

  // The bonus scene after a case, played for a rewarded ad up to its question.
  void OpenBonus() {
    OpenCaseScene();
    tw.world().LoadScene(GameScenes::Bonus);
    tw.StepSeconds(game::CustomUIControll::PlayButtonDelay + 0.1);
    ASSERT_TRUE(Tap("PlayBonusButton"));
    ads->Reward();
    tw.StepSeconds(2);
  }

  std::vector<CoinChange> changes;
};

// One way the game pays the player: how its scene is brought to the moment before the payment, how the
// payment starts, the counter label the scene shows and what its reward label reads after the payment
// (the case's rewards in all: the x3 reward comes on top of the win's).
struct Payer {
  std::string name;
  int amount;
  std::function<void(CoinsTest&)> open;
  std::function<void(CoinsTest&)> pay;
  std::string counter;
  int reward;
};

void PrintTo(const Payer& payer, std::ostream* os) { *os << payer.name; }

class PayerTest : public CoinsTest, public ::testing::WithParamInterface<Payer> {};

TEST_P(PayerTest, APaymentChangesTheEconomyOnceAndTheGamesCoinsFollowInTheSameFrame) {
  const auto& payer = GetParam();
  payer.open(*this);
  ASSERT_FALSE(HasFatalFailure());
  int before = Economy();
  ASSERT_EQ(engine::Prefs::GetInt(SaveKeys::Coins), before);
  Listen();
  payer.pay(*this);
  ASSERT_TRUE(tw.StepUntil([&] { return Economy() != before; }, Frames(10)));

  // The frame that paid shows the new total beside the reward.
  EXPECT_EQ(Economy(), before + payer.amount);
  EXPECT_THAT(changes, ElementsAre(CoinChange{before, before + payer.amount}));
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::Coins), Economy());
  EXPECT_EQ(TextOf(payer.counter), std::to_string(Economy()));
  EXPECT_EQ(TextOf("RewardText"), "+" + std::to_string(payer.reward));
  if (auto* snapshot = game::GameResourcesData::Instance()) {
    EXPECT_EQ(snapshot->Coins, Economy());
  }

  tw.StepSeconds(5);
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_EQ(Economy(), before + payer.amount);
}

INSTANTIATE_TEST_SUITE_P(
    Payers, PayerTest,
    ::testing::Values(Payer{"CaseWin", game::GameC::WinCoins, [](CoinsTest& t) { t.OpenCaseScene(); },
                            [](CoinsTest&) { game::GameC::Instance()->LevelEnd(true); }, "CoinText",
                            game::GameC::WinCoins},
                      Payer{"X3Reward", game::SkinProgressionSystem::X3Coins,
                            [](CoinsTest& t) {
                              t.OpenCaseScene();
                              ASSERT_TRUE(t.WinCase());
                            },
                            [](CoinsTest& t) {
                              game::SkinProgressionSystem::Instance()->nextButton->onClick().Invoke();
                              t.ads->Reward();
                            },
                            "CoinText", game::GameC::WinCoins + game::SkinProgressionSystem::X3Coins},
                      Payer{"BonusWin", game::CustomUIControll::BonusCoins, [](CoinsTest& t) { t.OpenBonus(); },
                            [](CoinsTest& t) { ASSERT_TRUE(t.Tap("Heaven")); }, "CoinsText",
                            game::CustomUIControll::BonusCoins}),
    [](const auto& info) { return info.param.name; });

TEST_F(CoinsTest, AWinAtTheLargestTotalKeepsTheTotalAndTheGamesCoinsAtTheLargestInt) {
  engine::Prefs::SetInt(GameEconomicsController::GameEconomicsSetupKey, 1);
  engine::Prefs::SetInt(GameEconomicsController::CoinAmountStorageKey, kMaxInt);
  OpenCaseScene();
  ASSERT_TRUE(WinCase());
  tw.Step();
  EXPECT_EQ(Economy(), kMaxInt);
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::Coins), kMaxInt);
  EXPECT_EQ(TextOf("CoinText"), std::to_string(kMaxInt));
  EXPECT_EQ(game::GameResourcesData::Instance()->Coins, kMaxInt);
}

// The frame in which a scene is built is drawn before any of its objects' first frames: each coin label
// shows the total there already, and the stored "Coins" equals it after every scene load.
TEST_F(CoinsTest, EachScenesCoinLabelShowsTheTotalInTheFrameTheSceneIsBuilt) {
  StartModules();
  struct Visit {
    int scene;
    std::string label;
  };
  for (const auto& visit : {Visit{GameScenes::JudgeRoom, "CoinText"}, Visit{GameScenes::Case, "CoinText"},
                            Visit{GameScenes::Bonus, "CoinsText"}, Visit{GameScenes::JudgeRoom, "CoinText"}}) {
    SCOPED_TRACE(visit.scene);
    Controller()->AddCoins(45);
    tw.world().LoadScene(visit.scene);
    ASSERT_TRUE(StepUntilScene(visit.scene, 1));
    EXPECT_EQ(TextOf(visit.label), std::to_string(Economy()));
    EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::Coins), Economy());
  }
}

}  // namespace
