/*
 * Builds and tears down the court scene that the dialog tests play in. The constructor registers
 * four effect templates, Case makes a case with predictable texts, and Build starts the hub,
 * finishes the ad and consent modules and then adds services, controller, coins, menu and dialog
 * in that order. Effects, level end, coins and the optional recorder all write to the same
 * journal, so a test can compare the order of events across them.
 */
#include "tests/game/dialog/dialog_fixture.h"

#include "engine/resources.h"
#include "game/characters/level_spawn_system.h"
#include "game/level/level_asset_holder.h"
#include "game/level/vfx_system.h"
#include "game/save/save_load_system.h"
#include "game/screens/text_typing_system.h"

namespace game_test {

DialogTest::DialogTest() {
  for (std::string name : {"Win1", "Win2", "Lose1", "Lose2"}) {
    // The name is copied, as the loop variable is gone by the time an effect is made. The template
    // also holds `this`, so it must not be used after the fixture has ended.
    engine::Resources::RegisterTemplate("Test/" + name, [this, name](engine::World& world, engine::GameObject* parent) {
      notices.push_back("effect " + name);
      return world.CreateGameObject(name, parent);
    });
  }
}

DialogTest::~DialogTest() { engine::Resources::ClearCache(); }

game::LevelAsset DialogTest::Case(int stages) {
  game::LevelAsset asset;
  // The stage number is part of every text, so a test can tell which stage is shown: Case(2) gives
  // "first 0" and "right 0", then "first 1" and "right 1".
  for (int i = 0; i < stages; ++i) {
    asset.DialogsTextSetting.push_back({i, "first " + std::to_string(i), "second " + std::to_string(i)});
    game::DialogButtonSetting answers;
    answers.FirstButtonText = "right " + std::to_string(i);
    answers.SecondButtonText = "wrong " + std::to_string(i);
    answers.FirstButtonBool = true;
    asset.DialogButtonSetting.push_back(answers);
  }
  asset.WinVFXChar1 = "Test/Win1";
  asset.WinVFXChar2 = "Test/Win2";
  asset.LoseVFXChar1 = "Test/Lose1";
  asset.LoseVFXChar2 = "Test/Lose2";
  asset.RestoreStageNumbers();
  return asset;
}

void DialogTest::Build(game::LevelAsset asset, bool withRecorder, bool advertisementEnabled) {
  StartGame(advertisementEnabled);
  // Only the ad and consent modules are finished here. The A/B module is left to the test, which
  // may finish it before or after Build.
  ads->Complete();
  consentModule->Complete();
  auto& world = tw.world();
  CreateSaveSystem();
  world.CreateGameObject("EventBusSystem")->AddComponent<game::EventBusSystem>();
  world.CreateGameObject("LevelAssetHolder")->AddComponent<game::LevelAssetHolder>()->levelAsset = {
      std::make_shared<game::LevelAsset>(std::move(asset))};
  world.CreateGameObject("LevelSpawnSystem")->AddComponent<game::LevelSpawnSystem>();
  world.CreateGameObject("VFXSystem")->AddComponent<game::VFXSystem>();
  controller = world.CreateGameObject("GameC")->AddComponent<game::GameC>();
  controller->OnLevelEnd.Subscribe(
      [this](bool win) { notices.push_back(std::string("LevelEnd ") + (win ? "won" : "lost")); });
  world.CreateGameObject("PlixAnalytics")->AddComponent<game::PlixAnalytics>();
  coins = world.CreateGameObject("Coins")->AddComponent<FakeCoins>();
  coins->notices = &notices;
  // The recorder joins the bus before the dialog component is added below, and the expected
  // journals are written for this order.
  if (withRecorder) {
    auto* recorder = world.CreateGameObject("Recorder")->AddComponent<NoticeRecorder>();
    recorder->notices = &notices;
    game::EventBusSystem::Subscribe(recorder);
  }

  auto* menuCanvas = engine::ui::MakeCanvas(world, "Menu", 50);
  auto* menu = menuCanvas->AddComponent<game::MenuUI>();
  auto* toast = engine::ui::MakeRect(*menuCanvas, "Toast");
  menu->toaster = toast->AddComponent<game::Toaster>();
  // The toast is its own container, so a test can see it move by reading this rectangle's pivot.
  menu->toaster->_container = toast->GetComponent<engine::ui::RectTransform>();

  auto* canvas = engine::ui::MakeCanvas(world, "Dialog", 10);
  dialog = canvas->AddComponent<game::DialogSystem>();
  firstLine = engine::ui::MakeText(*canvas, "FirstLine", "");
  secondLine = engine::ui::MakeText(*canvas, "SecondLine", "");
  for (auto* line : {firstLine, secondLine})
    line->gameObject().AddComponent<game::TextTypingSystem>()->displayDelayTime = 0.01f;
  first = engine::ui::MakeButton(*canvas, "First", "");
  second = engine::ui::MakeButton(*canvas, "Second", "");
  badge = engine::ui::MakeRect(first->gameObject(), "Price");
  dialog->characterOneText = firstLine;
  dialog->characterTwoText = secondLine;
  dialog->firstButton = first;
  dialog->secondButton = second;
  dialog->firstButtonImage = first->gameObject().GetComponent<engine::ui::Image>();
  dialog->secondButtonImage = second->gameObject().GetComponent<engine::ui::Image>();
  // Both start as "green", so a later "blue" or "paid" shows that the dialog changed the picture.
  dialog->firstButtonImage->sprite = "green";
  dialog->secondButtonImage->sprite = "green";
  dialog->firstButtonText = engine::ui::CaptionTextOf(first->gameObject());
  dialog->secondButtonText = engine::ui::CaptionTextOf(second->gameObject());
  dialog->firstButtonDiamantGO = badge;
  dialog->firstButtonDiamantText = engine::ui::MakeText(*badge, "Text", "");
  dialog->forMoneyButtonImage = "paid";
  dialog->blueButtonSprite = "blue";
  // The wait between the two lines: the tests expect only the first line after 0.3 s and both
  // after 0.85 s.
  dialog->delayBetweenDialogs = 0.5f;
  // One step starts the dialog, so button pictures and captions are set when Build returns.
  tw.Step();
}

// Raises the click event itself, without a pointer, so the dialog's handlers have to turn away a
// click that comes at a wrong moment. Any number but 1 clicks the second button.
void DialogTest::Click(int answer) {
  (answer == 1 ? first : second)->onClick().Invoke();
  tw.StepSeconds(0.1);
}

}  // namespace game_test
