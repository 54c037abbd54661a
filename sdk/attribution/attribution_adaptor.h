#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/result.h"
#include "sdk/core/i_analytics_manager.h"

namespace plix::attribution {

// One attribution destination of the SDK: a designer asset the attribution module starts and keeps
// informed of pauses and consent. This base does nothing and is never ready.
class AttributionAdaptor {
 public:
  explicit AttributionAdaptor(std::string name = "AttributionAdaptor") : name_(std::move(name)) {}
  virtual ~AttributionAdaptor() = default;
  AttributionAdaptor(const AttributionAdaptor&) = delete;
  AttributionAdaptor& operator=(const AttributionAdaptor&) = delete;

  virtual bool IsAdapterReady() { return false; }
  virtual void Initialize(std::shared_ptr<core::IAttributionSettings> /*settings*/) {}
  virtual void OnApplicationPause(bool /*pauseStatus*/) {}
  virtual void OnModulesLoaded() {}
  virtual void SetConsent(bool isConsentGranted) { this->isConsentGranted = isConsentGranted; }

  bool IsConsentGranted() const { return isConsentGranted; }
  const std::string& Name() const { return name_; }

  // The adaptor a designer asset names by its class name; null for a name that is none of them.
  static std::shared_ptr<AttributionAdaptor> Create(std::string_view className, std::string name);
  // The adaptor described by the asset at `path` ({"type": class name, then the kind's own fields}),
  // named after the asset.
  static engine::Result<std::shared_ptr<AttributionAdaptor>> Load(std::string_view path);

 protected:
  // Reads the kind's own fields from its asset.
  virtual engine::Status ReadAsset(const engine::json::Json& /*asset*/) { return engine::Status::Ok(); }

  bool isConsentGranted = true;

 private:
  std::string name_;
};

}  // namespace plix::attribution

// A settings asset lists its adaptors by asset path; an asset listed twice is one adaptor.
template <>
struct engine::json::Codec<std::vector<std::shared_ptr<plix::attribution::AttributionAdaptor>>> {
  static bool Read(const Json& j, std::vector<std::shared_ptr<plix::attribution::AttributionAdaptor>>& out,
                   std::string& error);
};
