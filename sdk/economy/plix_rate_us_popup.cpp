/*
 * Runs the rate-us popup from hidden set-up to answer. Init places the popup and its background on
 * the canvas and wires the buttons, Setup shows both, and either answer closes the popup before
 * reporting the result. Listeners therefore hear the closed event first and the yes or no second.
 */
#include "sdk/economy/plix_rate_us_popup.h"

#include "engine/device.h"
#include "engine/log.h"
#include "sdk/economy/economy_modules.h"
#include "sdk/economy/game_economics_controller.h"

namespace plix::economy {

void PlixRateUsPopup::Init() {
  auto* controller = GameEconomicsController::Instance();
  auto* canvas = controller ? controller->EconomicsCanvas() : nullptr;
  if (auto* background = _backgroundImage.Get()) {
    auto& object = background->gameObject();
    if (canvas) object.transform().SetParent(&canvas->transform(), false);
    if (auto* rect = object.GetComponent<engine::ui::RectTransform>()) {
      // Anchors at opposite corners with a zero size delta make the background exactly as large as
      // its parent, whatever the canvas size.
      rect->anchorMin = {0, 0};
      rect->anchorMax = {1, 1};
      rect->pivot = {0.5f, 0.5f};
      rect->anchoredPosition = {0, 0};
      rect->SetSizeDelta({0, 0});
    }
    // The background is an object of its own on the canvas, so hiding the popup does not hide it;
    // Setup and ClosePopup switch both.
    object.SetActive(false);
  }
  if (auto* cameras = _camerasParent.Get(); cameras && controller && controller->GameEconomicsParent())
    cameras->transform().SetParent(&controller->GameEconomicsParent()->transform());
  if (auto* yes = _yesButton.Get())
    yes->onClick().AddListener(WhileAlive(this, [](PlixRateUsPopup& popup) { popup.OnYesClicked(); }));
  if (auto* no = _noButton.Get())
    no->onClick().AddListener(WhileAlive(this, [](PlixRateUsPopup& popup) { popup.OnNoClicked(); }));
  // Drawn above the other screens: the canvas's last child (moving it out and back puts it at the end).
  if (auto* parent = transform().parent()) {
    transform().SetParent(nullptr, false);
    transform().SetParent(parent, false);
  }
}

void PlixRateUsPopup::Setup() {
  if (auto* background = _backgroundImage.Get()) background->gameObject().SetActive(true);
  gameObject().SetActive(true);
  open_ = true;
  popupOpened_.Invoke();
}

void PlixRateUsPopup::OnYesClicked() {
  // Only the first answer of an opening counts; a further click finds open_ false and does
  // nothing.
  if (!open_) return;
  engine::Log::Info("[GEM] Rate us popup <color=green>YES</color> clicked");
  engine::Application::OpenURL(std::string(StoreLinkPrefix) + engine::Application::identifier());
  ClosePopup();
  resulted_.Invoke(true);
}

void PlixRateUsPopup::OnNoClicked() {
  if (!open_) return;
  engine::Log::Info("[GEM] Rate us popup <color=red>NO</color> clicked");
  ClosePopup();
  resulted_.Invoke(false);
}

void PlixRateUsPopup::ClosePopup() {
  // Cleared before the closed event, so a listener that triggers an answer cannot close the popup
  // again. Calling ClosePopup directly raises no result.
  open_ = false;
  if (auto* background = _backgroundImage.Get()) background->gameObject().SetActive(false);
  gameObject().SetActive(false);
  popupClosed_.Invoke();
}

}  // namespace plix::economy
