/*
 * Drives the level controller of a case scene through whole level ends and checks what each one
 * leaves behind: the saved level, the coins, the analytics events, the haptics and the log. The
 * fixture sets up the services and the save first; a test then puts its saved level and A/B values
 * in place and calls OpenCase, which builds the controller with its helpers. A level end pays out
 * only after a delay, so the tests step the world's time past it. One shared journal takes the
 * counter's calls and the OnLevelEnd event, so a single comparison covers both their content and
 * their order.
 */
#include "game/level/game_c.h"

#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "game/level/ab_test_controlles.h"
#include "game/level/base_analytics.h"
#include "game/level/scene_services.h"
#include "game/level/starlume_helper.h"
#include "game/level/vfx_system.h"
#include "game/save/save_keys.h"
#include "game/save/save_load_system.h"
#include "sdk/economy/game_economics_controller.h"
#include "tests/game/game_fixture.h"

namespace {

using game::GameC;
using game::SLS;
using plix::core::GameEventType;
using standin::haptics::Impulse;

// The coin counter and skin progress of the case scene, noting their calls and the saved level then.
class NotingCounter : public engine::Component, public game::ICoinCounter, public game::ISkinProgress {
 public:
  explicit NotingCounter(game_test::Journal& journal) : journal_(journal) {}
  void SetCoins(int amount) override { Note("SetCoins " + std::to_string(amount)); }
  void SetSkinProgress() override { Note("SetSkinProgress"); }

 private:
  // The saved level is read at the moment of the call, so an entry shows whether the call came
  // before or after the level moved on. In a win at level 4 the coins are noted "at level 4" and
  // the end event "at level 5".
  void Note(const std::string& what) {
    journal_.push_back(what + " at level " + std::to_string(SLS::Data().Game.Level.Value()));
  }
  game_test::Journal& journal_;
};

class GameCTest : public game_test::GameTest {
 protected:
  // The controller is left to OpenCase, so that a test can still set the saved level, the prefs
  // and the A/B values before it starts.
  GameCTest() {
    StartGame();
    consentModule->Complete();
    CreateSaveSystem();
    tw.world().CreateGameObject("StarlumeHelper")->AddComponent<game::StarlumeHelper>();
    values = tw.world().CreateGameObject("ABTestControlles")->AddComponent<game::ABTestControlles>();
  }

  // The case scene's controller with its bridge, counter and effects.
  void OpenCase(bool debugMode = false, int levelToLoad = 0) {
    tw.world().BeginBatch();
    controller = tw.world().CreateGameObject("GameC")->AddComponent<GameC>();
    // Both fields are set before the batch ends and before the first step, so the controller's
    // start already finds them.
    controller->debugMode = debugMode;
    controller->levelToLoad = levelToLoad;
    tw.world().CreateGameObject("PlixAnalytics")->AddComponent<game::PlixAnalytics>();
    tw.world().CreateGameObject("Counter")->AddComponent<NotingCounter>(journal);
    tw.world().EndBatch();
    // This writes to the same journal as NotingCounter, which is what makes the order of payment
    // and event comparable. The subscription belongs to this controller and ends with it.
    controller->OnLevelEnd.Subscribe([this](bool win) {
      journal.push_back(std::string("OnLevelEnd ") + (win ? "win" : "loss") + " at level " +
                        std::to_string(SLS::Data().Game.Level.Value()));
    });
    tw.Step(3);
  }

  // LevelEnd only starts the wait; the outcome lands after LevelEndDelay. The extra 0.1 seconds
  // carries the clock past the deadline, so a test can check the result as soon as this returns.
  void EndLevel(bool playerWin) {
    controller->LevelEnd(playerWin);
    tw.StepSeconds(game::GameC::LevelEndDelay + 0.1);
  }

  game::ABTestControlles* values = nullptr;
  GameC* controller = nullptr;
  game_test::Journal journal;
};

// One row of the outcome table: paid is the expected result and equals noLose || playerWin.
struct Ending {
  std::string name;
  bool noLose;
  bool playerWin;
  bool paid;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of its raw bytes.
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class LevelEnd : public GameCTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(LevelEnd, AWinPaysAndMovesOnAfterThreeAndAHalfSecondsALossOnlyReports) {
  const auto& ending = GetParam();
  ab->bools["no_lose"] = ending.noLose;
  values->LoadAB();
  SLS::Data().Game.Level.Value(4);
  // Starts at 1 so that the 0 read later must have been written by the level end. The default of
  // -1 in that read tells a missing key from a stored 0.
  engine::Prefs::SetInt(game::SaveKeys::BonusPopUpState, 1);
  OpenCase();
  auto* economy = plix::economy::GameEconomicsController::Instance();
  ASSERT_NE(economy, nullptr);
  int coinsBefore = economy->GetTotalCoins();
  controller->LevelEnd(ending.playerWin);
  // 3.4 and then 0.2 seconds bracket the delay of 3.5: nothing may be noted at 3.4, and all of it
  // must be there at 3.6.
  tw.StepSeconds(3.4);
  EXPECT_TRUE(journal.empty());
  tw.StepSeconds(0.2);

  // The event follows paid, not playerWin: a wrong answer with no_lose on has to be reported as a
  // passed level.
  auto finished = EventTexts(ending.paid ? GameEventType::OnLevelPassed : GameEventType::OnLevelFailed);
  ASSERT_EQ(finished.size(), 1u);
  // Saved level 4 counts from zero, so the event says 5. The space in the compared text keeps a
  // number such as 50 from matching.
  EXPECT_EQ(finished[0].substr(0, 2), "5 ") << "the one-based case just played: " << finished[0];
  EXPECT_EQ(engine::Prefs::GetInt(game::SaveKeys::BonusPopUpState, -1), 0);
  if (ending.paid) {
    // The order matters here: coins and skin progress are handled while the save still says 4, and
    // listeners of OnLevelEnd already see 5.
    EXPECT_EQ(journal, (game_test::Journal{"SetCoins 50 at level 4", "SetSkinProgress at level 4",
                                           "OnLevelEnd win at level 5"}));
    EXPECT_EQ(economy->GetTotalCoins(), coinsBefore + 50);
    EXPECT_TRUE(haptics->Played().empty());
    EXPECT_TRUE(tw.log().Has("<color=white>CompleteLevel</color> uniqueLevelID:5"));
  } else {
    EXPECT_EQ(journal, (game_test::Journal{"OnLevelEnd loss at level 4"}));
    EXPECT_EQ(economy->GetTotalCoins(), coinsBefore);
    EXPECT_EQ(haptics->Played(), (std::vector<Impulse>{Impulse::Medium}));
    EXPECT_TRUE(tw.log().Has("<color=white>FailLevel</color> uniqueLevelID:5"));
    // This report carries the saved zero-based 4 next to the one-based id 5, unlike the analytics
    // event, which starts with 5. Reading back() also requires it to be the last call made.
    EXPECT_EQ(web3->calls.back(), "OnLevelFailed 4 1 uniqueLevelID=5");
  }
}

// The four rows are all the combinations of the two switches. GoogleTest builds test names from
// the row names, so these must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(GameC, LevelEnd,
                         ::testing::Values(Ending{"noLoseOnRightAnswer", true, true, true},
                                           Ending{"noLoseOnWrongAnswerStillWins", true, false, true},
                                           Ending{"noLoseOffRightAnswer", false, true, true},
                                           Ending{"noLoseOffWrongAnswerLoses", false, false, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(GameCTest, TheOutcomeIsFixedWhenTheLevelEndIsCalled) {
  ab->bools["no_lose"] = false;
  values->LoadAB();
  OpenCase();
  controller->LevelEnd(false);
  // The switch flips while the delay is running. If the outcome were worked out when the delay
  // ends, this loss would turn into a win and the journal would hold a payment.
  ab->bools["no_lose"] = true;
  values->LoadAB();
  tw.StepSeconds(3.6);
  EXPECT_EQ(journal, (game_test::Journal{"OnLevelEnd loss at level 0"}));
}

TEST_F(GameCTest, AWinAtSavedLevelFourReportsFiveAndNextLevelStartsSix) {
  values->LoadAB();
  SLS::Data().Game.Level.Value(4);
  OpenCase();
  std::vector<int> started;
  int unloads = 0;
  controller->OnLevelStart.Subscribe([&](int level) { started.push_back(level); });
  controller->OnLevelUnload.Subscribe([&] { ++unloads; });
  EndLevel(true);
  auto passed = EventTexts(GameEventType::OnLevelPassed);
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_EQ(passed[0], "5 0 uniqueLevelID 5");
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 5);
  // NextLevel moves the save on by itself, on top of the step the win has already made: 4 becomes
  // 5 with the win and 6 here. RestartLevel then starts 6 again without moving it. Each of the two
  // calls unloads once, hence two unloads.
  controller->NextLevel();
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 6);
  EXPECT_EQ(started, (std::vector<int>{6}));
  controller->RestartLevel();
  EXPECT_EQ(started, (std::vector<int>{6, 6}));
  EXPECT_EQ(unloads, 2);
}

// The last level a save keeps is where progress stops: a win there reports it one-based and stays.
TEST_F(GameCTest, AWinAtTheLastLevelReportsItAndStaysThere) {
  values->LoadAB();
  SLS::Data().Game.Level.Value(game::GameData::MaxLevel);
  OpenCase();
  EndLevel(true);
  auto passed = EventTexts(GameEventType::OnLevelPassed);
  ASSERT_EQ(passed.size(), 1u);
  // Eleven characters take in the ten digits and the space after them. The number is MaxLevel plus
  // one, so the report goes one past what the save can hold.
  EXPECT_EQ(passed[0].substr(0, 11), "1000000001 ");
  EXPECT_EQ(SLS::Data().Game.Level.Value(), game::GameData::MaxLevel);
  controller->NextLevel();
  EXPECT_EQ(SLS::Data().Game.Level.Value(), game::GameData::MaxLevel);
}

TEST_F(GameCTest, TwoLevelEndsDuringTheDelayBothFire) {
  values->LoadAB();
  OpenCase();
  controller->LevelEnd(true);
  tw.StepSeconds(1);
  // The second end is called at 1 second and falls due at 4.5, so the 5 seconds stepped in total
  // cover both. Each one moves the level, from 0 to 2; a second call neither replaces nor cancels
  // the first.
  controller->LevelEnd(true);
  tw.StepSeconds(4);
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 2);
}

TEST_F(GameCTest, DebugModeForcesTheSavedLevelOnEveryStart) {
  SLS::Data().Game.Level.Value(9);
  OpenCase(true, 3);
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 3);
}

TEST_F(GameCTest, InitCompleteComesOnceOnTheFrameAfterTheFirstFrame) {
  tw.world().BeginBatch();
  controller = tw.world().CreateGameObject("GameC")->AddComponent<GameC>();
  // A scene object that subscribes on its own first frame still hears it.
  struct Listener : engine::Component {
    std::vector<std::uint64_t> heard;
    void Start() override {
      // Start reads Instance() without a null check, so the controller must have registered itself
      // before the first Start runs.
      GameC::Instance()->OnInitComplite.Subscribe([this] { heard.push_back(engine::Time::frameCount()); });
    }
  };
  auto* listener = tw.world().CreateGameObject("Listener")->AddComponent<Listener>();
  tw.world().EndBatch();
  auto firstFrame = tw.world().time().frameCount + 1;
  tw.Step(5);
  // One entry after five steps proves a single call, and its frame number leaves room for anything
  // that subscribes during the first frame.
  EXPECT_EQ(listener->heard, (std::vector<std::uint64_t>{firstFrame + 1}));
  EXPECT_EQ(tw.world().time().targetFrameRate, 60);
  ASSERT_EQ(debugLog->Entries().size(), 1u);
  EXPECT_EQ(debugLog->Entries()[0], (standin::debug_log::Entry{"Init", "", "Analytics", {0, 1, 0, 1}}));
}

TEST_F(GameCTest, TheFirstLiveControllerIsTheInstanceAndTakesTheMainCamera) {
  auto* cameraObject = tw.world().CreateGameObject("Main Camera");
  cameraObject->tag("MainCamera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  auto* first = tw.world().CreateGameObject("First")->AddComponent<GameC>();
  auto* second = tw.world().CreateGameObject("Second")->AddComponent<GameC>();
  EXPECT_EQ(GameC::Instance(), first);
  EXPECT_EQ(first->MainCamera(), camera);
  tw.world().Destroy(&first->gameObject());
  tw.Step();
  // The place is taken only when a controller is created and finds it free. One that was turned
  // down, like the second, does not move up when the first goes; the third gets it because it is
  // made afterwards.
  EXPECT_EQ(GameC::Instance(), nullptr) << "the second was made while the first lived";
  EXPECT_FALSE(second->IsDestroying());
  auto* third = tw.world().CreateGameObject("Third")->AddComponent<GameC>();
  EXPECT_EQ(GameC::Instance(), third);
}

TEST_F(GameCTest, TheLevelEndStillPaysWhenTheCaseSceneWentAway) {
  values->LoadAB();
  OpenCase();
  controller->LevelEnd(true);
  // Only the controller's object goes, while the counter lives on an object of its own. The
  // pending end still pays and moves the level from 0 to 1, but no OnLevelEnd entry appears, since
  // that event went with the controller.
  tw.world().Destroy(&controller->gameObject());
  tw.StepSeconds(4);
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 1);
  EXPECT_EQ(journal, (game_test::Journal{"SetCoins 50 at level 0", "SetSkinProgress at level 0"}));
}

}  // namespace
