#pragma once

#include "engine/object.h"
#include "sdk/consent/consent_management_ui.h"

namespace plix::consent {

// A button that chooses the page the consent management screen opens on next.
class ConsentButton : public engine::Component {
 public:
  ConsentManagementUI::PageType page = ConsentManagementUI::PageType::Welcome;

  void OnClick() { ConsentManagementUI::page = page; }
};

}  // namespace plix::consent
