#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backend/kelto/dere_razuredu_client.h"
#include "sdk/platform/dere_razuredu.h"
#include "sdk/platform/dere_razuredu_settings.h"

namespace plix::platform {

// Stands in for the bridge in tests of the SDK's modules: it keeps what it was given, queues
// main-thread work on the scene's runner and keeps the consent record under its key, but logs nothing
// in and sends nothing, so nothing raises its events but a test.
class LocalDereRazuredu : public IDereRazuredu {
 public:
  void Initialize(std::optional<AppProperties> appProperties, SessionPropertyDelegate sessionPropertyFetcher,
                  std::shared_ptr<const DereRazureduSettings> settingsOverride) override;
  void UpdateUserConsent(bool adConsent, bool analyticsConsent) override;
  void RunFromMainThread(std::function<void()> action) override;
  void TrackAnalyticsEvent(const std::string& eventName, std::optional<AnalyticsParameters> parameters) override;
  UserLoginData LoginData() override;
  std::shared_ptr<UserConsentData> ConsentData() override;
  void LoadConsent() override;
  void SaveUserConsentData() override;
  PlixEventLookup EventLookupData() override { return {}; }
  std::vector<AnalyticsEvent> PendingAnalyticsEvents() const override { return {}; }
  std::string PlatformApiKey() const override { return {}; }
  float LoginDelayTimer() const override { return 1; }
  std::string PlixSDKVersion() const override;
  int BuildNumber() const override;
  std::int64_t AppInstallationTime() const override;
  bool IsInitialized() const override;
  bool PendingLogin() const override { return false; }
  std::optional<plix::platform::AdvertisingInfo> AdvertisingInfo() const override { return std::nullopt; }

  // Test controls and what it was given.
  struct ConsentUpdate {
    bool adConsent;
    bool analyticsConsent;
    friend bool operator==(const ConsentUpdate&, const ConsentUpdate&) = default;
  };
  struct TrackedEvent {
    std::string name;
    std::optional<AnalyticsParameters> parameters;
  };
  void LoginData(UserLoginData data);
  int InitializeCount() const;
  std::optional<AppProperties> GivenAppProperties() const;
  SessionPropertyDelegate GivenSessionPropertyFetcher() const;
  std::vector<ConsentUpdate> ConsentUpdates() const;
  std::vector<TrackedEvent> TrackedEvents() const;

 private:
  mutable std::mutex mutex_;
  int initializeCount_ = 0;
  std::optional<AppProperties> appProperties_;
  SessionPropertyDelegate sessionPropertyFetcher_;
  std::shared_ptr<MainThreadQueue> runner_;
  UserLoginData loginData_;
  StorableData<UserConsentData> consent_;
  std::vector<ConsentUpdate> consentUpdates_;
  std::vector<TrackedEvent> trackedEvents_;
};

}  // namespace plix::platform
