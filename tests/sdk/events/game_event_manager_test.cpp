/*
 * Drives the event manager directly with listeners that append their names to one call list, so
 * the order and number of calls can be compared as plain strings. Subscribing and dispatching take
 * effect after Initialize, which is why the delivery tests call it first. The dispatcher tests at
 * the end take the longer way: a component on a game object dispatches through the started hub,
 * and the fixture's event list shows what arrived.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "sdk/events/game_event_dispatcher.h"
#include "sdk/events/game_event_manager.h"
#include "sdk/events/game_state_manager.h"
#include "tests/sdk/sdk_fixture.h"

namespace sdk_test {
namespace {

using plix::core::OnGameEventSent;
using plix::events::GameEventManager;

// Implements the settings interface without being the manager's own settings type, which makes the
// cast inside Initialize fail.
struct OtherSettings : plix::core::IGameEventSettings {};

class GameEventManagerTest : public ::testing::Test {
 protected:
  GameEventManager manager;
  std::vector<std::string> calls;

  // The owner and the name identify a listener, not the lambda: a second call with the same name
  // builds an object that can unsubscribe the first one. The lambda keeps its own copy of the name
  // because the referenced string may be gone when the event fires.
  OnGameEventSent Listener(const std::string& name) {
    return OnGameEventSent(this, name, [this, name](const EventData&) { calls.push_back(name); });
  }
};

TEST_F(GameEventManagerTest, InitializeGivesEveryKindAListAndCompletesAtOnce) {
  int completions = 0;
  manager.InitCompleted().Subscribe([&] { ++completions; });
  EXPECT_FALSE(manager.IsInitRequested());
  manager.Initialize(nullptr);
  EXPECT_TRUE(manager.IsInitRequested());
  EXPECT_TRUE(manager.IsInitCompleted());
  EXPECT_EQ(completions, 1);

  for (auto kind : {GameEventType::None, GameEventType::OnLevelStarted, GameEventType::OnSubscriptionSuccessfull,
                    GameEventType::OnATTBypassed}) {
    manager.SubscribeGameEvent(kind, Listener(engine::EnumName(kind)));
    manager.DispatchGameEvent(kind, TextArray{});
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"None", "OnLevelStarted", "OnSubscriptionSuccessfull", "OnATTBypassed"}));
}

TEST_F(GameEventManagerTest, SubscriptionsAndDispatchesBeforeInitializeAreIgnored) {
  manager.SubscribeGameEvent(GameEventType::OnLevelStarted, Listener("early"));
  manager.DispatchGameEvent(GameEventType::OnLevelStarted, TextArray{"1"});
  manager.Initialize(nullptr);
  // This second dispatch would reach the early listener if its subscription had been held back
  // until initialisation instead of dropped.
  manager.DispatchGameEvent(GameEventType::OnLevelStarted, TextArray{"1"});
  EXPECT_TRUE(calls.empty());
}

TEST_F(GameEventManagerTest, ListenersHearTheirKindInSubscriptionOrderWithTheSameArray) {
  manager.Initialize(nullptr);
  std::vector<EventData> received;
  manager.SubscribeGameEvent(GameEventType::OnLevelPassed, Listener("first"));
  manager.SubscribeGameEvent(GameEventType::OnLevelPassed, [&](const EventData& data) {
    calls.push_back("second");
    received.push_back(data);
  });
  manager.SubscribeGameEvent(GameEventType::OnLevelFailed, Listener("other kind"));

  // The null entry in the middle has to arrive as null, neither skipped nor turned into empty
  // text.
  manager.DispatchGameEvent(GameEventType::OnLevelPassed, TextArray{"3", std::nullopt, "7"});
  // Without an array the listener gets event data that holds no value, which differs from an empty
  // array.
  manager.DispatchGameEvent(GameEventType::OnLevelPassed);

  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first", "second"}));
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], (EventData{TextArray{"3", std::nullopt, "7"}}));
  EXPECT_FALSE(received[1].has_value());
}

TEST_F(GameEventManagerTest, AListenerAddedTwiceIsCalledTwiceUntilItIsRemovedOnce) {
  manager.Initialize(nullptr);
  auto kind = GameEventType::OnCustomTrackingEvent;
  manager.SubscribeGameEvent(kind, Listener("twice"));
  manager.SubscribeGameEvent(kind, Listener("twice"));
  manager.DispatchGameEvent(kind, TextArray{});
  EXPECT_EQ(calls.size(), 2u);

  calls.clear();
  // Two registrations minus one leave one call. Removing a name that was never added changes
  // nothing.
  manager.UnsubscribeGameEvent(kind, Listener("twice"));
  manager.UnsubscribeGameEvent(kind, Listener("never subscribed"));
  manager.DispatchGameEvent(kind, TextArray{});
  EXPECT_EQ(calls, (std::vector<std::string>{"twice"}));
}

TEST_F(GameEventManagerTest, ALaterListenerDoesNotRunWhenAnEarlierOneThrowsAndTheErrorReachesTheCaller) {
  manager.Initialize(nullptr);
  // Listeners run in order with no catch around each, so this exception ends the round before the
  // next listener and comes out of DispatchGameEvent.
  manager.SubscribeGameEvent(GameEventType::OnShopUpdated,
                             [](const EventData&) { throw std::runtime_error("listener failed"); });
  manager.SubscribeGameEvent(GameEventType::OnShopUpdated, Listener("after"));
  EXPECT_THROW(manager.DispatchGameEvent(GameEventType::OnShopUpdated, TextArray{}), std::runtime_error);
  EXPECT_TRUE(calls.empty());
}

TEST_F(GameEventManagerTest, SettingsOfAnotherModuleAreACastError) {
  EXPECT_THROW(manager.Initialize(std::make_shared<OtherSettings>()), std::bad_cast);
  // The request is noted before the settings are cast, so the failed call leaves the manager
  // requested but not completed.
  EXPECT_TRUE(manager.IsInitRequested());
  EXPECT_FALSE(manager.IsInitCompleted());
}

TEST_F(GameEventManagerTest, ItsOnlyContextIsBase) {
  EXPECT_EQ(GameEventManager::ModuleKey, "game-event-module");
  EXPECT_TRUE(GameEventManager::IsValidContext("Base"));
  EXPECT_TRUE(GameEventManager::IsCurrentContext("Base"));
  EXPECT_FALSE(GameEventManager::IsValidContext("Android"));
}

class GameEventDispatcherTest : public SdkTest {};

TEST_F(GameEventDispatcherTest, DispatchesItsDesignerKindAndDataThroughTheHub) {
  StartHub();
  auto* dispatcher = tw.world().CreateGameObject("Button")->AddComponent<plix::events::GameEventDispatcher>();
  dispatcher->eventType = GameEventType::OnRewardCollected;
  dispatcher->eventData = {"coins", "50"};
  dispatcher->DispatchGameEvent();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, GameEventType::OnRewardCollected);
  EXPECT_EQ(events[0].data, (EventData{TextArray{"coins", "50"}}));
}

TEST_F(GameEventDispatcherTest, AKindOutsideTheBusIsLoggedAndDropped) {
  StartHub();
  auto* dispatcher = tw.world().CreateGameObject("Button")->AddComponent<plix::events::GameEventDispatcher>();
  // The cast makes a value that is no kind of the bus. The log line starts with the name of the
  // component's game object, which tells which button in a scene is meant.
  dispatcher->eventType = static_cast<GameEventType>(44);
  dispatcher->DispatchGameEvent();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(tw.log().Has("[Plix Game Event] Button: game event kind 44 does not exist; nothing is dispatched."));
}

}  // namespace
}  // namespace sdk_test
