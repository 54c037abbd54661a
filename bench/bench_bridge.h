#pragma once

// The platform bridge initialised on a world of its own, logged in to a local Kelto over HTTPS or
// with the service out of reach, with the preferences in SQLite in a temporary folder as court keeps them.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "backend/kelto/dere_razuredu_client.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "platform/android/local_android_bridge.h"
#include "sdk/platform/dere_razuredu.h"
#include "services/kelto_service.h"

namespace bench {

class BenchBridge {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60;
  // The bridge's login aimed at a port nobody listens on, so that every tracked event stays pending.
  struct Unreachable {};

  // Logged in to a local Kelto that sends batches of up to `batchSize` events; `name` names the
  // temporary folder.
  BenchBridge(const std::string& name, int batchSize) {
    if (!Prepare(name)) return;
    services::KeltoServiceSettings serviceSettings;
    serviceSettings.apiKeys = {kKey};
    serviceSettings.batchSize = batchSize;
    services::KeltoService::Options options;
    options.dataDir = dir_ / "kelto";
    options.domain = kDomain;
    options.settings = serviceSettings;
    auto service = services::KeltoService::Start(options);
    if (!service) {
      error_ = service.error();
      return;
    }
    service_ = std::move(*service);
    bool initialized = false;
    // After the bridge's reset, which forgets its event's subscribers; the login ends in a later frame.
    Initialize(service_->TransportSettings(), false);
    plix::platform::DereRazuredu::DereRazureduInitialized().Subscribe([&initialized] { initialized = true; });
    if (!FramesUntil([&initialized] { return initialized; })) error_ = "the bridge did not log in to the local Kelto";
    plix::platform::DereRazuredu::DereRazureduInitialized().Clear();
  }

  BenchBridge(const std::string& name, Unreachable) {
    if (!Prepare(name)) return;
    backend::runtime::HttpTransportSettings unreachable;
    for (const auto& host : services::KeltoService::HostsFor(kDomain)) {
      unreachable.routes.push_back({host, 443, "127.0.0.1", 1});
    }
    Initialize(unreachable, true);
  }

  ~BenchBridge() {
    plix::platform::DereRazuredu::Reset();
    backend::kelto::DereRazureduClient::Close();
    backend::kelto::DereRazureduClient::Reset();
    if (service_) service_->Stop();
    service_.reset();
    standin::android::AndroidBridge::Set(nullptr);
    world_.reset();
    engine::Prefs::SetStore(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  BenchBridge(const BenchBridge&) = delete;
  BenchBridge& operator=(const BenchBridge&) = delete;

  const std::string& error() const { return error_; }
  engine::World& world() { return *world_; }

  void Frame() {
    clock_->Advance(kFrameSeconds);
    world_->Step();
  }

  // Frames, each with a short real pause for the client's threads, until `pred` holds; false after a
  // generous limit.
  template <class Pred>
  bool FramesUntil(Pred pred) {
    using namespace std::chrono_literals;
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  // Frames until Kelto has accepted every pending event and the bridge has deleted their stored copies.
  bool Drain() {
    return FramesUntil(
        [] { return plix::platform::DereRazuredu::PendingAnalyticsEvents().empty() && NoStoredEvents(); });
  }

 private:
  static constexpr const char* kDomain = "kelto.court.bench";
  static constexpr const char* kKey = "bench-kelto-android";

  // The temporary folder, the preferences in SQLite there, an Android device and its plug-in bridge;
  // false (with the error) when the store cannot be opened.
  bool Prepare(const std::string& name) {
    // A line for every tracked event would swamp the terminal and time the terminal too.
    engine::Log::SetConsoleWriter([](engine::LogLevel, std::string_view) {});
    dir_ = std::filesystem::temp_directory_path() / ("court-" + name + "-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    auto store = engine::SqlitePrefsStore::Open((dir_ / "prefs.sqlite3").string());
    if (!store) {
      error_ = store.error();
      return false;
    }
    engine::Prefs::SetStore(std::shared_ptr<engine::IPrefsStore>(std::move(*store)));
    engine::Device::Update([](engine::DeviceFacts& facts) {
      facts.platform = engine::RuntimePlatform::Android;
      facts.deviceUniqueIdentifier = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    });
    standin::android::AndroidBridge::Set(std::make_shared<standin::android::LocalAndroidBridge>());
    return true;
  }

  // A world of its own and the bridge initialised over `transport`, with consent given.
  void Initialize(const backend::runtime::HttpTransportSettings& transport, bool firstSession) {
    using backend::kelto::DereRazureduClient;
    using plix::platform::DereRazuredu;
    clock_ = std::make_shared<engine::ManualClock>();
    world_ = std::make_unique<engine::World>(clock_);
    DereRazureduClient::Reset({kDomain, transport, {}});
    DereRazuredu::Reset();
    auto settings = std::make_shared<plix::platform::DereRazureduSettings>();
    settings->ApiKeyAndroid = kKey;
    settings->Environment = plix::platform::EnvironmentMode::Live;
    DereRazuredu::Initialize(
        plix::platform::AppProperties{"2.0.0", 42, 1700000000000},
        [firstSession] {
          return plix::platform::PlixSessionProperties{4242, firstSession};
        },
        settings);
    DereRazuredu::UpdateUserConsent(true, true);
  }

  static bool NoStoredEvents() {
    for (const auto& [key, value] : engine::Prefs::Store().Entries()) {
      if (key.starts_with("plix_event_")) return false;
    }
    return true;
  }

  std::filesystem::path dir_;
  std::unique_ptr<services::KeltoService> service_;
  std::shared_ptr<engine::ManualClock> clock_;
  std::unique_ptr<engine::World> world_;
  std::string error_;
};

}  // namespace bench
