#pragma once

// A world of its own on a manual clock, with the preferences in SQLite in a temporary folder as court
// keeps them, on the device court describes (an Android phone) with its plug-in bridge.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "bench/deadline.h"
#include "engine/clock.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "platform/android/local_android_bridge.h"

namespace bench {

class BenchWorld {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60;

  // `name` names the temporary folder; the clock starts at `start` (the manual clock's own start without
  // one). `error()` says why when the store cannot be opened.
  explicit BenchWorld(const std::string& name, std::optional<engine::UtcTime> start = std::nullopt) {
    // A line for every tracked event would swamp the terminal and time the terminal too.
    engine::Log::SetConsoleWriter([](engine::LogLevel, std::string_view) {});
    // A folder of its own, never one a run before left behind: a stored consent or login from another
    // run would change what the SDK does at its start.
    auto pattern = (std::filesystem::temp_directory_path() / ("court-" + name + "-bench-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
      error_ = "no temporary folder for the bench";
      return;
    }
    dir_ = pattern;
    auto store = engine::SqlitePrefsStore::Open((dir_ / "prefs.sqlite3").string());
    if (!store) {
      error_ = store.error();
      return;
    }
    engine::Prefs::SetStore(std::shared_ptr<engine::IPrefsStore>(std::move(*store)));
    if (auto status = engine::Device::LoadFromAsset(); !status) {
      error_ = "device settings: " + status.error();
      return;
    }
    engine::Device::Update([this](engine::DeviceFacts& facts) {
      facts.platform = engine::RuntimePlatform::Android;
      facts.deviceUniqueIdentifier = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
      // The stand-ins write their files here.
      facts.persistentDataPath = dir_.string();
    });
    standin::android::AndroidBridge::Set(std::make_shared<standin::android::LocalAndroidBridge>());
    clock_ = start ? std::make_shared<engine::ManualClock>(*start) : std::make_shared<engine::ManualClock>();
    world_ = std::make_unique<engine::World>(clock_);
  }

  virtual ~BenchWorld() {
    EndWorld();
    standin::android::AndroidBridge::Set(nullptr);
    engine::Prefs::SetStore(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  BenchWorld(const BenchWorld&) = delete;
  BenchWorld& operator=(const BenchWorld&) = delete;

  const std::string& error() const { return error_; }
  const std::filesystem::path& dir() const { return dir_; }
  engine::World& world() { return *world_; }

  void Frame() {
    clock_->Advance(kFrameSeconds);
    world_->Step();
  }

  // Frames, each with a short real pause for the backend clients' threads, until `pred` holds; false
  // once `kLoadedMachineDeadline` has passed without it.
  template <class Pred>
  bool FramesUntil(Pred pred) {
    return WaitUntil([&] {
      if (pred()) return true;
      Frame();
      return false;
    });
  }

 protected:
  // Ends the world and what runs in it, before what it talks to goes.
  void EndWorld() { world_.reset(); }

  std::string error_;

 private:
  std::filesystem::path dir_;
  std::shared_ptr<engine::ManualClock> clock_;
  std::unique_ptr<engine::World> world_;
};

}  // namespace bench
