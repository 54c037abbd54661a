#pragma once

#include <optional>
#include <vector>

#include "engine/camera.h"
#include "engine/easing.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "game/core/event_bus_system.h"

namespace game {

class DialogSystem;

// The case scene's start button and the pop-in and pop-out of the two speech bubbles and of the answer
// area, following the bus notices and the dialog's stage changes.
class UISystem : public engine::Component, public IStartLevelSubscriber, public IFinishLevelSubscriber {
 public:
  static constexpr float AnswersAfterStart = 3;
  static constexpr float StageChangeDelay = 1;
  static constexpr float AnswersAfterStageChange = 2.5f;

  std::vector<engine::Ref<engine::ui::RectTransform>> firstDialogPopUpList;
  std::vector<engine::Ref<engine::ui::RectTransform>> secondDialogPopUpList;
  std::vector<engine::Ref<engine::ui::RectTransform>> buttonUIList;
  std::vector<engine::Ref<engine::ui::Button>> dialogButtons;
  float scaleDuration = 0.3f;
  engine::Easing performEasing = engine::Ease::OutBack;
  engine::Ref<engine::ui::Button> startButton;
  engine::Ref<engine::GameObject> mainMenuPanel;
  engine::Ref<DialogSystem> dialogSystem;

  // The start button's action: every start subscriber starts the case.
  void InvokeLevelStart();
  void IOnLevelStart() override;
  void IOnFinishLevel() override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void TweenLoopControl(bool isOnlyButtons);
  void SetUIScaleTween(bool isShow);
  void SetUIButtonScale(bool isShow);
  void ShowAnswersAfter(float seconds);

  bool registered_ = false;
};

// Slides a set of screen elements in from the sides when a case starts: when the scene opens each is
// pushed sideways, away from the middle of the screen, and at the start it glides back.
class UIDisplaySystem : public engine::Component, public IStartLevelSubscriber {
 public:
  static constexpr float MinSlideTime = 0.75f;
  static constexpr float MaxSlideTime = 1.75f;

  // Designer settings, set before the object wakes.
  float _positionShift = 500;
  engine::Ref<engine::Camera> _mainCamera;
  // None is a missing array, which is an error: nothing slides.
  std::optional<std::vector<engine::Ref<engine::GameObject>>> _uiObjectsArr;
  engine::Easing moveEasing = engine::Ease::OutQuad;

  const std::vector<engine::Vector3>& _uiDefaultPositionsArr() const { return defaultPositions_; }
  const std::vector<engine::Ref<engine::ui::RectTransform>>& _rectTransforms() const { return rectTransforms_; }

  void IOnLevelStart() override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::vector<engine::Vector3> defaultPositions_;
  std::vector<engine::Ref<engine::ui::RectTransform>> rectTransforms_;
  bool registered_ = false;
};

}  // namespace game
