#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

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
};

// Stands in for the bridge until it is built: it keeps what it was given and queues main-thread work on
// the SDK's runner, but logs nothing in to the backend, so nothing raises its events but a test.
class LocalDereRazuredu : public IDereRazuredu {
 public:
  void Initialize(AppProperties appProperties, SessionPropertyDelegate sessionPropertyFetcher,
                  std::shared_ptr<const DereRazureduSettings> settingsOverride) override;
  void RunFromMainThread(std::function<void()> action) override;
  UserLoginData LoginData() const override;

  // Test controls and what it was given.
  void LoginData(UserLoginData data);
  int InitializeCount() const;
  std::optional<AppProperties> GivenAppProperties() const;
  SessionPropertyDelegate GivenSessionPropertyFetcher() const;

 private:
  mutable std::mutex mutex_;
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

}  // namespace plix::platform
