#pragma once

#include <string>

#include "engine/object.h"
#include "engine/ui/elements.h"

namespace plix::consent {

// The SDK's consent popup. It keeps no state of its own: acceptance lives in the consent record.
class NewConsentPopUp : public engine::Component {
 public:
  // Designer data.
  engine::ui::Text* _description = nullptr;
  engine::ui::Text* _yesButtonText = nullptr;
  engine::ui::Text* _noButtonText = nullptr;

  void SetButtonTexts(const std::string& yesButtonText, const std::string& noButtonText,
                      const std::string& descriptionText);
  // Marks the popup as accepted in the stored consent record; the consent module's request routine
  // then applies full consent.
  void OnYesButtonClick();
  // Applies a refusal of both consents at once.
  void OnNoButtonClick();
};

}  // namespace plix::consent
