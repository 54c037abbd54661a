#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/event.h"
#include "sdk/core/module_types.h"

namespace plix::core {

// The contract every SDK module's manager keeps with the hub.
class IModule {
 public:
  virtual ~IModule() = default;
  // Raised when the module has finished its start.
  virtual engine::Event<>& InitCompleted() = 0;
  virtual bool IsInitRequested() const = 0;
  virtual bool IsInitCompleted() const = 0;
  virtual void Dispose() = 0;
  // Once per frame after the SDK has started.
  virtual void Update(float deltaTime) = 0;
  virtual void OnApplicationPause(bool pause) = 0;
  virtual void OnApplicationQuit() = 0;
  // The module's own start-up step, from its settings.
  virtual std::shared_ptr<SDKInitializationStep> GetInitializationStep() = 0;
};

// A manager that the hub hands its settings to, once, in the hub's fixed order.
template <class T>
class IConfigurable {
 public:
  virtual ~IConfigurable() = default;
  virtual void Initialize(std::shared_ptr<T> settings) = 0;
  virtual std::shared_ptr<T> GetSettings() = 0;
};

// A settings installer: the contexts it was made for.
class IContextAwareSettings {
 public:
  virtual ~IContextAwareSettings() = default;
  virtual std::vector<std::string> GetContextKeys() const = 0;
};

// Settings interfaces with nothing of their own: what the module's settings class stands for.
class IConsentSettings {
 public:
  virtual ~IConsentSettings() = default;
};

class IDataSettings {
 public:
  virtual ~IDataSettings() = default;
};

class IGameEventSettings {
 public:
  virtual ~IGameEventSettings() = default;
};

class IGameStateSettings {
 public:
  virtual ~IGameStateSettings() = default;
};

class IMachineLearningSettings {
 public:
  virtual ~IMachineLearningSettings() = default;
};

}  // namespace plix::core
