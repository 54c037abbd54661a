#pragma once

#include <string>
#include <vector>

#include "engine/easing.h"
#include "engine/math.h"
#include "engine/scene_instance.h"
#include "engine/tween.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "game/core/event_bus_system.h"
#include "game/screens/studio_ui.h"

namespace game {

// The case scene's progression map: the case title, the icon row of the current stage of levels with
// the current level pulsing, boss pictures, the fill toward the next bonus scene with the next bonus
// figure, and the game-stage icon. It is built from the stored progress when the scene opens; the bonus
// fill is refreshed at a case end.
class LevelProgressionMetaSystem : public engine::Component, public IFinishLevelSubscriber {
 public:
  static constexpr int GameStages = 3;
  static constexpr int BonusPictureShift = 4;
  static constexpr float BonusFillDelay = 0.5f;
  static constexpr float PulseShrinkAt = 0.5f;

  // The first map made while none lives.
  static LevelProgressionMetaSystem* Instance();

  engine::Ref<engine::ui::Text> caseText;
  std::vector<engine::Ref<engine::ui::Image>> levelIconsList;
  std::vector<engine::Ref<engine::ui::Text>> iconTextList;
  engine::Color currentLevelColor;
  float maxScale = 1.2f;
  float minScale = 1;
  float scaleDuration = 0.5f;
  engine::Easing scaleEasing = engine::Ease::Linear;
  std::vector<engine::Ref<engine::GameObject>> bonusFillAmount;
  std::vector<std::string> bonusCharacterSprites;
  engine::Ref<engine::ui::Image> bonusCharacterIcon;
  std::vector<engine::Ref<engine::ui::Image>> bonusImages;
  engine::Ref<engine::ui::Image> finalProgressionStageObject;
  std::vector<std::string> finalProgressionStageIcons;
  // The saved level (0-based progress), read on the first frame.
  int currentLevel = 0;

  int levelsInStage() const { return static_cast<int>(levelIconsList.size()); }
  // Refreshes the bonus fill; the level is not used.
  void CheckBonusLevel(int level);
  void SetBonusFill();
  void IOnFinishLevel() override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  using Holder = engine::SceneInstance<LevelProgressionMetaSystem, engine::InstancePolicy::FirstWins>;

  void CheckData() const;
  void SetBonusPictures();
  void Pulse(int icon);
  void SetRanges();
  void SetIconRow();
  void SetBonusIcon();
  void SetBonusFillCount();
  void SetGameStageIcon();
  std::string Sprite(const std::vector<std::string>& sprites, int index) const;

  engine::Sequence pulse_;
};

// Hides its own object during the very first case.
class LevelProgressionDisabled : public engine::Component {
 protected:
  void Start() override;
};

// A row of stages, each inactive, in progress or done.
class StageProgress : public engine::Component {
 public:
  struct Stage {
    engine::Ref<engine::ui::Image> image;
    std::string inactiveSprite;
    std::string inProgressSprite;
    std::string doneSprite;

    void Inactive();
    void InProgress();
    void Done();
  };

  std::vector<Stage> stages;

  // Every stage inactive, then the first in progress.
  void Reset();
  // Stage `stage` - 1 done and stage `stage` in progress (a position outside the row is skipped).
  void EndStage(int stage);

 protected:
  void Start() override { Reset(); }
};

// A form with the kit's progress bar, reset when shown.
class StageDemoForm : public engine::Component {
 public:
  engine::Ref<tomvex::ui::ProgressBar> ProgressBar;

  void ShowInternal();
};

}  // namespace game
