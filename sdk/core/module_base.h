#pragma once

#include <memory>

#include "engine/event.h"
#include "sdk/core/i_module.h"
#include "sdk/core/sdk_initialization_step.h"

namespace plix::core {

// What most managers share: the two start flags and the `InitCompleted` event, the settings of the
// module's own class (`Settings`, which implements `SettingsInterface`) with the step they name, and
// hooks that do nothing. A manager overrides what it does differently.
template <class Interface, class SettingsInterface, class Settings>
class ModuleBase : public Interface {
 public:
  engine::Event<>& InitCompleted() override { return initCompletedEvent_; }
  bool IsInitRequested() const override { return initRequested; }
  bool IsInitCompleted() const override { return initCompleted; }
  void Dispose() override {}
  void Update(float) override {}
  void OnApplicationPause(bool) override {}
  void OnApplicationQuit() override {}
  std::shared_ptr<SDKInitializationStep> GetInitializationStep() override {
    return settings ? settings->ModuleInitializationStep() : nullptr;
  }
  std::shared_ptr<SettingsInterface> GetSettings() override { return settings; }

 protected:
  // Sets `initCompleted` and raises `InitCompleted`.
  void CompleteInit() {
    initCompleted = true;
    initCompletedEvent_.Invoke();
  }

  std::shared_ptr<Settings> settings;
  bool initRequested = false;
  bool initCompleted = false;

 private:
  engine::Event<> initCompletedEvent_;
};

}  // namespace plix::core
