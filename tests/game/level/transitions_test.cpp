/*
 * Covers what happens between levels: the fade over the screen, the swapping of level scenes or
 * templates, and the return to the case scene. LevelsController passes level numbers to the
 * provider on its own object, and the provider wraps them to the levels it has and replaces what
 * was loaded before. A black screen, when one is present, holds the swap back until its fade-in
 * calls back. Most of this work is spread over frames, so the tests step the world between a
 * request and its check.
 */
#include <gtest/gtest.h>

#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "game/level/game_c.h"
#include "game/level/level_load_system.h"
#include "game/level/level_providers.h"
#include "game/level/levels_controller.h"
#include "game/level/scene_services.h"
#include "game/level/transition_system.h"
#include "tests/support/test_world.h"

namespace {

using testing_support::TestWorld;

TEST(TransitionSystem, FadesRunOverTheirTimeAndEndExactlyOpaqueAndClear) {
  // At 0.1 seconds a step, the one-second fade takes ten steps, and with the linear curve alpha is
  // simply the share of time passed: five steps give 0.5.
  TestWorld t(0.1);
  t.world().BeginBatch();
  auto* canvas = engine::ui::MakeCanvas(t.world(), "Fade", 0);
  auto* group = canvas->AddComponent<engine::ui::CanvasGroup>();
  auto* fade = canvas->AddComponent<game::TransitionSystem>();
  fade->canvasGroup = group;
  fade->time = 1;
  fade->curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  t.world().EndBatch();
  t.Step();
  ASSERT_EQ(game::TransitionSystem::Instance(), fade);

  // A value in the middle shows that Show starts from clear at once, whatever alpha was before,
  // and does not fade on from there.
  group->alpha = 0.5f;
  fade->Show();
  EXPECT_FLOAT_EQ(group->alpha, 0);
  t.Step(5);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
  t.Step(4);
  EXPECT_LT(group->alpha, 1.0f);
  t.Step(3);
  // An exact comparison, unlike the near ones above: the end value has to be set or clamped, since
  // adding up tenths in floating point need not reach 1. The twelve steps run past the end to show
  // that it also does not overshoot.
  EXPECT_EQ(group->alpha, 1.0f);

  fade->Hide();
  EXPECT_FLOAT_EQ(group->alpha, 1);
  t.Step(3);
  EXPECT_NEAR(group->alpha, 0.7f, 1e-4f);
  t.Step(5);
  EXPECT_GT(group->alpha, 0.0f);
  t.Step(4);
  EXPECT_EQ(group->alpha, 0.0f);
}

TEST(TransitionSystem, TheFirstStaysAcrossScenesAndALaterOneRemovesItself) {
  TestWorld t;
  t.world().RegisterScene(0, "Room", [](engine::World& w, const engine::Scene&) {
    w.CreateGameObject("Fade")->AddComponent<game::TransitionSystem>();
  });
  t.world().LoadScene(0);
  t.Step();
  auto* first = game::TransitionSystem::Instance();
  ASSERT_NE(first, nullptr);
  // Loading the scene again builds a second fade object. The first has outlived its scene and
  // keeps the instance, and the steps give the newcomer time to remove itself.
  t.world().LoadScene(0);
  t.Step(2);
  EXPECT_EQ(game::TransitionSystem::Instance(), first);
  EXPECT_EQ(t.world().FindObjectsOfType<game::TransitionSystem>().size(), 1u);
}

// Scenes 0 to 5, each with an object named after its build index.
class SceneProviderTest : public ::testing::Test {
 protected:
  // Scene 0 is loaded before the provider exists and plays the part of the base scene that stays
  // while level scenes come and go. The loop index is captured by value because the scene builders
  // run after the loop has ended.
  SceneProviderTest() {
    for (int i = 0; i < 6; ++i) {
      t.world().RegisterScene(i, "Scene" + std::to_string(i), [i](engine::World& w, const engine::Scene&) {
        w.CreateGameObject("InScene" + std::to_string(i));
      });
    }
    t.world().LoadScene(0);
    t.world().BeginBatch();
    auto* object = t.world().CreateGameObject("Levels");
    provider = object->AddComponent<game::SceneLevelsProvider>();
    controller = object->AddComponent<game::LevelsController>();
    t.world().EndBatch();
    t.Step();
  }
  std::vector<int> Loaded() {
    std::vector<int> indexes;
    for (const auto& scene : t.world().LoadedScenes()) indexes.push_back(scene.buildIndex);
    return indexes;
  }
  TestWorld t;
  game::SceneLevelsProvider* provider = nullptr;
  game::LevelsController* controller = nullptr;
};

TEST_F(SceneProviderTest, LevelSevenOfFiveLevelScenesIsBuildIndexThree) {
  EXPECT_EQ(controller->LevelsCount(), 5);
  controller->LoadLevel(7);
  // Scene 0 is not a level, which leaves five. Level 7 wraps to 7 % 5 = 2, and adding 1 to skip
  // scene 0 gives build index 3.
  t.Step(3);
  EXPECT_EQ(provider->currentScene, 3);
  EXPECT_EQ(Loaded(), (std::vector<int>{0, 3}));
  EXPECT_NE(t.world().Find("InScene3"), nullptr);
}

TEST_F(SceneProviderTest, TheNextLoadReplacesTheLevelSceneAndKeepsTheFirst) {
  controller->LoadLevel(0);
  t.Step(3);
  EXPECT_EQ(Loaded(), (std::vector<int>{0, 1}));
  // With this set, the newly loaded scene also becomes the active one, as the check for build
  // index 2 below shows.
  provider->activateNewScene = true;
  controller->LoadLevel(1);
  t.Step(4);
  EXPECT_EQ(Loaded(), (std::vector<int>{0, 2}));
  EXPECT_EQ(t.world().Find("InScene1"), nullptr);
  EXPECT_EQ(t.world().GetActiveScene().buildIndex, 2);
  // A reload has to remove the old copy as well as load the new one, or the list would hold scene
  // 2 twice.
  controller->Reload();
  t.Step(4);
  EXPECT_EQ(Loaded(), (std::vector<int>{0, 2}));
}

TEST_F(SceneProviderTest, TheBlackScreenCoversTheSwapAndTheRestartButtonComesBack) {
  // Stands in for the menu with its black screen. It keeps the fade-in callback instead of running
  // it, so the test decides when the screen counts as black. The note about a callback in the
  // fade-out step lets the expected plain "fade out" prove that none was passed.
  struct Menu : engine::Component, game::IBlackScreenFades {
    std::vector<std::string> steps;
    std::function<void()> pendingFadeIn;
    engine::ui::Button* button = nullptr;
    void BlackScreenFadeIn(std::function<void()> onEnd) override {
      steps.push_back("fade in");
      pendingFadeIn = std::move(onEnd);
    }
    void BlackScreenFadeOut(std::function<void()> onEnd) override {
      steps.push_back(std::string("fade out") + (onEnd ? " with callback" : ""));
    }
    engine::ui::Button* restartButton() override { return button; }
  };
  auto* menu = t.world().CreateGameObject("Menu")->AddComponent<Menu>();
  auto* canvas = engine::ui::MakeCanvas(t.world(), "Canvas", 0);
  menu->button = engine::ui::MakeButton(*canvas, "Restart", "Restart");
  // Switched off first, so that finding it usable at the end shows that the swap switched it back
  // on.
  menu->button->interactable(false);
  controller->LoadLevel(2);
  t.Step(3);
  EXPECT_EQ(Loaded(), (std::vector<int>{0})) << "nothing happens before the screen is black";
  // Only this call lets the swap go ahead. Level 2 then becomes build index 3, and the fade-out
  // and the button follow.
  menu->pendingFadeIn();
  t.Step(3);
  EXPECT_EQ(Loaded(), (std::vector<int>{0, 3}));
  EXPECT_EQ(menu->steps, (std::vector<std::string>{"fade in", "fade out"}));
  EXPECT_TRUE(menu->button->interactable());
}

TEST(LevelsController, WithoutAProviderItWarnsOnceAndDoesNothing) {
  TestWorld t;
  auto* controller = t.world().CreateGameObject("Levels")->AddComponent<game::LevelsController>();
  // The warning is there as soon as the component has been added, before a level is asked for. The
  // calls below must cope with the missing provider, and the count answers 0.
  EXPECT_EQ(t.log().Count("Провайдер не выбран! Так это не работает"), 1);
  controller->LoadLevel(3);
  controller->Reload();
  EXPECT_EQ(controller->LevelsCount(), 0);
}

TEST(LevelsController, AProviderWithNoLevelsLoadsNothing) {
  TestWorld t;
  t.world().BeginBatch();
  auto* object = t.world().CreateGameObject("Levels");
  auto* provider = object->AddComponent<game::TemplateLevelsProvider>();
  auto* controller = object->AddComponent<game::LevelsController>();
  t.world().EndBatch();
  // With no levels there is nothing to wrap to, and an integer remainder by zero is undefined in
  // C++, so the empty list must be caught before the number is wrapped.
  controller->LoadLevel(4);
  EXPECT_EQ(provider->currentLevel.Get(), nullptr);
  EXPECT_TRUE(t.log().texts(engine::LogLevel::Error).empty());
}

TEST(LevelsController, ItLoadsTheLevelsTheCaseControllerStartsAndOnlyWhileOneIsThere) {
  TestWorld t;
  for (const char* path : {"Tests/LevelA", "Tests/LevelB"}) {
    std::string name = path;
    engine::Resources::RegisterTemplate(
        name, [name](engine::World& w, engine::GameObject*) { return w.CreateGameObject(name); });
  }
  // In a scene without the case controller it listens to nothing.
  t.world().BeginBatch();
  auto* lonely = t.world().CreateGameObject("Lonely");
  // This one has a level to offer but starts before there is a GameC. The later count of one
  // subscriber shows that it does not join in when the controller appears.
  lonely->AddComponent<game::TemplateLevelsProvider>()->levels = {"Tests/LevelA"};
  lonely->AddComponent<game::LevelsController>();
  t.world().EndBatch();
  t.Step();

  auto* gameC = t.world().CreateGameObject("GameC")->AddComponent<game::GameC>();
  t.world().BeginBatch();
  auto* object = t.world().CreateGameObject("Levels");
  auto* provider = object->AddComponent<game::TemplateLevelsProvider>();
  provider->levels = {"Tests/LevelA", "Tests/LevelB"};
  object->AddComponent<game::LevelsController>();
  t.world().EndBatch();
  t.Step();
  EXPECT_EQ(gameC->OnLevelStart.Count(), 1u);

  // Invoked directly on the event, without a level end. Number 3 wraps to 3 % 2 = 1, the second
  // template.
  gameC->OnLevelStart.Invoke(3);
  EXPECT_EQ(provider->currentLevelIndex, 1);
  ASSERT_TRUE(provider->currentLevel);
  EXPECT_EQ(provider->currentLevel->name(), "Tests/LevelB");
  // Kept only to compare addresses. It must not be dereferenced after Reload, which replaces the
  // object.
  auto* previous = provider->currentLevel.Get();
  provider->Reload();
  t.Step();
  EXPECT_FALSE(t.world().Find("Tests/LevelB") == previous);
  int levelObjects = 0;
  // rfind with position 0 matches only at the start of the name. A total of one means the old copy
  // is gone and the lonely provider has made nothing.
  for (auto* o : t.world().AllObjects()) levelObjects += o->name().rfind("Tests/Level", 0) == 0 ? 1 : 0;
  EXPECT_EQ(levelObjects, 1);

  // The subscription must go with the component, or the next level start would call into a
  // destroyed object.
  t.world().Destroy(object);
  t.Step();
  EXPECT_EQ(gameC->OnLevelStart.Count(), 0u);
}

TEST(LevelLoadSystem, TheBonusButtonOpensTheCaseScene) {
  TestWorld t;
  for (int i = 0; i < 3; ++i)
    t.world().RegisterScene(i, "S" + std::to_string(i), [](engine::World&, const engine::Scene&) {});
  t.world().LoadScene(2);
  auto* loader = t.world().CreateGameObject("Loader")->AddComponent<game::LevelLoadSystem>();
  // Posted so that the scene change is asked for from inside a running step and not from between
  // two steps.
  t.world().Post([loader] { loader->LoadBonusScene(); });
  t.Step();
  EXPECT_EQ(t.world().GetActiveScene().buildIndex, 1);
}

}  // namespace
