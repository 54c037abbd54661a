#pragma once

#include "engine/object.h"

namespace starlume::api {

// A widget of the SDK on the game's screen. It removes itself when it is created after the SDK was
// switched off or torn down, and once the remote values say the SDK is off.
class StarlumeWidgetBase : public engine::Component {
 public:
  // For designer-made controls: the widget's object shown or hidden.
  void Open();
  void Close();

 protected:
  void Awake() override;
  virtual void OnCreated();
};

// The panel's collapsed form, the control that opens it.
class StarlumeCollapsedWidget : public StarlumeWidgetBase {};

// The widget at the top of the screen that the game shows and hides.
class StarlumeTopSideWidget : public StarlumeWidgetBase {};

}  // namespace starlume::api
