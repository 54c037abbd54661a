#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/event.h"
#include "sdk/abtesting/ab_testing_settings.h"
#include "sdk/abtesting/ab_variant.h"
#include "sdk/abtesting/plix_config_value.h"
#include "sdk/core/i_ab_testing_manager.h"
#include "sdk/core/module_enums.h"
#include "sdk/core/module_factory.h"

namespace plix::abtesting {

// The A/B module: typed remote values of the keys its settings declare. The provider adapter is asked
// for each value with the declared default; while the remote switch "useMLConfigs" is on, the override
// set in force (chosen by the ad module from the player model) wins over the provider's answer. With
// the global A/B switch off only the declared defaults are given. The module completes its start when
// its start-up step reports: it then builds the override sets and raises `RemoteConfigsFetched` and
// `InitCompleted`, once each.
class ABTestingManager : public core::IABTestingManager,
                         public core::ModuleContext<core::module_keys::ABTesting>,
                         public std::enable_shared_from_this<ABTestingManager> {
 public:
  enum class SupportedContextKeys { Base };
  using MLConfigKeys = core::MLConfigKeys;
  // Key to value, as parsed from a JSON object.
  using OverrideSet = std::map<std::string, PlixConfigValue>;

  ABTestingManager();
  ~ABTestingManager() override;

  // A flat JSON object of remote keys; anything else gives an error line and the empty set.
  static OverrideSet ParseOverrideSet(const std::string& text);

  engine::Event<>& InitCompleted() override { return initCompleted_; }
  bool IsInitRequested() const override { return initRequested; }
  bool IsInitCompleted() const override { return initCompleted; }
  void Dispose() override {}
  void Update(float) override {}
  void OnApplicationPause(bool pause) override;
  void OnApplicationQuit() override {}
  std::shared_ptr<core::SDKInitializationStep> GetInitializationStep() override;

  // The settings must be `ABTestingSettings`; others, or none, leave every key undeclared.
  void Initialize(std::shared_ptr<core::IABTestingSettings> settings) override;
  std::shared_ptr<core::IABTestingSettings> GetSettings() override { return settings; }

  engine::Event<>& RemoteConfigsFetched() override { return remoteConfigsFetched_; }
  std::string GetString(const std::string& key) override;
  int GetInt(const std::string& key) override;
  float GetFloat(const std::string& key) override;
  bool GetBool(const std::string& key) override;
  std::int64_t GetLong(const std::string& key) override;
  bool HasString(const std::string& key) override { return stringCache.count(key) != 0; }
  bool HasInt(const std::string& key) override { return intCache.count(key) != 0; }
  bool HasFloat(const std::string& key) override { return floatCache.count(key) != 0; }
  bool HasBool(const std::string& key) override { return boolCache.count(key) != 0; }
  bool HasLong(const std::string& key) override { return longCache.count(key) != 0; }
  // Puts the override set of `key` in force; false when it already is.
  bool SetMLOverrides(MLConfigKeys key) override;
  std::string GetRemoteConfigJSON() override;

  // "useMLConfigs" as read when the start completed.
  bool UseMLConfigs() const { return _useMLConfigs; }

 private:
  template <class V, class Ask, class Convert>
  typename V::ValueType Lookup(const std::map<std::string, V>& cache, const std::string& key, Ask ask, Convert convert);
  const PlixConfigValue* FindOverride(const std::string& key) const;
  void BuildCaches();
  void OnInitialized();

  std::shared_ptr<ABTestingSettings> settings;
  std::map<std::string, ABVariantBool> boolCache;
  std::map<std::string, ABVariantFloat> floatCache;
  std::map<std::string, ABVariantInt> intCache;
  std::map<std::string, ABVariantLong> longCache;
  std::map<std::string, ABVariantString> stringCache;
  // The set in force is found by its key, so a set built after it was chosen is the one used.
  bool overridesInForce_ = false;
  MLConfigKeys _currentMLConfigOverride = MLConfigKeys::Default;
  std::map<MLConfigKeys, OverrideSet> _possibleOverrideSets;
  bool initCompleted = false;
  bool initRequested = false;
  bool _useMLConfigs = false;
  std::weak_ptr<core::SDKInitializationStep> step_;
  engine::Event<> initCompleted_;
  engine::Event<> remoteConfigsFetched_;
};

}  // namespace plix::abtesting
