#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/sl/wavro_platform_client.h"
#include "platform/android/local_android_bridge.h"
#include "services/sl_service.h"
#include "starlume_sdk/core/main_thread_dispatcher.h"
#include "tests/backend/client_support.h"
#include "tests/sdk/core/plix_fixture.h"
#include "tests/support/test_world.h"

namespace starlume_test {

using namespace std::chrono_literals;
using starlume::core::MainThreadDispatcher;

// What the test assets (tests/fixtures/starlume) hold.
inline constexpr const char* kApiKey = "test-sl-api-key-android";
inline constexpr const char* kDeveloperKey = "test-developer-key-7f3a";
inline constexpr const char* kDebugWallet = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
inline constexpr const char* kDomain = "sl.court.test";
inline constexpr const char* kAdvertisingId = "38400000-8cf0-11bd-b23e-10b96e40000d";

// Puts the web3 SDK's class-wide state back as a new process has it, with the core's classes registered.
void ResetStarlume();

// The web3 SDK on a stepped world beside the publisher SDK's stand-ins, reading a copy of the test assets
// (verbose logs and debug keys on), with the device's advertising-id plug-in as a stand-in.
class StarlumeTest : public plix_test::PlixTest {
 protected:
  StarlumeTest();
  ~StarlumeTest() override;

  // Writes `json` as the asset at `path` ("BaseConfig/BaseConfig") of the copy; empty removes it. The
  // SDK reads the assets anew from then on.
  void WriteAsset(const std::string& path, const std::string& json);
  // A dispatcher on an object of its own, for tests without the controller's template.
  MainThreadDispatcher* AddDispatcher();

  testing_support::TempDir dir;
  std::shared_ptr<standin::android::LocalAndroidBridge> device =
      std::make_shared<standin::android::LocalAndroidBridge>();

 private:
  std::filesystem::path previousRoot_;
};

// Also the local SL over HTTPS and a fresh SL client against it, with its loops' pauses in the test's
// hands.
class StarlumeLoginTest : public StarlumeTest {
 protected:
  StarlumeLoginTest();
  ~StarlumeLoginTest() override;

  // A fresh SL client and login driver, as a new process has them; the stored values stay.
  void NewProcess();
  std::vector<backend::sl::LoginRequest> LoginRequests() const;
  // Steps frames, each with a short real pause for the client's threads, until `pred` holds; false after
  // a generous real-time limit.
  template <class Pred>
  bool StepUntil(Pred pred, std::chrono::seconds limit = 60s) {
    return tw.StepUntilAnswered(std::move(pred), limit);
  }
  // Starts the login driver (a dispatcher must be in the world) and steps until its
  // `WavroPlatformLoggedIn` has been raised once more.
  void LogIn();

  client_support::Pauses pauses;
  std::unique_ptr<services::SlService> service;
  int loggedIn = 0;
};

}  // namespace starlume_test
