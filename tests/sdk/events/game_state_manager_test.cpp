/*
 * Checks the game state manager on its own: its starting state, its initialisation, and how a
 * state change is stored, logged and announced to listeners. State changes work without a call to
 * Initialize, and the notification tests rely on that.
 */
#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "sdk/events/game_state_manager.h"
#include "tests/support/test_world.h"

namespace {

using plix::core::GameState;
using plix::core::OnStateChanged;
using plix::events::GameStateManager;

// Shares the interface but not the concrete type that Initialize casts to.
struct OtherSettings : plix::core::IGameStateSettings {};

class GameStateManagerTest : public ::testing::Test {
 protected:
  // Declared before the manager, so the test world with its log is built first and destroyed last.
  testing_support::TestWorld tw;
  GameStateManager manager;
};

TEST_F(GameStateManagerTest, StartsAtStartAndCompletesWhenInitialized) {
  int completions = 0;
  manager.InitCompleted().Subscribe([&] { ++completions; });
  EXPECT_EQ(manager.GetCurrentState(), GameState::Start);
  EXPECT_FALSE(manager.IsInitRequested());
  manager.Initialize(std::make_shared<plix::events::GameStateSettings>());
  EXPECT_TRUE(manager.IsInitRequested());
  EXPECT_TRUE(manager.IsInitCompleted());
  EXPECT_NE(manager.GetSettings(), nullptr);
  EXPECT_EQ(completions, 1);
}

TEST_F(GameStateManagerTest, EveryChangeIsAnnouncedAndLoggedAlsoToTheCurrentState) {
  std::vector<GameState> heard;
  manager.SubscribeStateChange([&](GameState state) { heard.push_back(state); });
  manager.SetCurrentState(GameState::CoreGame);
  // A repeat of the current state is not filtered out, so two sets give two calls and two log
  // lines.
  manager.SetCurrentState(GameState::CoreGame);
  manager.SetCurrentState(GameState::GameOverVictory);
  EXPECT_EQ(heard, (std::vector<GameState>{GameState::CoreGame, GameState::CoreGame, GameState::GameOverVictory}));
  EXPECT_EQ(tw.log().Count("STATE CHANGED TO: CoreGame"), 2);
  EXPECT_EQ(tw.log().texts(engine::LogLevel::Warning).back(), "STATE CHANGED TO: GameOverVictory");
  EXPECT_EQ(manager.GetCurrentState(), GameState::GameOverVictory);
}

TEST_F(GameStateManagerTest, AListenerRemovedDuringANotificationStillHearsThatOne) {
  std::vector<GameState> first;
  std::vector<GameState> second;
  OnStateChanged secondListener(this, "second", [&](GameState state) { second.push_back(state); });
  manager.SubscribeStateChange([&](GameState state) {
    first.push_back(state);
    // The running notification still reaches the second listener, as if it walked the list as it
    // stood at the start. The removal shows from the next change on, so the second one hears
    // MainMenu but not AdBreak.
    manager.UnsubscribeStateChange(OnStateChanged(this, "second"));
  });
  manager.SubscribeStateChange(secondListener);
  manager.SetCurrentState(GameState::MainMenu);
  manager.SetCurrentState(GameState::AdBreak);
  EXPECT_EQ(first, (std::vector<GameState>{GameState::MainMenu, GameState::AdBreak}));
  EXPECT_EQ(second, (std::vector<GameState>{GameState::MainMenu}));
}

TEST_F(GameStateManagerTest, SettingsOfAnotherModuleAreACastError) {
  EXPECT_THROW(manager.Initialize(std::make_shared<OtherSettings>()), std::bad_cast);
  EXPECT_FALSE(manager.IsInitCompleted());
}

}  // namespace
