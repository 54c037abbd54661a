/*
 * Fills and opens pop-ups and passes links to the platform. The rate-us button subscribes to its
 * UI event in Start and gives the subscription up when destroyed; in between, the event activates
 * the pop-up found in the scene.
 */
#include "sdk/modules/ui/ui_popups.h"

#include "engine/device.h"
#include "engine/world.h"
#include "sdk/content/content_item_details.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/modules/ui/ui_shop_content.h"

namespace plix::modules::ui {
void UIPopup::Show(const core::ContentItem& pageContentItem) {
  auto icon = pageContentItem ? pageContentItem->GetDetail<content::IconDetail>() : nullptr;
  auto texts = pageContentItem ? pageContentItem->GetDetail<content::UIPopupDetail>() : nullptr;
  // A missing icon or text detail leaves the elements as they were, and the pop-up still opens.
  if (popupImage && icon) popupImage->sprite = icon->ItemIcon();
  if (texts) {
    if (titleText) titleText->text = texts->Title();
    if (messageText) messageText->text = texts->Message();
    if (confirmationButtonText) confirmationButtonText->text = texts->ConfirmationButtonText();
  }
  gameObject().SetActive(true);
}

void UIRateUsPopup::OnRateUsAccepted() {
  engine::Application::OpenURL(std::string(StoreLinkPrefix) + engine::Application::identifier());
}

void UIRateUsPopupAnimations::Start() {
  ResetScale(iconTransform);
  ResetScale(yesButtonTransform);
  ResetScale(noButtonTransform);
}

void UIRateUsFeeedbackPopupAnimations::Start() {
  ResetScale(iconTransform);
  ResetScale(okButtonTransform);
}

void UIRateUsButton::Start() {
  // The check keeps a repeated Start from subscribing twice.
  if (bus_.Empty()) bus_.OnUIEvent(core::UIEventType::OnRateUsButtonClicked, this, "Open", &UIRateUsButton::Open);
}

void UIRateUsButton::Open(const core::EventData&) {
  if (auto* popup = world().FindObjectOfType<UIRateUsPopup>(true)) popup->gameObject().SetActive(true);
}

void URLOpener::OpenURL(const std::string& url) { engine::Application::OpenURL(url); }

}  // namespace plix::modules::ui
