#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/core/delegate.h"
#include "sdk/core/module_enums.h"

namespace plix::consent {

// The consent management screen: pages on which the player sets analytics and ad consent and asks
// for a copy or the removal of personal data. Exactly one page shows at a time. The choice, the page to
// open on and the reason the screen was opened are process-wide, shared by every instance of the
// screen; the choice is read again from the stored consent record whenever the screen is enabled.
class ConsentManagementUI : public engine::Component {
 public:
  enum class PageType { Welcome, Details, Reconsider, RequestDataPage, DeleteDataPage, Settings };
  using OnPlixConsentAppliedDelegate =
      core::Delegate<void(core::ConsentChangeReason reason, bool analyticsConsent, bool adConsent)>;

  // Raised when a decision is made on the screen.
  static OnPlixConsentAppliedDelegate::Event& ConsentApplied();
  static inline bool isAnalyticsConsentOn = false;
  static inline bool isAdvertisementConsentOn = false;
  // The page shown when the screen is next enabled.
  static inline PageType page = PageType::Welcome;
  // Why the screen was opened; the UI module sets it when it opens the screen.
  static core::ConsentChangeReason PopupOpenReason() { return popupOpenReason_; }
  static void PopupOpenReason(core::ConsentChangeReason reason) { popupOpenReason_ = reason; }
  // Puts the process-wide state back as a new process has it and drops the event's subscribers.
  static void ResetSharedState();

  // Designer data.
  engine::ui::Text* acceptButtonText = nullptr;
  engine::GameObject* welcomePage = nullptr;
  engine::GameObject* welcomeDetailsPage = nullptr;
  engine::GameObject* reconsiderPage = nullptr;
  engine::GameObject* deleteDataPage = nullptr;
  engine::GameObject* requestDataPage = nullptr;
  engine::GameObject* settingsPage = nullptr;
  std::vector<engine::ui::Toggle*> analyticsToggles;
  std::vector<engine::ui::Toggle*> advertisementToggles;
  engine::ui::InputField* requestDataEmail = nullptr;
  engine::ui::InputField* requestDataPhoneNumber = nullptr;
  engine::ui::InputField* requestDataIdentifier = nullptr;
  engine::ui::InputField* deleteDataEmail = nullptr;
  engine::ui::InputField* deleteDataIdentifier = nullptr;

  void SetupToggles();
  void OpenWelcomePage();
  void OpenDetailsPage();
  void OpenReconsiderPage();
  void OpenRequestDataPage();
  void OpenDeleteDataPage();
  void OpenSettingsPage();
  void SetAnalyticsConsent(bool isOn);
  void SetAdvertisementConsent(bool isOn);
  void UpdateAcceptButtonText();
  void OnDetailsPageAcceptButtonClicked();
  void OnIamSureButtonClicked();
  void AutoGiveAllConsent();
  void CloseConsentPopup();
  void RequestModifyData();
  void DeleteData();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void ShowOnly(engine::GameObject* shown);
  void Hide();
  void Apply(bool analyticsConsent, bool adConsent);

  static inline core::ConsentChangeReason popupOpenReason_ = core::ConsentChangeReason::Forced;
};

}  // namespace plix::consent

template <>
struct engine::EnumNames<plix::consent::ConsentManagementUI::PageType> {
  static constexpr std::array<std::string_view, 6> names{"Welcome",         "Details",        "Reconsider",
                                                         "RequestDataPage", "DeleteDataPage", "Settings"};
};
