#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/event.h"
#include "engine/json.h"

namespace plix::abtesting {

// The A/B module's window on one remote-configuration provider: typed values by key, each with the
// caller's declared default. This base knows no provider and answers every default.
class ABTestingAdapter {
 public:
  virtual ~ABTestingAdapter() = default;

  virtual bool IsAdapterReady() { return isAdapterReady; }
  virtual void Initialize() {}
  virtual void OnApplicationPause(bool /*pauseStatus*/) {}
  virtual void OnApplicationQuit() {}
  virtual int GetInt(const std::string& /*key*/, int defaultValue = 0) { return defaultValue; }
  virtual float GetFloat(const std::string& /*key*/, float defaultValue = 0) { return defaultValue; }
  virtual bool GetBool(const std::string& /*key*/, bool defaultValue = false) { return defaultValue; }
  virtual std::string GetString(const std::string& /*key*/, const std::string& defaultValue = "") {
    return defaultValue;
  }
  virtual std::int64_t GetLong(const std::string& /*key*/, std::int64_t defaultValue = 0) { return defaultValue; }
  // The provider's keys and values as JSON text; empty here.
  virtual std::string GetKeysJSON() { return {}; }

  // Raised when the provider's values are in.
  engine::Event<>& AdapterReady() { return adapterReady_; }

  // The adapter a settings asset names by its class name; null for a name that is none of them.
  static std::shared_ptr<ABTestingAdapter> Create(const std::string& name);

 protected:
  void FireAdapterReady() {
    if (adapterReady_.HasSubscribers()) adapterReady_.Invoke();
  }

  bool isAdapterReady = false;

 private:
  engine::Event<> adapterReady_;
};

}  // namespace plix::abtesting

// A settings asset names its adapter by class name; an absent or null member names none.
template <>
struct engine::json::Codec<std::shared_ptr<plix::abtesting::ABTestingAdapter>> {
  static bool Read(const Json& j, std::shared_ptr<plix::abtesting::ABTestingAdapter>& out, std::string& error) {
    if (j.is_null()) {
      out = nullptr;
      return true;
    }
    if (!j.is_string()) {
      error = "expected the adapter's class name";
      return false;
    }
    auto adapter = plix::abtesting::ABTestingAdapter::Create(j.get<std::string>());
    if (!adapter) {
      error = "unknown adapter '" + j.get<std::string>() + "'";
      return false;
    }
    out = std::move(adapter);
    return true;
  }
};
