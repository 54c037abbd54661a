/*
 * Runs three small pieces of button UI: a settings sub-menu that folds in and out, a button with
 * two sprites, and a notification badge. The sub-menu and the badge subscribe to their events in
 * Start and also put themselves in the hidden state there. The sub-menu keeps no flag of its own:
 * the canvas group's interactable value is the state that each toggle reads and flips.
 */
#include "sdk/modules/ui/ui_settings_buttons.h"

#include "engine/world.h"

namespace plix::modules::ui {

void UISubSettingsButton::Start() {
  auto* marker = world().FindObjectOfType<UISettingsButton>();
  if (!marker) return;
  settingsButton = &marker->gameObject();
  canvasGroup = gameObject().GetComponent<engine::ui::CanvasGroup>();
  if (!canvasGroup) canvasGroup = gameObject().AddComponent<engine::ui::CanvasGroup>();
  auto* parent = transform().parent();
  group = parent ? parent->gameObject().GetComponent<engine::ui::HorizontalOrVerticalLayoutGroup>() : nullptr;
  // Read before SetVisible(false) overwrites the group's spacing; otherwise the unfolded layout
  // would be lost.
  visibleSpacing = group ? group->spacing : 0;
  auto* buttonRect = settingsButton->GetComponent<engine::ui::RectTransform>();
  // A sizeDelta.y of 80 gives a spacing of -80, so entries 80 high in a vertical group land on top
  // of one another.
  hiddenSpacing = buttonRect ? -buttonRect->sizeDelta.y : 0;
  SetVisible(false);
  // Subscribing only to an empty bus keeps a handler from being added twice; a doubled toggle
  // would cancel itself out.
  if (bus_.Empty()) {
    bus_.OnUIEvent(core::UIEventType::OnSettingsButtonClicked, this, "ToggleSettingsVisibility",
                   &UISubSettingsButton::ToggleSettingsVisibility);
  }
}

void UISubSettingsButton::ToggleSettingsVisibility(const core::EventData&) {
  if (canvasGroup) SetVisible(!canvasGroup->interactable);
}

void UISubSettingsButton::SetVisible(bool visible) {
  if (canvasGroup) {
    canvasGroup->alpha = visible ? 1.0f : 0.0f;
    canvasGroup->interactable = visible;
    canvasGroup->blocksRaycasts = visible;
  }
  if (group) group->spacing = visible ? visibleSpacing : hiddenSpacing;
}

void UIToggleButton::OnToggle() {
  isOn = !isOn;
  ShowSprite();
}

void UIToggleButton::ShowSprite() {
  if (icon) icon->sprite = isOn ? onSprite : offSprite;
}

void UIButtonNotification::Start() {
  if (bus_.Empty()) {
    bus_.OnGameEvent(showOnGameEvent, this, "ShowNotification", &UIButtonNotification::ShowNotification);
    bus_.OnGameEvent(hideOnGameEvent, this, "HideNotification", &UIButtonNotification::HideNotification);
    bus_.OnUIEvent(showOnUIEvent, this, "ShowNotification", &UIButtonNotification::ShowNotification);
    bus_.OnUIEvent(hideOnUIEvent, this, "HideNotification", &UIButtonNotification::HideNotification);
  }
  HideNotification(std::nullopt);
}

void UIButtonNotification::ShowNotification(const core::EventData&) {
  if (notificationIconContainer) notificationIconContainer->SetActive(true);
}

void UIButtonNotification::HideNotification(const core::EventData&) {
  if (notificationIconContainer) notificationIconContainer->SetActive(false);
}

}  // namespace plix::modules::ui
