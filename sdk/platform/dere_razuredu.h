#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "sdk/platform/app_properties.h"
#include "sdk/platform/plix_main_thread_runner.h"

namespace plix::platform {

// The publisher SDK's platform bridge: backend login, stored login and consent records, pending
// analytics events and the main-thread runner. The SDK reaches it through the static `DereRazuredu`.
class IDereRazuredu {
 public:
  virtual ~IDereRazuredu() = default;
  virtual void Initialize(AppProperties appProperties, SessionPropertyDelegate sessionPropertyFetcher,
                          std::shared_ptr<const DereRazureduSettings> settingsOverride) = 0;
  // Safe from any thread: the action runs on the main thread in a later frame.
  virtual void RunFromMainThread(std::function<void()> action) = 0;
  virtual UserLoginData LoginData() const = 0;

  // The consent record in memory; when none is loaded, a new one with every flag off, which is kept.
  // Main thread.
  virtual std::shared_ptr<UserConsentData> ConsentData() = 0;
  // Reloads the consent record from its stored form, replacing the one in memory.
  virtual void LoadConsent() = 0;
  virtual void SaveUserConsentData() = 0;
  // Writes both flags into the consent record and stores it; the backend login that follows (or the new
  // one arranged after a login under way) carries them.
  virtual void UpdateUserConsent(bool adConsent, bool analyticsConsent) = 0;
};

// Stands in for the bridge until it is built: it keeps what it was given, queues main-thread work on
// the SDK's runner and keeps the consent record under its preferences key, but logs nothing in to the
// backend, so nothing raises its events but a test.
class LocalDereRazuredu : public IDereRazuredu {
 public:
  void Initialize(AppProperties appProperties, SessionPropertyDelegate sessionPropertyFetcher,
                  std::shared_ptr<const DereRazureduSettings> settingsOverride) override;
  void RunFromMainThread(std::function<void()> action) override;
  UserLoginData LoginData() const override;
  std::shared_ptr<UserConsentData> ConsentData() override;
  void LoadConsent() override;
  void SaveUserConsentData() override;
  void UpdateUserConsent(bool adConsent, bool analyticsConsent) override;

  static constexpr std::string_view ConsentStorageKey = "plix_platform_UserConsentData";

  // Test controls and what it was given.
  struct ConsentUpdate {
    bool adConsent;
    bool analyticsConsent;
    friend bool operator==(const ConsentUpdate&, const ConsentUpdate&) = default;
  };
  void LoginData(UserLoginData data);
  int InitializeCount() const;
  std::optional<AppProperties> GivenAppProperties() const;
  SessionPropertyDelegate GivenSessionPropertyFetcher() const;
  std::vector<ConsentUpdate> ConsentUpdates() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<UserConsentData> consent_;
  std::vector<ConsentUpdate> consentUpdates_;
  int initializeCount_ = 0;
  std::optional<AppProperties> appProperties_;
  SessionPropertyDelegate sessionPropertyFetcher_;
  std::shared_ptr<MainThreadQueue> runner_;
  UserLoginData loginData_;
};

using IDFAResponseEvent = engine::Event<const std::optional<std::string>& /*advertisingId*/, bool /*trackingEnabled*/,
                                        const std::optional<std::string>& /*errorText*/>;

class DereRazuredu {
 public:
  static void Initialize(AppProperties appProperties, SessionPropertyDelegate sessionPropertyFetcher,
                         std::shared_ptr<const DereRazureduSettings> settingsOverride = nullptr);
  static void RunFromMainThread(std::function<void()> action);
  static plix::platform::UserLoginData UserLoginData();
  // The consent record in memory (see `IDereRazuredu::ConsentData`).
  static std::shared_ptr<plix::platform::UserConsentData> UserConsentData();
  static void LoadConsent();
  static void SaveUserConsentData();
  static void UpdateUserConsent(bool adConsent, bool analyticsConsent);

  // Raised on the main thread after every successful backend login.
  static engine::Event<>& DereRazureduInitialized();
  // Raised when an advertising-id request has its answer; the id may be missing or empty.
  static IDFAResponseEvent& IDFAResponseReceived();

  static std::shared_ptr<IDereRazuredu> Instance();
  // Null puts back a fresh local body.
  static void SetInstance(std::shared_ptr<IDereRazuredu> instance);
  // A fresh local body and no subscribers (tests).
  static void Reset();
};

// The engine's framework calls the SDK makes beside the bridge.
class FrameworkBridge {
 public:
  // The social SDK's ad tracking switch exists on iOS only; on Android this does nothing.
  static void ToggleFacebookTracking(bool enabled);
};

}  // namespace plix::platform
