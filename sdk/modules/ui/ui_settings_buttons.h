#pragma once

#include <string>

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/core/game_event_type.h"
#include "sdk/core/module_enums.h"
#include "sdk/core/module_types.h"
#include "sdk/modules/ui/ui_bus_subscriptions.h"

namespace plix::modules::ui {

// Marks the scene's settings button, under which a settings sub-menu folds out.
class UISettingsButton : public engine::Component {};

// The settings sub-menu: hidden, with its layout closed up to the settings button, until the settings
// button's UI event folds it out; the next one folds it in again.
class UISubSettingsButton : public engine::Component {
 public:
  // Found on the first frame.
  engine::ui::CanvasGroup* canvasGroup = nullptr;
  engine::GameObject* settingsButton = nullptr;
  engine::ui::HorizontalOrVerticalLayoutGroup* group = nullptr;
  float visibleSpacing = 0;
  float hiddenSpacing = 0;

  void ToggleSettingsVisibility(const core::EventData& eventData);

 protected:
  void Start() override;
  void OnDestroy() override { bus_.Clear(); }

 private:
  void SetVisible(bool visible);

  BusSubscriptions bus_;
};

// An on/off button that shows one of two sprites.
class UIToggleButton : public engine::Component {
 public:
  // Designer data: the start value and the two sprites.
  bool isOn = false;
  std::string onSprite;
  std::string offSprite;
  engine::ui::Image* icon = nullptr;

  bool IsOn() const { return isOn; }
  void OnToggle();

 protected:
  void Start() override { ShowSprite(); }

 private:
  void ShowSprite();
};

// A badge on a button, shown and hidden by one game event and one UI event each.
class UIButtonNotification : public engine::Component {
 public:
  // Designer data.
  engine::GameObject* notificationIconContainer = nullptr;
  core::GameEventType showOnGameEvent = core::GameEventType::None;
  core::GameEventType hideOnGameEvent = core::GameEventType::None;
  core::UIEventType showOnUIEvent = core::UIEventType::None;
  core::UIEventType hideOnUIEvent = core::UIEventType::None;

  void ShowNotification(const core::EventData& eventData);
  void HideNotification(const core::EventData& eventData);

 protected:
  // Listens to the four events, once, and hides the badge.
  void Start() override;
  void OnDestroy() override { bus_.Clear(); }

 private:
  BusSubscriptions bus_;
};

}  // namespace plix::modules::ui
