/*
 * Opens and closes the panel's popups and announces both through events shared by the process.
 * Init hooks the close button and, in some popups, an SDK error or a disconnect click; Open and
 * Close switch the object and then raise the event by which the view controller shows or hides the
 * popups' container. The handlers hold an engine::Ref and test it first, so a click or error that
 * arrives after the component is gone does nothing.
 */
#include "starlume_sdk/ui/popups.h"

#include "engine/process_instance.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/ui/view_behaviours.h"

namespace starlume::ui {
namespace {

using core::SLLogger;
using core::StarlumeController;

// Kept together so that Reset drops the subscribers of all three events at once, the error popup's
// included.
struct State {
  engine::Event<PopupBaseBehaviour*> popupOpened;
  engine::Event<PopupBaseBehaviour*> popupClosed;
  engine::Event<> errorPopupClosed;
};

// The process's one state; tests put a fresh one in its place.
using StateInstance = engine::StaticInstance<State, &engine::MakeShared<State, State>>;

// Opens the popup on `reason`, while the popup lives.
template <class Popup>
void OpenOnError(Popup* popup, core::ErrorReason reason) {
  StarlumeController::Error().Subscribe(popup, "OpenOnError",
                                        [ref = engine::Ref<Popup>(popup), reason](core::ErrorReason error) {
                                          // Errors of other reasons reach this handler too and are
                                          // passed over. Open is virtual, so ErrorPopup writes its
                                          // text on this path as well.
                                          if (auto* live = ref.Get(); live && error == reason) live->Open();
                                        });
}

}  // namespace

// Fetch the event anew for each use: after Reset, a reference kept from before no longer belongs
// to the current state.
engine::Event<PopupBaseBehaviour*>& PopupBaseBehaviour::PopupOpened() { return StateInstance::Get()->popupOpened; }
engine::Event<PopupBaseBehaviour*>& PopupBaseBehaviour::PopupClosed() { return StateInstance::Get()->popupClosed; }
engine::Event<>& ErrorPopup::ErrorPopupClosed() { return StateInstance::Get()->errorPopupClosed; }

void PopupBaseBehaviour::Init() {
  if (_closeButton) {
    _closeButton->onClick().AddListener(this, "Close", [ref = engine::Ref<PopupBaseBehaviour>(this)] {
      if (auto* popup = ref.Get()) popup->Close();
    });
  }
  SLLogger::Log("[PopupBaseBehaviour] Popup Initialized:" + gameObject().name() + ", Not Opened");
}

// Goes through Close, so PopupClosed is raised even for a popup that was never opened.
void PopupBaseBehaviour::Dispose() { Close(); }

void PopupBaseBehaviour::Open() {
  gameObject().SetActive(true);
  PopupOpened().Invoke(this);
  SLLogger::Log("[PopupBaseBehaviour] Popup Opened:" + gameObject().name());
}

void PopupBaseBehaviour::Close() {
  gameObject().SetActive(false);
  PopupClosed().Invoke(this);
  SLLogger::Log("[PopupBaseBehaviour] Popup Closed:" + gameObject().name());
}

void PopupBaseBehaviour::OnDestroy() {
  // Ends the subscriptions that derived popups make in Init, so they need no OnDestroy of their
  // own for these two events.
  StarlumeController::Error().UnsubscribeAll(this);
  DisconnectWalletBehaviour::DisconnectWalletClicked().UnsubscribeAll(this);
}

void PopupBaseBehaviour::Reset() { StateInstance::Reset(); }

void ErrorPopup::Init() {
  OpenOnError(this, core::ErrorReason::Other);
  PopupBaseBehaviour::Init();
}

void ErrorPopup::Open() {
  if (_errorDescription) _errorDescription->text = ErrorText;
  PopupBaseBehaviour::Open();
}

void ErrorPopup::Close() {
  PopupBaseBehaviour::Close();
  // Raised after the base has hidden the popup and announced PopupClosed.
  ErrorPopupClosed().Invoke();
}

void NoSupportedWalletPopup::Init() {
  OpenOnError(this, core::ErrorReason::NoWallet);
  PopupBaseBehaviour::Init();
}

void DisconnectWalletPopup::Init() {
  DisconnectWalletBehaviour::DisconnectWalletClicked().Subscribe(this, "Close",
                                                                 [ref = engine::Ref<DisconnectWalletPopup>(this)] {
                                                                   if (auto* popup = ref.Get()) popup->Close();
                                                                 });
  PopupBaseBehaviour::Init();
}

void PopupOpenerBehaviour::Awake() {
  if (auto* button = gameObject().GetComponent<engine::ui::Button>()) {
    button->onClick().AddListener([ref = engine::Ref<PopupOpenerBehaviour>(this)] {
      auto* opener = ref.Get();
      // The popup is read at the click and not in Awake, so it may be assigned after the component
      // is added, as the panel template does.
      if (opener && opener->_popupToOpen) opener->_popupToOpen->Open();
    });
  }
}

}  // namespace starlume::ui
