#pragma once

#include <string>
#include <vector>

#include "engine/ui/elements.h"
#include "engine/world.h"
#include "game/level/game_c.h"

namespace game {

// The grid's spacing as a share of its width.
struct ScalableGridLayoutGroupData {
  float spacingPercent = 0;
  float SpacingPercent() const { return spacingPercent; }
};

// A grid with a fixed column count whose cells and spacing follow its own size, when it wakes and every
// frame. Where its sizes would divide by zero (no child row, or one column for the spacing) it leaves
// them as they are.
class ScalableGridLayoutGroup : public engine::ui::GridLayoutGroup {
 public:
  ScalableGridLayoutGroupData data;
  void Refresh();

 protected:
  void Awake() override { Refresh(); }
  void Update() override { Refresh(); }
};

// The testers' console: a level number typed in loads that level's scene.
class QAConsole : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> showQAConsoleButton;
  engine::Ref<engine::GameObject> qaPanel;
  engine::Ref<engine::ui::InputField> levelInputField;
  engine::Ref<engine::ui::Button> loadLevelButton;
  bool isOpen = false;

  void OpenConsole();
  // Text that is not a number stands for 0. A negative level, or one without a scene, is refused with
  // a warning and the saved level stays.
  void LoadLevel();

 protected:
  void Awake() override;
};

}  // namespace game

// The studio's UI kit.
namespace tomvex::ui {

class StarsUI : public engine::Component {
 public:
  std::vector<engine::Ref<engine::ui::Image>> stars;
  std::string starIcon;
  std::string starBackgroundIcon;
  void SetCount(int count);
};

class ProgressBar : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> bar;
  engine::Ref<engine::ui::Text> text;
  std::string format = "{0} %";

  void SetProgress(float progress);
  void SetProgress(int current, int count);
  void InitInternal() { SetProgress(0.0f); }
  void Reset() { SetProgress(0.0f); }
};

class LevelUI : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> levelText;
  std::string levelFormat = "Level {0}";
};

// Base of the tutorial animations: playing shows the object.
class TutorialItem : public engine::Component {
 public:
  virtual void Play();
};

class Tutorial_TapToPlay : public TutorialItem {
 public:
  engine::Ref<engine::GameObject> hand;
  engine::Ref<engine::ui::Image> circle;
  float moveTime = 0.5f;
  float interval = 1;
  void Play() override;

 private:
  engine::Routine Loop();
};

class Tutorial_Swipe : public TutorialItem {
 public:
  engine::Ref<engine::ui::Image> hand;
  float moveTime = 1;
  void Play() override;

 private:
  engine::Routine Loop();
};

class Tutorial_HoldToMove : public TutorialItem {
 public:
  engine::Ref<engine::ui::Image> hand;
  float moveTime = 1;
  float pressTime = 0.2f;
  float interval = 0.5f;
  void Play() override;

 private:
  engine::Routine Loop();
};

class Tutorial_TypeText : public TutorialItem {
 public:
  enum class TimeType { TimeForEachChar, FullTime };
  engine::Ref<engine::ui::Text> text;
  float time = 0.05f;
  TimeType timeType = TimeType::TimeForEachChar;
  void Play() override;

 private:
  engine::Routine Type(std::string full);
};

// Shows the tutorial at the first level start and records it as passed at the level's end.
class TutorialController : public engine::Component {
 public:
  std::vector<engine::Ref<TutorialItem>> tutorialItems;
  int currentTutorialNumber = 0;

  void ShowTutorial(int level);
  // Records the tutorial as passed and saves at once.
  void Pass(bool win);

 protected:
  void Start() override;

 private:
  engine::Ref<game::GameC> controller_;
  engine::EventToken startToken_;
  engine::EventToken endToken_;
};

// Replaces "{0}" and "{1}" in a designer's format with the values.
std::string FormatWith(const std::string& format, const std::string& first, const std::string& second = {});

}  // namespace tomvex::ui
