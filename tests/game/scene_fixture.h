#pragma once

#include <string>

#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/ui/query.h"
#include "game/level/game_scenes.h"
#include "game/save/save_load_system.h"
#include "tests/game/game_fixture.h"

namespace game_test {

// The game's shipped scenes over the SDK's test world, with the ad, consent and A/B modules started by
// the test. With `advertisementEnabled` off the game has no ad module to ask.
class ShippedScenesTest : public GameTest {
 protected:
  explicit ShippedScenesTest(bool advertisementEnabled = true);
  ~ShippedScenesTest() override;

  // Starts the three modules (the ad module only when `ads` is set).
  void StartModules(bool withAds = true);
  // Opens the judge room with "enable_meta" off and steps until the case scene runs.
  void OpenCaseScene();
  bool InScene(int buildIndex);
  // Steps until the active scene is `buildIndex`; false after `seconds` of game time.
  bool StepUntilScene(int buildIndex, double seconds = 20);
  // Taps the visible, interactable control with that name or caption.
  bool Tap(std::string_view nameOrText) { return engine::ui::TapByNameOrText(tw.world(), nameOrText); }
  // The visible text of the object with that name, or "<none>".
  std::string TextOf(std::string_view name);
  bool IsActive(std::string_view name);
  void SetSavedLevel(int level) { game::SLS::Data().Game.Level.Value(level); }
  int Economy() const;
};

}  // namespace game_test
