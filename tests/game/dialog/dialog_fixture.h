#pragma once

#include <memory>
#include <string>

#include "engine/ui/builder.h"
#include "game/core/event_bus_system.h"
#include "game/dialog/dialog_system.h"
#include "game/level/base_analytics.h"
#include "game/level/game_c.h"
#include "game/level/level_asset.h"
#include "game/level/scene_services.h"
#include "game/screens/menu_ui.h"
#include "tests/game/game_fixture.h"

namespace game_test {

// Notes every bus notice it hears in order: "finish", "talk first", "win second", "verdict", "OnWin" ...
class NoticeRecorder : public engine::Component,
                       public game::IStartLevelSubscriber,
                       public game::IFinishLevelSubscriber,
                       public game::ICharacterAnimationSubscriber,
                       public game::IJudgeTalk,
                       public game::ILevelResult {
 public:
  void IOnLevelStart() override { notices->push_back("start"); }
  void IOnFinishLevel() override { notices->push_back("finish"); }
  void TalkAnimation(bool first) override { notices->push_back(std::string("talk ") + Side(first)); }
  void WinAnimation(bool first) override { notices->push_back(std::string("win ") + Side(first)); }
  void LoseAnimation(bool first) override { notices->push_back(std::string("lose ") + Side(first)); }
  void OnFirstCharacterTalk() override { notices->push_back("first talks"); }
  void OnSecondCharacterTalk() override { notices->push_back("second talks"); }
  void OnVerdict() override { notices->push_back("verdict"); }
  void OnWin() override { notices->push_back("OnWin"); }
  void OnLose() override { notices->push_back("OnLose"); }

  Journal* notices = nullptr;

 private:
  static const char* Side(bool first) { return first ? "first" : "second"; }
};

// The game's coin snapshot and counter, as the test sets them.
class FakeCoins : public engine::Component, public game::ICoinSnapshot, public game::ICoinCounter {
 public:
  int SnapshotCoins() const override { return coins; }
  void SetCoins(int amount) override { notices->push_back("SetCoins " + std::to_string(amount)); }
  int coins = 0;
  Journal* notices = nullptr;
};

// A case scene for the court dialog: save, bus, the case in the holder, spawner and effects (each effect
// template notes itself as "effect Win1" ...), the controller, the bridge, a menu with its toast and the
// dialog with its labels and buttons. The dialog starts on the first step.
class DialogTest : public GameTest {
 public:
  // A case of `stages` answer stages with a line each for both litigants; answer 1 is right.
  static game::LevelAsset Case(int stages);

 protected:
  DialogTest();
  ~DialogTest() override;

  // Starts the hub and builds the scene around the case; `withRecorder` registers the notice recorder
  // first.
  void Build(game::LevelAsset asset, bool withRecorder = true, bool advertisementEnabled = true);
  // Clicks an answer (1 or 2) and lets the 0.05 s decision pass.
  void Click(int answer);
  // Steps until the stage's reload, 1 s after an advance.
  void PassStageChange() { tw.StepSeconds(1.05); }

  game::DialogSystem* dialog = nullptr;
  engine::ui::Button* first = nullptr;
  engine::ui::Button* second = nullptr;
  engine::ui::Text* firstLine = nullptr;
  engine::ui::Text* secondLine = nullptr;
  FakeCoins* coins = nullptr;
  game::GameC* controller = nullptr;
  engine::GameObject* badge = nullptr;
  Journal notices;
};

}  // namespace game_test
