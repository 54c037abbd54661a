/*
 * Puts the shared analytics state, the consent flag and the contract settings in place before a
 * test, then resets the controller, the consent and the SDK slot afterwards.
 */
#include "tests/starlume/analytics/analytics_fixture.h"

#include "sdk/platform/dere_razuredu.h"
#include "starlume_sdk/nft/starlume_contract_methods.h"

namespace starlume_test {

using starlume::analytics::StarlumeAnalyticsController;

AnalyticsTest::AnalyticsTest() {
  StarlumeAnalyticsController::Reset();
  standin::app_analytics::AppAnalyticsSdk::Set(appAnalytics);
  plix::platform::DereRazuredu::UserConsentData()->AnalyticsConsent = true;
  starlume::nft::ContractSettings contract;
  contract.NFT_TOKEN_ADDRESS = kNftTokenAddress;
  starlume::nft::StarlumeContractMethods::UseSettings(contract);
  AddDispatcher();
}

AnalyticsTest::~AnalyticsTest() {
  StarlumeAnalyticsController::Reset();
  plix::platform::DereRazuredu::UserConsentData()->AnalyticsConsent = false;
  standin::app_analytics::AppAnalyticsSdk::Set(nullptr);
}

void AnalyticsTest::StartAnalytics() {
  LogIn();
  // Login comes before Init; events sent earlier wait in the sinks and go out from here.
  controller.Init();
}

std::vector<std::string> AnalyticsTest::EventNames() const {
  std::vector<std::string> names;
  for (const auto& event : appAnalytics->Events()) names.push_back(event.name);
  return names;
}

std::vector<services::StoredEvent> AnalyticsTest::Stored(const std::string& name) const {
  std::vector<services::StoredEvent> found;
  for (auto& event : service->Store().Events()) {
    if (event.name == name) found.push_back(std::move(event));
  }
  return found;
}

bool AnalyticsTest::WaitStored(const std::string& name) {
  // Stored is asked afresh at every check, so the wait ends once an event of that name is there.
  // Assert on the result before indexing into Stored(name).
  return StepUntil([&] { return !Stored(name).empty(); });
}

}  // namespace starlume_test
