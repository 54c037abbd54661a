/*
 * Checks the event bus: who is called when an event is dispatched by interface type, in what
 * order, and when a registration ends. Subscribers write "name:what" lines through one global
 * pointer into the fixture's vector, so a test compares the whole call sequence at once. The bus
 * is driven through static calls, but the fixture first puts a bus component into a fresh world.
 * Dispatch is by interface, so a subscriber hears only the events whose interface it implements.
 */
#include "game/core/event_bus_system.h"

#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <vector>

#include "engine/world.h"
#include "tests/support/test_world.h"

namespace {

using game::EventBusSystem;
using testing_support::TestWorld;

// Points into the running fixture's vector from SetUp to TearDown and is null otherwise, so Record
// may be called only while a test is running.
std::vector<std::string>* g_calls = nullptr;

void Record(const std::string& name, const std::string& what) { g_calls->push_back(name + ":" + what); }

// A scene figure that takes part in a verdict the way the litigants do.
struct Figure : engine::Component, game::ILevelResult, game::IFinishLevelSubscriber {
  std::string label;
  void OnWin() override { Record(label, "win"); }
  void OnLose() override { Record(label, "lose"); }
  void IOnFinishLevel() override { Record(label, "finish"); }
};

// A plain object (not a scene component), as the animation driver is.
struct Animator : game::ICharacterAnimationSubscriber {
  void TalkAnimation(bool first) override { Record("animator", first ? "talk1" : "talk2"); }
  void WinAnimation(bool) override {}
  void LoseAnimation(bool) override {}
};

class EventBus : public testing::Test {
 protected:
  void SetUp() override {
    g_calls = &calls;
    t.world().CreateGameObject("Bus")->AddComponent<EventBusSystem>();
  }
  void TearDown() override { g_calls = nullptr; }

  Figure* NewFigure(const std::string& label) {
    auto* figure = t.world().CreateGameObject(label)->AddComponent<Figure>();
    figure->label = label;
    return figure;
  }

  // Only the ILevelResult list is dispatched here, so a figure adds a "win" line and never a
  // "finish" line.
  static void Win() {
    EventBusSystem::CallEvent<game::ILevelResult>([](game::ILevelResult& s) { s.OnWin(); });
  }

  TestWorld t;
  std::vector<std::string> calls;
};

TEST_F(EventBus, AnObjectIsRegisteredUnderEachOfItsInterfacesAndCalledOncePerDispatch) {
  auto* figure = NewFigure("clown");
  auto types = EventBusSystem::GetSubscribersTypes(figure);
  // The comparison is order-sensitive: the shared base interface comes first, and
  // IFinishLevelSubscriber precedes ILevelResult although Figure declares them the other way
  // round.
  EXPECT_EQ(types, (std::vector<std::type_index>{typeid(game::IGlobalSubscriber), typeid(game::IFinishLevelSubscriber),
                                                 typeid(game::ILevelResult)}));
  EventBusSystem::Subscribe(figure);
  Win();
  EventBusSystem::CallEvent<game::IFinishLevelSubscriber>([](auto& s) { s.IOnFinishLevel(); });
  int everyone = 0;
  // The figure is registered under two derived interfaces as well as the base, yet a dispatch on
  // the base must reach it once, not once per interface.
  EventBusSystem::CallEvent<game::IGlobalSubscriber>([&](game::IGlobalSubscriber&) { ++everyone; });
  EXPECT_EQ(calls, (std::vector<std::string>{"clown:win", "clown:finish"}));
  EXPECT_EQ(everyone, 1);
}

TEST_F(EventBus, DispatchFollowsRegistrationOrderAndRepeatsDuplicates) {
  auto* a = NewFigure("a");
  auto* b = NewFigure("b");
  EventBusSystem::Subscribe(b);
  EventBusSystem::Subscribe(a);
  // A second registration of b is added as a further entry, not ignored, which is why b wins twice
  // around a.
  EventBusSystem::Subscribe(b);
  Win();
  EXPECT_EQ(calls, (std::vector<std::string>{"b:win", "a:win", "b:win"}));

  calls.clear();
  EventBusSystem::DeSubscribe(b);  // the first registration goes
  Win();
  // The other interface's list must have lost the same entry: from b, a, b the first b goes,
  // leaving a, b for both events.
  EventBusSystem::CallEvent<game::IFinishLevelSubscriber>([](auto& s) { s.IOnFinishLevel(); });
  EXPECT_EQ(calls, (std::vector<std::string>{"a:win", "b:win", "a:finish", "b:finish"}));
}

TEST_F(EventBus, DispatchWithNothingRegisteredOrNoActionDoesNothing) {
  EventBusSystem::Subscribe(NewFigure("a"));
  int heaven = 0;
  EventBusSystem::CallEvent<game::IHeavenResult>([&](game::IHeavenResult&) { ++heaven; });
  // A subscriber is registered for this interface, so the null action itself has to be tolerated,
  // not just an empty list.
  EventBusSystem::CallEvent<game::ILevelResult>(nullptr);
  // Removing an object that was never added must leave a's registration in place, which the final
  // Win confirms.
  EventBusSystem::DeSubscribe(NewFigure("never registered"));
  EXPECT_EQ(heaven, 0);
  EXPECT_TRUE(calls.empty());
  Win();
  EXPECT_EQ(calls, (std::vector<std::string>{"a:win"}));
}

TEST_F(EventBus, PlainObjectsAreCalledUntilTheyUnregister) {
  Animator animator;
  EventBusSystem::Subscribe(&animator);
  auto talk = [] {
    EventBusSystem::CallEvent<game::ICharacterAnimationSubscriber>([](auto& s) { s.TalkAnimation(true); });
  };
  talk();
  EventBusSystem::DeSubscribe(&animator);
  talk();
  EXPECT_EQ(calls, (std::vector<std::string>{"animator:talk1"}));
}

TEST_F(EventBus, ADestroyedFigureThatDidNotUnregisterIsNotCalled) {
  auto* gone = NewFigure("gone");
  EventBusSystem::Subscribe(gone);
  EventBusSystem::Subscribe(NewFigure("kept"));
  engine::Destroy(&gone->gameObject());
  // A frame passes so that the requested destruction has happened before the dispatch; the figure
  // never calls DeSubscribe.
  t.Step();
  Win();
  EXPECT_EQ(calls, (std::vector<std::string>{"kept:win"}));
}

TEST_F(EventBus, LoadingASceneWithABusForgetsEveryEarlierRegistration) {
  auto* kept = NewFigure("kept");
  // This figure survives the load, so its silence afterwards comes from the lost registration and
  // not from its own destruction.
  engine::DontDestroyOnLoad(&kept->gameObject());
  EventBusSystem::Subscribe(kept);
  EventBusSystem::Subscribe(NewFigure("old"));
  t.world().RegisterScene(1, "Case", [](engine::World& w, const engine::Scene&) {
    w.CreateGameObject("Bus")->AddComponent<EventBusSystem>();
  });
  engine::SceneManager::LoadScene(1);
  t.Step();
  Win();
  EXPECT_TRUE(calls.empty());
  // Forgetting is not a ban: the surviving figure can register with the new bus and is called once
  // again.
  EventBusSystem::Subscribe(kept);
  Win();
  EXPECT_EQ(calls, (std::vector<std::string>{"kept:win"}));
}

}  // namespace
