#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/app_analytics/local_app_analytics_sdk.h"
#include "services/store.h"
#include "starlume_sdk/analytics/starlume_analytics_controller.h"
#include "tests/starlume/core/starlume_fixture.h"

namespace starlume_test {

inline constexpr const char* kNftTokenAddress = "0x87cdc2b1dc4ef021e5a7ad25ffa28d1a28e8c912";

// The web3 SDK's analytics against the local SL and the app analytics stand-in, logged in for real.
class AnalyticsTest : public StarlumeLoginTest {
 protected:
  AnalyticsTest();
  ~AnalyticsTest() override;

  // Logs in and initialises the analytics controller.
  void StartAnalytics();
  // The names of the events the app analytics SDK got, in order.
  std::vector<std::string> EventNames() const;
  // The events of that name the local SL accepted.
  std::vector<services::StoredEvent> Stored(const std::string& name) const;
  // Steps until the local SL holds an event of that name.
  bool WaitStored(const std::string& name);

  std::shared_ptr<standin::app_analytics::LocalAppAnalyticsSdk> appAnalytics =
      std::make_shared<standin::app_analytics::LocalAppAnalyticsSdk>();
  starlume::analytics::StarlumeAnalyticsController controller;
};

}  // namespace starlume_test
