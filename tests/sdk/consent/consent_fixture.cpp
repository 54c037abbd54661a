/*
 * Implements the shared set-up and helpers of the consent tests. The constructor binds the real
 * consent manager and settings next to fake neighbours and records each applied consent; a test
 * may then store an earlier record, call Start and let FinishSdkStart complete the hub. The
 * remaining helpers drive the popup and read back what was stored, dispatched or passed on.
 */
#include "tests/sdk/consent/consent_fixture.h"

#include <algorithm>
#include <ostream>

#include "engine/json.h"
#include "engine/resources.h"
#include "engine/ui/query.h"
#include "sdk/consent/consent_management_ui.h"
#include "sdk/consent/consent_templates.h"
#include "sdk/platform/local_dere_razuredu.h"

namespace consent_test {

using plix::consent::ConsentManagementUI;
using plix::platform::LocalDereRazuredu;

// Lets GoogleTest print readable names when a comparison of applied consents fails.
std::ostream& operator<<(std::ostream& out, const Applied& a) {
  return out << "{" << engine::EnumName(a.reason) << ", " << engine::EnumName(a.applicability) << ", "
             << engine::invariant::ToString(a.analytics) << ", " << engine::invariant::ToString(a.ad) << "}";
}

ConsentTest::ConsentTest() {
  // The consent UI keeps static state, so it is cleared here and again in the destructor;
  // otherwise one test's state would reach the next.
  ConsentManagementUI::ResetSharedState();
  plix::consent::RegisterConsentTemplates();
  consentSettings->ModuleInitializationStep(consentStep);
  // The root step depends on both, so reporting the platform step alone does not satisfy it.
  root->Dependencies({platformStep, consentStep});
  auto& container = tw.container();
  container.BindInstance<plix::core::IConsentManager>(consent);
  container.BindInstance<plix::core::IConsentSettings>(consentSettings);
  ui = Bind<plix_test::FakeUIManager, plix::core::IUIManager>("ui");
  analytics = Bind<plix_test::FakeAnalyticsManager, plix::core::IAnalyticsManager>("analytics");
  attribution = Bind<plix_test::FakeAttributionManager, plix::core::IAttributionManager>("attribution");
  ads = Bind<plix_test::FakeAdManager, plix::core::IAdManager>("ads");
  consent->ConsentApplied().Subscribe(
      [this](ConsentChangeReason reason, ConsentApplicability applicability, bool analyticsConsent, bool adConsent) {
        applied.push_back({reason, applicability, analyticsConsent, adConsent});
      });
}

ConsentTest::~ConsentTest() { ConsentManagementUI::ResetSharedState(); }

void ConsentTest::StoreConsent(const UserConsentData& record) {
  // Writes under the same key that Stored reads, then has the bridge load it, so the record must
  // be written first.
  engine::Prefs::SetString(plix::platform::StorableData<UserConsentData>::StorageKey(),
                           engine::json::Serialize(record));
  bridge->LoadConsent();
}

UserConsentData ConsentTest::Stored() const {
  auto stored = engine::json::Deserialize<UserConsentData>(
      engine::Prefs::GetString(plix::platform::StorableData<UserConsentData>::StorageKey()));
  // A record that cannot be parsed fails the test without stopping it, and the caller gets a
  // default record.
  EXPECT_TRUE(stored.ok()) << stored.error();
  return stored ? *stored : UserConsentData{};
}

void ConsentTest::Start(bool advertisementEnabled) {
  auto config = std::make_shared<plix::core::PlixGlobalConfig>();
  config->advertisementEnabled = advertisementEnabled;
  StartHub(root, config);
}

void ConsentTest::FinishSdkStart() {
  platformStep->Report();
  // A fatal failure leaves only this function; the calling test carries on after it.
  ASSERT_TRUE(tw.StepUntil([this] { return hub->Started(); }, 20));
}

engine::GameObject* ConsentTest::Instantiate(std::string_view templatePath) {
  // Each call makes its own canvas to hold the new object.
  auto* canvas = engine::ui::MakeCanvas(tw.world(), "TestCanvas", 0);
  return engine::Resources::Instantiate(templatePath, canvas);
}

bool ConsentTest::Tap(std::string_view nameOrText) { return engine::ui::TapByNameOrText(tw.world(), nameOrText); }

std::vector<sdk_test::EventData> ConsentTest::PopupResults() const {
  std::vector<sdk_test::EventData> results;
  for (const auto& event : EventsOf({plix::core::GameEventType::OnPlixConsentPopupResult}))
    results.push_back(event.data);
  return results;
}

Journal ConsentTest::ConsentsPassedOn() const {
  Journal passed;
  // Keeps the journal's order, so tests can check who was told first as well as what was passed
  // on.
  std::copy_if(journal->begin(), journal->end(), std::back_inserter(passed),
               [](const std::string& entry) { return entry.starts_with("SetConsent"); });
  return passed;
}

}  // namespace consent_test
