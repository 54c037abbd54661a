/*
 * Covers objects whose life is tied to scenes: singletons that do or don't survive a load, objects
 * kept across loads, timed self-destruction, and the system that calls registered objects every
 * frame. The singleton tests spawn instances and load a second scene holding rivals, then ask who
 * holds the seat. The other tests count frames of fixed length to check when an object disappears
 * or is called.
 */
#include "game/core/scene_singletons.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/world.h"
#include "game/core/lifetime.h"
#include "game/core/update_system.h"
#include "tests/support/test_world.h"

namespace {

using testing_support::TestWorld;

// Each type passes itself as the template argument and so has its own Instance; a Keeper never
// competes with a Local.
struct Keeper : game::SceneSingletons<Keeper> {};
struct Local : game::SceneSingletons<Local> {};

// Creation and the keepAcrossScenes assignment share one batch, so the flag has its value by the
// time the batch closes and the singleton claims its seat. Returning a raw pointer is fine only
// while the instance has not been destroyed.
template <class T>
T* Spawn(engine::World& world, const char* name, bool keep) {
  world.BeginBatch();
  auto* singleton = world.CreateGameObject(name)->AddComponent<T>();
  singleton->keepAcrossScenes = keep;
  world.EndBatch();
  return singleton;
}

// Scene 1 holds one of each kind of singleton.
void RegisterSingletonScene(TestWorld& t) {
  t.world().RegisterScene(1, "Next", [](engine::World& w, const engine::Scene&) {
    Spawn<Keeper>(w, "Keeper 2", true);
    Spawn<Local>(w, "Local 2", false);
  });
}

TEST(SceneSingletons, AKeptInstanceSurvivesLoadsAndALaterOneDestroysItself) {
  TestWorld t;
  RegisterSingletonScene(t);
  auto* first = Spawn<Keeper>(t.world(), "Keeper 1", true);
  EXPECT_EQ(Keeper::Instance(), first);
  engine::SceneManager::LoadScene(1);
  t.Step();
  EXPECT_EQ(Keeper::Instance(), first);
  EXPECT_NE(t.world().Find("Keeper 1"), nullptr);
  // Being kept decides the contest: the newcomer from the loaded scene removes its whole game
  // object, not just its component.
  EXPECT_EQ(t.world().Find("Keeper 2"), nullptr);
}

TEST(SceneSingletons, ALaterUnkeptInstanceStaysButTheFirstKeepsTheSeat) {
  TestWorld t;
  auto* first = Spawn<Local>(t.world(), "Local 1", false);
  auto* second = Spawn<Local>(t.world(), "Local 2", false);
  t.Step();
  EXPECT_EQ(Local::Instance(), first);
  // Unlike a kept singleton, the second instance is not destroyed; it simply never becomes
  // Instance.
  EXPECT_FALSE(second->IsDestroying());
  EXPECT_NE(t.world().Find("Local 2"), nullptr);
}

TEST(SceneSingletons, AfterItsSceneUnloadsTheNextInstanceTakesTheSeat) {
  TestWorld t;
  RegisterSingletonScene(t);
  Spawn<Local>(t.world(), "Local 1", false);
  engine::SceneManager::LoadScene(1);
  t.Step();
  ASSERT_NE(Local::Instance(), nullptr);
  // Checked by name because Local 1 was destroyed with its scene, so its pointer could not be used
  // for comparison.
  EXPECT_EQ(Local::Instance()->gameObject().name(), "Local 2");
}

TEST(DontDestroy, KeepsItsObjectAcrossSceneLoads) {
  TestWorld t;
  RegisterSingletonScene(t);
  t.world().CreateGameObject("Kept")->AddComponent<game::DontDestroy>();
  t.world().CreateGameObject("Dropped");
  engine::SceneManager::LoadScene(1);
  // Looked up straight after the load, without a step: the dropped object must already be gone by
  // then.
  EXPECT_NE(t.world().Find("Kept"), nullptr);
  EXPECT_EQ(t.world().Find("Dropped"), nullptr);
}

TEST(AutoDestroy, EachEnablingSchedulesADestructionAndTheFirstEndsTheObject) {
  TestWorld t(0.25);
  t.world().BeginBatch();
  auto* object = t.world().CreateGameObject("Effect");
  // The lifetime is set inside the batch, so the first enabling already schedules with 1 s.
  object->AddComponent<game::AutoDestroy>()->sec = 1;
  t.world().EndBatch();
  // A Ref can be asked whether its object still exists; the raw pointer could not be used for that
  // after the destruction.
  engine::Ref<engine::GameObject> ref(object);
  t.Step(2);  // 0.5 s
  object->SetActive(false);
  object->SetActive(true);  // schedules a second destruction at 1.5 s
  t.Step(1);
  EXPECT_TRUE(ref.IsAlive());
  t.Step(1);  // 1 s: the first one falls due
  EXPECT_FALSE(ref.IsAlive());
  // Runs on to 2 s, past the second destruction due at 1.5 s, which then finds its object already
  // gone.
  t.Step(4);
}

// The id and the result list are filled in after the component is added, so they must be set
// before the first frame calls OnUpdate.
struct Counter : game::IUpdatable {
  std::vector<std::pair<int, float>>* seen = nullptr;
  int id = 0;
  void OnUpdate(float deltaTime) override { seen->emplace_back(id, deltaTime); }
};

TEST(UpdateSystem, CallsRegisteredObjectsInOrderWithTheScaledDelta) {
  TestWorld t(0.5);
  auto* system = Spawn<game::UpdateSystem>(t.world(), "Updates", false);
  std::vector<std::pair<int, float>> seen;
  std::vector<Counter*> counters;
  for (int id = 1; id <= 3; ++id) {
    auto* counter = t.world().CreateGameObject("C")->AddComponent<Counter>();
    counter->seen = &seen;
    counter->id = id;
    counters.push_back(counter);
  }
  // Registering early puts 3 at the head of the list, so the order is 3, 1, 2 and not the order of
  // creation.
  system->SubscribeToUpdate(counters[2]);  // before its first frame; Start adds no duplicate
  engine::Time::timeScale(0.5f);
  t.Step();  // Start registers 1, 2 and 3 (already in), before the pass
  // The delta is 0.5 s per frame times a time scale of 0.5, so 0.25.
  EXPECT_EQ(seen, (std::vector<std::pair<int, float>>{{3, 0.25f}, {1, 0.25f}, {2, 0.25f}}));

  seen.clear();
  system->DeSubscribeToUpdate(counters[0]);
  // Destruction takes effect only after the current frame's pass: 2 is still called in the first
  // of the two frames and is gone in the second, which leaves 3, 2, 3.
  engine::Destroy(&counters[1]->gameObject());  // leaves without unregistering
  t.Step(2);
  EXPECT_EQ(seen, (std::vector<std::pair<int, float>>{{3, 0.25f}, {2, 0.25f}, {3, 0.25f}}));
}

}  // namespace
