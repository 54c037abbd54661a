/*
 * Loads levels in two ways: as additive scenes swapped behind a black fade, or as templates that
 * replace the last one at once. The scene path fades in, unloads the old scene, loads the new one,
 * then enables the restart button and fades out.
 */
#include "game/level/level_providers.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/elements.h"
#include "game/level/scene_services.h"

namespace game {
namespace {

void FadeIn(std::function<void()> onEnd) {
  if (auto* menu = FindInScene<IBlackScreenFades>()) {
    menu->BlackScreenFadeIn(std::move(onEnd));
  } else {
    // With no menu to fade, the work still has to start, so it runs at once.
    onEnd();
  }
}

void FadeOut() {
  if (auto* menu = FindInScene<IBlackScreenFades>()) menu->BlackScreenFadeOut(nullptr);
}

void RestartButtonClickable() {
  auto* menu = FindInScene<IBlackScreenFades>();
  if (auto* button = menu ? menu->restartButton() : nullptr) button->interactable(true);
}

}  // namespace

void SceneLevelsProvider::LoadLevel(int number) {
  engine::Ref<SceneLevelsProvider> self(this);
  FadeIn([self, number] {
    if (self) self->StartCoroutine(self->SwapScene(number + 1));
  });
}

void SceneLevelsProvider::Reload() {
  // Before the first load there is no level scene to load again.
  if (currentScene < 0) return;
  engine::Ref<SceneLevelsProvider> self(this);
  FadeIn([self] {
    if (self) self->StartCoroutine(self->SwapScene(self->currentScene));
  });
}

// Build index 0 is not a level: with 4 scenes the count is 3, and levels 0 to 2 are scenes 1 to 3.
int SceneLevelsProvider::LevelsCount() const { return world().sceneCountInBuildSettings() - 1; }

engine::Routine SceneLevelsProvider::SwapScene(int scene) {
  if (currentScene > 0) {
    if (auto unload = world().UnloadSceneAsync(currentScene)) {
      auto unloaded = [unload] { return unload->isDone(); };
      // Waiting here keeps the old level scene from overlapping with the new one.
      co_await engine::WaitUntil{unloaded};
    }
  }
  currentScene = scene;
  auto load = world().LoadSceneAsync(currentScene, engine::LoadSceneMode::Additive);
  auto loaded = [load] { return load->isDone(); };
  co_await engine::WaitUntil{loaded};
  if (activateNewScene) {
    auto scenes = world().LoadedScenes();
    // Takes the second loaded scene as the level, which relies on one other scene being loaded
    // before it.
    if (scenes.size() > 1) world().SetActiveScene(scenes[1]);
  }
  RestartButtonClickable();
  FadeOut();
}

void TemplateLevelsProvider::LoadLevel(int number) {
  // Rejected before anything is destroyed, so a bad number leaves the current level in place.
  if (number < 0 || number >= LevelsCount()) {
    engine::Log::Error("TemplateLevelsProvider: there is no level " + std::to_string(number));
    return;
  }
  currentLevelIndex = number;
  if (currentLevel) engine::Destroy(currentLevel.Get());
  currentLevel = engine::Resources::Instantiate(levels[static_cast<std::size_t>(number)]);
  RestartButtonClickable();
}

}  // namespace game
