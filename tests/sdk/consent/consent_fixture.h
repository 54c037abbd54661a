#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/builder.h"
#include "sdk/consent/consent_manager.h"
#include "sdk/core/initialization_steps.h"
#include "tests/sdk/sdk_fixture.h"

namespace consent_test {

using plix::core::ConsentApplicability;
using plix::core::ConsentChangeReason;
using plix::platform::UserConsentData;
using plix_test::Journal;

struct Applied {
  ConsentChangeReason reason;
  ConsentApplicability applicability;
  bool analytics;
  bool ad;
  friend bool operator==(const Applied&, const Applied&) = default;
};

std::ostream& operator<<(std::ostream& out, const Applied& applied);

// The hub with the real consent module, its start-up step under a root step that also waits for a
// held platform step, and stand-in UI, analytics, attribution and ad modules; the real game event,
// game state and data modules come from the SDK's test world.
class ConsentTest : public sdk_test::SdkTest {
 protected:
  ConsentTest();
  ~ConsentTest() override;

  // Stores the consent record as an earlier run left it, and has the bridge read it.
  void StoreConsent(const UserConsentData& record);
  UserConsentData Stored() const;
  // Starts the hub; advertising is switched on unless the test says otherwise.
  void Start(bool advertisementEnabled = true);
  // Reports the platform step and steps until the SDK has started.
  void FinishSdkStart();
  // One of the consent templates, instantiated on a canvas of its own.
  engine::GameObject* Instantiate(std::string_view templatePath);
  bool Tap(std::string_view nameOrText);
  // The data of every popup-result game event.
  std::vector<sdk_test::EventData> PopupResults() const;
  // The journal's consent entries of analytics and attribution, in call order.
  Journal ConsentsPassedOn() const;

  std::shared_ptr<plix::consent::ConsentManager> consent = std::make_shared<plix::consent::ConsentManager>();
  std::shared_ptr<plix::consent::ConsentSettings> consentSettings = std::make_shared<plix::consent::ConsentSettings>();
  std::shared_ptr<plix::core::ConsentInitializationStep> consentStep =
      std::make_shared<plix::core::ConsentInitializationStep>("ConsentInitializationStep");
  std::shared_ptr<sdk_test::HeldStep> platformStep = std::make_shared<sdk_test::HeldStep>("PlatformStep");
  std::shared_ptr<plix::core::SDKInitializationStep> root =
      std::make_shared<plix::core::SDKInitializationStep>("RootInitializationStep");
  std::shared_ptr<plix_test::FakeUIManager> ui;
  std::shared_ptr<plix_test::FakeAnalyticsManager> analytics;
  std::shared_ptr<plix_test::FakeAttributionManager> attribution;
  std::shared_ptr<plix_test::FakeAdManager> ads;
  std::vector<Applied> applied;
};

}  // namespace consent_test
