#pragma once

#include "engine/object.h"

namespace plix::consent {

// A hook for designers' buttons; opening is the UI module's.
class UIConsentPopupOpener : public engine::Component {
 public:
  void OpenPopup() {}
};

}  // namespace plix::consent
