/*
 * Sets up the shipped scenes for a test, and gives it ways to start the modules, step to a scene
 * and look objects up by name. The lookups return a fallback when an object is missing, so a
 * failed check reports a value instead of crashing.
 */
#include "tests/game/scene_fixture.h"

#include "engine/ui/elements.h"
#include "game/level/game_c.h"
#include "game/scene_registration.h"
#include "sdk/economy/game_economics_controller.h"

namespace game_test {

ShippedScenesTest::ShippedScenesTest(bool advertisementEnabled) {
  engine::Resources::ClearCache();
  StartGame(advertisementEnabled);
  game::RegisterGameScenes(tw.world());
}

ShippedScenesTest::~ShippedScenesTest() {
  // A test may have pointed the root elsewhere; the cache is emptied too, so nothing loaded from
  // there reaches the next test.
  engine::Resources::SetRoot({});
  engine::Resources::ClearCache();
}

void ShippedScenesTest::StartModules(bool withAds) {
  if (withAds) ads->Complete();
  consentModule->Complete();
  ab->Complete();
}

void ShippedScenesTest::OpenCaseScene() {
  // Set before the A/B module completes, which is when the game gets its values.
  ab->bools["enable_meta"] = false;
  StartModules();
  tw.world().LoadScene(game::GameScenes::JudgeRoom);
  // A failed ASSERT leaves this helper only; the calling test runs on.
  ASSERT_TRUE(StepUntilScene(game::GameScenes::Case));
  tw.Step(3);
}

bool ShippedScenesTest::InScene(int buildIndex) { return tw.world().GetActiveScene().buildIndex == buildIndex; }

bool ShippedScenesTest::StepUntilScene(int buildIndex, double seconds) {
  int frames = static_cast<int>(seconds / tw.frameSeconds()) + 1;
  return tw.StepUntil([&] { return InScene(buildIndex); }, frames);
}

std::string ShippedScenesTest::TextOf(std::string_view name) {
  auto* object = tw.world().Find(name);
  auto* text = object ? object->GetComponent<engine::ui::Text>() : nullptr;
  return text ? text->text : "<none>";
}

bool ShippedScenesTest::IsActive(std::string_view name) {
  auto* object = tw.world().Find(name);
  return object && object->activeInHierarchy();
}

int ShippedScenesTest::Economy() const {
  auto* economy = plix::economy::GameEconomicsController::Instance();
  // -1 keeps a missing controller apart from a balance of zero.
  return economy ? economy->GetTotalCoins() : -1;
}

}  // namespace game_test
