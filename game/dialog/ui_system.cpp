/*
 * Pops the speech bubbles and the answer area in and out with scale tweens, and slides screen
 * elements in from the sides. The start button raises the start notice on the event bus, and both
 * components here answer that same notice as subscribers. After that the dialog's OnUpdateUI event
 * drives a hide-then-show cycle for each stage. Delayed steps run as tween callbacks linked to the
 * component, and each checks its reference again before using it.
 */
#include "game/dialog/ui_system.h"

#include "engine/log.h"
#include "engine/random.h"
#include "engine/tween.h"
#include "game/core/tween_extensions.h"
#include "game/dialog/dialog_system.h"

namespace game {
namespace {

void ScaleAll(const std::vector<engine::Ref<engine::ui::RectTransform>>& rects, bool show, float duration,
              const engine::Easing& easing) {
  for (const auto& rect : rects) {
    if (rect) engine::Tweens::Scale(rect->transform(), show ? 1.0f : 0.0f, duration).SetEase(easing);
  }
}

}  // namespace

void UISystem::Start() {
  EventBusSystem::Subscribe(this);
  registered_ = true;
  engine::Ref<UISystem> self(this);
  if (startButton)
    startButton->onClick().AddListener([self] {
      if (self) self->InvokeLevelStart();
    });
  if (dialogSystem)
    dialogSystem->OnUpdateUI.Subscribe(this, "TweenLoopControl", [self](bool isOnlyButtons) {
      if (self) self->TweenLoopControl(isOnlyButtons);
    });
}

void UISystem::OnDestroy() {
  // Start sets registered_, so an object destroyed before its first frame does not try to leave a
  // bus it never joined.
  if (registered_) EventBusSystem::DeSubscribe(this);
  if (dialogSystem) dialogSystem->OnUpdateUI.Unsubscribe(this, "TweenLoopControl");
}

void UISystem::InvokeLevelStart() {
  EventBusSystem::CallEvent<IStartLevelSubscriber>([](IStartLevelSubscriber& s) { s.IOnLevelStart(); });
}

void UISystem::IOnLevelStart() {
  SetUIScaleTween(true);
  ShowAnswersAfter(AnswersAfterStart);
  if (mainMenuPanel) mainMenuPanel->SetActive(false);
}

void UISystem::IOnFinishLevel() {
  SetUIScaleTween(false);
  SetUIButtonScale(false);
}

void UISystem::ShowAnswersAfter(float seconds) {
  engine::Ref<UISystem> self(this);
  TweenExtensions::TweenInsertCallback(seconds, [self] {
    if (self) self->SetUIButtonScale(true);
  }).SetLink(self);
}

// First everything shrinks, then the lines return after 1 s and the answers 2.5 s later, 3.5 s
// after the change. A buttons-only change leaves the bubbles hidden.
void UISystem::TweenLoopControl(bool isOnlyButtons) {
  engine::Ref<UISystem> self(this);
  TweenExtensions::TweenInsertCallback(0, [self] {
    if (!self) return;
    self->SetUIScaleTween(false);
    self->SetUIButtonScale(false);
  }).SetLink(self);
  TweenExtensions::TweenInsertCallback(StageChangeDelay, [self, isOnlyButtons] {
    if (!self) return;
    self->ShowAnswersAfter(AnswersAfterStageChange);
    if (!isOnlyButtons) self->SetUIScaleTween(true);
  }).SetLink(self);
}

// The lines are read at the moment of the call, and a bubble whose line is empty keeps its present
// scale.
void UISystem::SetUIScaleTween(bool isShow) {
  if (!dialogSystem) return;
  const auto& lines = dialogSystem->DialogText();
  if (!lines.FirstCharacterText.empty()) ScaleAll(firstDialogPopUpList, isShow, scaleDuration, performEasing);
  if (!lines.SecondCharacterText.empty()) ScaleAll(secondDialogPopUpList, isShow, scaleDuration, performEasing);
}

// Clickability switches at once while the scaling takes scaleDuration, so answers that are
// shrinking away no longer take clicks.
void UISystem::SetUIButtonScale(bool isShow) {
  ScaleAll(buttonUIList, isShow, scaleDuration, performEasing);
  for (const auto& button : dialogButtons) {
    if (button) button->interactable(isShow);
  }
}

// --- slide-in ---

void UIDisplaySystem::Awake() {
  if (!_uiObjectsArr) {
    engine::Log::Error("UIDisplaySystem: the argument 'objects' is missing");
    return;
  }
  for (const auto& object : *_uiObjectsArr) {
    if (!object) continue;
    defaultPositions_.push_back(object->transform().position());
    if (auto* rect = object->GetComponent<engine::ui::RectTransform>()) rectTransforms_.emplace_back(rect);
  }
  for (const auto& rect : rectTransforms_) {
    auto& t = rect->transform();
    auto at = t.position();
    float viewportX = _mainCamera ? _mainCamera->ScreenToViewportPoint(at).x : 0;
    // An element at viewport x 0.2 moves left by the shift and one at 0.8 moves right; exactly 0.5
    // counts as left, as does everything when no camera is set.
    at.x += viewportX <= 0.5f ? -_positionShift : _positionShift;
    t.position(at);
  }
}

void UIDisplaySystem::Start() {
  EventBusSystem::Subscribe(this);
  registered_ = true;
}

void UIDisplaySystem::OnDestroy() {
  if (registered_) EventBusSystem::DeSubscribe(this);
}

void UIDisplaySystem::IOnLevelStart() {
  auto count = std::min(rectTransforms_.size(), defaultPositions_.size());
  for (std::size_t j = 0; j < count; ++j) {
    const auto& rect = rectTransforms_[j];
    if (!rect) continue;
    float duration = engine::Random::Range(MinSlideTime, MaxSlideTime);
    engine::Tweens::MoveX(rect->transform(), defaultPositions_[j].x, duration).SetEase(moveEasing);
  }
}

}  // namespace game
