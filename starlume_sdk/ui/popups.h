#pragma once

#include <string>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/ui/elements.h"
#include "starlume_sdk/core/starlume_controller.h"

namespace starlume::ui {

// A popup of the panel, started and ended by the panel.
class IPop {
 public:
  virtual ~IPop() = default;
  virtual void Init() = 0;
  virtual void Dispose() = 0;
};

// A popup: its close button closes it; opening and closing are announced, so the panel shows its popups'
// container while one is open.
class PopupBaseBehaviour : public engine::Component, public IPop {
 public:
  static engine::Event<PopupBaseBehaviour*>& PopupOpened();
  static engine::Event<PopupBaseBehaviour*>& PopupClosed();

  void Dispose() override;
  void Init() override;
  virtual void Open();
  virtual void Close();

  engine::ui::Button* _closeButton = nullptr;

  // Forgets every subscriber of the popups' class-wide events (tests).
  static void Reset();

 protected:
  void OnDestroy() override;
};

// Opened by the SDK's errors other than a missing wallet app, with its fixed text.
class ErrorPopup : public PopupBaseBehaviour {
 public:
  static constexpr const char* ErrorText = "Something went wrong, please check your internet and restart the app.";
  static engine::Event<>& ErrorPopupClosed();

  void Init() override;
  // Writes the fixed text, then opens.
  void Open() override;
  void Close() override;

  engine::ui::Text* _errorDescription = nullptr;
};

// Opened when no supported wallet app is installed.
class NoSupportedWalletPopup : public PopupBaseBehaviour {
 public:
  void Init() override;
};

// Opened by a designer-made opener; closes when a disconnect button is clicked.
class DisconnectWalletPopup : public PopupBaseBehaviour {
 public:
  void Init() override;
};

// Opened by a designer-made opener.
class OpenYourBrowserPopup : public PopupBaseBehaviour {};

// Opened by the help button, with the designer's help text.
class HelpPopup : public PopupBaseBehaviour {};

// Its button opens `_popupToOpen`.
class PopupOpenerBehaviour : public engine::Component {
 public:
  PopupBaseBehaviour* _popupToOpen = nullptr;

 protected:
  void Awake() override;
};

}  // namespace starlume::ui
