/*
 * Answers typed settings from remote configuration, with a warning and the caller's default when a
 * reading fails. Initialize subscribes to the A/B module's start-up step, and that step's report
 * marks the adapter ready and fires the ready notification. The getters do not check readiness:
 * they ask the provider at once and hand the result to ReadOr. A shared_ptr must own the adapter
 * before Initialize runs, or the weak reference taken there is empty and the report goes nowhere.
 */
#include "sdk/abtesting/firebase_ab_testing_adapter.h"

#include "engine/json.h"
#include "engine/log.h"
#include "platform/app_analytics/remote_config.h"
#include "sdk/abtesting/plix_config_value.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::abtesting {
namespace {

using standin::app_analytics::RemoteConfig;

constexpr std::string_view kNotParsed = " is not found or can not be parsed. Exception: ";

// The provider's reading of one key, or the warning and the caller's default.
template <class T>
T ReadOr(const std::string& key, T defaultValue, std::string_view typeName, std::string_view afterKey,
         std::string_view readingName, const engine::Result<T>& reading) {
  // Provider errors and narrowing errors arrive in the same Result, so both end in this one
  // warning, such as: int "speed" is not found or can not be parsed. Exception: followed by the
  // error text.
  if (reading) return *reading;
  engine::Log::Warning("[Firebase AB Testing Adapter] " + std::string(typeName) + " \"" + key + "\"" +
                       std::string(afterKey) + reading.error() + "\nplatform::app_analytics::RemoteConfigValue\n  at " +
                       std::string(readingName));
  return defaultValue;
}

}  // namespace

FirebaseABTestingAdapter::~FirebaseABTestingAdapter() {
  // The step can outlive the adapter, so the subscription made under this pointer is withdrawn; an
  // expired step has nothing left to withdraw.
  if (auto step = step_.lock()) step->Initialized().UnsubscribeAll(this);
}

void FirebaseABTestingAdapter::Initialize() {
  isAdapterReady = false;
  // A repeated Initialize drops its earlier subscription first, so one report does not fire the
  // ready notification twice.
  if (auto earlier = step_.lock()) earlier->Initialized().UnsubscribeAll(this);
  auto* hub = core::PlixGameManager::Instance();
  auto abTesting = hub ? hub->ABTestingManager() : nullptr;
  auto step = abTesting ? abTesting->GetInitializationStep() : nullptr;
  if (!step) {
    engine::Log::Warning(
        "[Firebase AB Testing Adapter] The A/B module has no start-up step; the adapter never becomes ready.");
    return;
  }
  step_ = step;
  // The raw pointer serves as the key for UnsubscribeAll, while the callback holds a weak one, so
  // the subscription does not keep the adapter alive.
  step->Initialized().Subscribe(this, "OnStepInitialized", [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->OnStepInitialized();
  });
}

void FirebaseABTestingAdapter::OnStepInitialized() {
  // Set before the notification, so a listener that looks at the flag finds it true.
  isAdapterReady = true;
  FireAdapterReady();
}

void FirebaseABTestingAdapter::OnApplicationPause(bool) {}

void FirebaseABTestingAdapter::OnApplicationQuit() {}

int FirebaseABTestingAdapter::GetInt(const std::string& key, int defaultValue) {
  // The provider reads 64 bits; a value such as 5000000000 fails the narrowing and gives the
  // default, not a cut-off number.
  return ReadOr(key, defaultValue, "int", kNotParsed, "RemoteConfigValue.LongValue",
                NarrowToInt(RemoteConfig::Get()->GetValue(key).LongValue()));
}

float FirebaseABTestingAdapter::GetFloat(const std::string& key, float defaultValue) {
  return ReadOr(key, defaultValue, "float", kNotParsed, "RemoteConfigValue.DoubleValue",
                NarrowToFloat(RemoteConfig::Get()->GetValue(key).DoubleValue()));
}

bool FirebaseABTestingAdapter::GetBool(const std::string& key, bool defaultValue) {
  return ReadOr(key, defaultValue, "bool", kNotParsed, "RemoteConfigValue.BooleanValue",
                RemoteConfig::Get()->GetValue(key).BooleanValue());
}

std::string FirebaseABTestingAdapter::GetString(const std::string& key, const std::string& defaultValue) {
  return ReadOr(key, defaultValue, "string", " is not found. Exception: ", "RemoteConfigValue.StringValue",
                RemoteConfig::Get()->GetValue(key).StringValue());
}

std::int64_t FirebaseABTestingAdapter::GetLong(const std::string& key, std::int64_t defaultValue) {
  return ReadOr(key, defaultValue, "long", kNotParsed, "RemoteConfigValue.LongValue",
                RemoteConfig::Get()->GetValue(key).LongValue());
}

std::string FirebaseABTestingAdapter::GetKeysJSON() {
  auto config = RemoteConfig::Get();
  auto fetched = engine::json::Json::object();
  auto defaults = engine::json::Json::object();
  for (auto& key : config->Keys()) {
    auto value = config->GetValue(key);
    // A key whose text cannot be read stays in the listing with an empty string.
    auto text = value.StringValue().value_or("");
    // Sources other than DefaultValue all count as fetched.
    if (value.Source() == standin::app_analytics::ValueSource::DefaultValue) {
      defaults[key] = text;
    } else {
      fetched[key] = text;
    }
  }
  engine::json::Json keys = engine::json::Json::object();
  keys["fetched"] = std::move(fetched);
  keys["default"] = std::move(defaults);
  return keys.dump(2);
}

}  // namespace plix::abtesting
