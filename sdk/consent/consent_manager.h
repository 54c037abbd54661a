#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "sdk/consent/consent_settings.h"
#include "sdk/core/i_consent_manager.h"
#include "sdk/core/module_base.h"
#include "sdk/core/module_factory.h"

namespace plix::consent {

// The consent module. At start-up its request routine lets a player who accepted the SDK's consent
// popup before through with the decision stored last, and otherwise shows the popup and waits for the
// acceptance. Every decision (from that routine, the popup's refuse button or the consent management
// screen) ends in `ApplyConsent`: the decision is stored in the platform bridge's consent record
// (which logs in to the backend with it), reaches analytics and attribution once the SDK has started
// and the ad network's tracking switch once the ad module has, and `ConsentApplied` is raised.
class ConsentManager : public core::ModuleBase<core::IConsentManager, core::IConsentSettings, ConsentSettings>,
                       public core::ModuleContext<core::module_keys::Consent> {
 public:
  enum class SupportedContextKeys { Android, IOS };

  ConsentManager() = default;
  ConsentManager(const ConsentManager&) = delete;
  ConsentManager& operator=(const ConsentManager&) = delete;
  ~ConsentManager() override;

  // The settings must be a `ConsentSettings` or none; another kind throws std::bad_cast.
  void Initialize(std::shared_ptr<core::IConsentSettings> settings) override;

  core::OnPlixConsentAppliedDelegate::Event& ConsentApplied() override { return consentApplied; }
  void ApplyConsent(core::ConsentChangeReason reason, bool isAnalyticsConsentOn, bool isAdvertisementConsentOn,
                    bool forceApplyAd = false) override;
  engine::Routine RequestConsent() override;

  // A decision made on the consent management screen: marked as collected, stored, then applied.
  void OnConsentApplied(core::ConsentChangeReason reason, bool analyticsConsent, bool adConsent);

 private:
  void Unsubscribe();

  core::OnPlixConsentAppliedDelegate::Event consentApplied;
  std::shared_ptr<core::SDKInitializationStep> subscribedStep_;
};

}  // namespace plix::consent

template <>
struct engine::EnumNames<plix::consent::ConsentManager::SupportedContextKeys> {
  static constexpr std::array<std::string_view, 2> names{"Android", "IOS"};
};
