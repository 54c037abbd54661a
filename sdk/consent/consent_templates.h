/*
 * Defines the names under which the consent screens are registered and the texts they are built
 * with. Each text structure pairs its members with JSON keys, and those for a whole screen also
 * carry the path of their asset. `LoadTexts` uses that path to fill a structure, and falls back to
 * a default-constructed one with empty strings when loading fails. The builders then copy the
 * strings into titles, captions and placeholders.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"

namespace plix::consent {

// Template paths of the two consent screens.
inline constexpr std::string_view NewConsentPopUpTemplate = "NewConsentPopUp";
// A template name, separate from the asset path in `ConsentManagementTexts`, which locates only
// the texts.
inline constexpr std::string_view ConsentManagementPopupTemplate = "ConsentManagementPopup";

// The consent popup's designer texts.
struct NewConsentPopUpTexts {
  static constexpr std::string_view AssetPath = "Plix/Consent/NewConsentPopUp";

  std::string title;
  std::string description;
  std::string yesButtonText;
  std::string noButtonText;

  // Ties each key to its member, so renaming a member leaves the key used in the asset unchanged.
  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("title", &NewConsentPopUpTexts::title),
                           Field("description", &NewConsentPopUpTexts::description),
                           Field("yesButtonText", &NewConsentPopUpTexts::yesButtonText),
                           Field("noButtonText", &NewConsentPopUpTexts::noButtonText));
  }
};

// Has no `AssetPath` because it is only read as a nested part of `ConsentManagementTexts`.
struct ConsentPageTexts {
  std::string title;
  std::string text;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("title", &ConsentPageTexts::title), Field("text", &ConsentPageTexts::text));
  }
};

// The consent management screen's designer texts: each page's title and text, then the captions.
struct ConsentManagementTexts {
  static constexpr std::string_view AssetPath = "Plix/Consent/ConsentManagementPopup";

  ConsentPageTexts welcome;
  ConsentPageTexts details;
  ConsentPageTexts reconsider;
  ConsentPageTexts requestData;
  ConsentPageTexts deleteData;
  ConsentPageTexts settings;
  // Used on both the welcome and the reconsider page, so a change of wording shows on both.
  std::string acceptAllButton;
  std::string chooseButton;
  std::string backButton;
  // This caption and the ad one label the toggles on the details and the settings page alike.
  std::string analyticsToggle;
  std::string advertisementToggle;
  std::string partnersToggle;
  // One line of text is made for each entry, in this order; an empty list leaves the panel without
  // names.
  std::vector<std::string> partners;
  std::string iamSureButton;
  std::string dataCollectionToggle;
  std::string requestDataButton;
  std::string deleteDataButton;
  std::string saveButton;
  std::string closeButton;
  // Shared by the request and the removal page, as is the identifier's; the phone number's serves
  // the request page alone.
  std::string emailPlaceholder;
  std::string phoneNumberPlaceholder;
  std::string identifierPlaceholder;
  std::string sendButton;

  // The details page's accept button has no key here, since its caption is chosen in code.
  static constexpr auto JsonFields() {
    using T = ConsentManagementTexts;
    using engine::json::Field;
    return std::make_tuple(
        Field("welcome", &T::welcome), Field("details", &T::details), Field("reconsider", &T::reconsider),
        Field("requestData", &T::requestData), Field("deleteData", &T::deleteData), Field("settings", &T::settings),
        Field("acceptAllButton", &T::acceptAllButton), Field("chooseButton", &T::chooseButton),
        Field("backButton", &T::backButton), Field("analyticsToggle", &T::analyticsToggle),
        Field("advertisementToggle", &T::advertisementToggle), Field("partnersToggle", &T::partnersToggle),
        Field("partners", &T::partners), Field("iamSureButton", &T::iamSureButton),
        Field("dataCollectionToggle", &T::dataCollectionToggle), Field("requestDataButton", &T::requestDataButton),
        Field("deleteDataButton", &T::deleteDataButton), Field("saveButton", &T::saveButton),
        Field("closeButton", &T::closeButton), Field("emailPlaceholder", &T::emailPlaceholder),
        Field("phoneNumberPlaceholder", &T::phoneNumberPlaceholder),
        Field("identifierPlaceholder", &T::identifierPlaceholder), Field("sendButton", &T::sendButton));
  }
};

// Registers the templates "NewConsentPopUp" and "ConsentManagementPopup". Their texts come from their
// assets; a broken asset gives an error line and a screen without texts, whose buttons are still found
// by their object names.
void RegisterConsentTemplates();

}  // namespace plix::consent
