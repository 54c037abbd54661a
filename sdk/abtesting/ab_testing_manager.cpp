/*
 * Answers typed A/B lookups from three sources: the defaults declared in the settings, the
 * provider adapter's values and an override set chosen by key. Initialize fills one cache per type
 * and subscribes to the settings' start-up step; when that step reports, OnInitialized reads the
 * override switch and sets through the same getters and raises the events. The typed getters share
 * Lookup, which needs the key in the cache of the asked type. Until Initialize has filled the
 * caches, a lookup finds no key and gives the type's empty value.
 */
#include "sdk/abtesting/ab_testing_manager.h"

#include <fmt/format.h>

#include "engine/enum_names.h"
#include "engine/json.h"
#include "engine/log.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::abtesting {
namespace {

// A missing hub or config counts as off. The switch is read afresh on every call, so a change to
// it shows in the next lookup.
bool ABTestingEnabled() {
  auto* hub = core::PlixGameManager::Instance();
  return hub && hub->PlixGlobalConfig() && hub->PlixGlobalConfig()->abTestingEnabled;
}

// Each declared key once per type: a later entry with the same key is an error in the asset and is
// left out, so one bad entry does not take the whole module down.
template <class V>
void AddVariants(std::map<std::string, V>& cache, const std::vector<V>& variants) {
  for (auto& variant : variants) {
    if (!cache.try_emplace(variant.VariantKey(), variant).second) {
      engine::Log::Error("[AB TESTING] " + std::string(V::TypeName) + " variant key '" + variant.VariantKey() +
                         "' is declared more than once in the AB Testing settings; its first entry is used.");
    }
  }
}

// A JSON value as override text: strings without quotes, true and false as "True" and "False", null as
// the empty text, anything else as its JSON text.
std::string OverrideText(const engine::json::Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return std::string(engine::invariant::ToString(value.get<bool>()));
  if (value.is_null()) return {};
  return value.dump();
}

engine::Result<std::string> AsString(const PlixConfigValue& value) { return value.StringValue(); }

engine::Result<int> AsInt(const PlixConfigValue& value) { return NarrowToInt(value.LongValue()); }

engine::Result<float> AsFloat(const PlixConfigValue& value) { return NarrowToFloat(value.DoubleValue()); }

engine::Result<bool> AsBool(const PlixConfigValue& value) { return value.BooleanValue(); }

engine::Result<std::int64_t> AsLong(const PlixConfigValue& value) { return value.LongValue(); }

}  // namespace

// The Default set exists from the start and stays empty, so having it in force overrides nothing.
ABTestingManager::ABTestingManager() { _possibleOverrideSets[MLConfigKeys::Default] = {}; }

ABTestingManager::~ABTestingManager() {
  if (auto step = step_.lock()) step->Initialized().UnsubscribeAll(this);
}

void ABTestingManager::Initialize(std::shared_ptr<core::IABTestingSettings> givenSettings) {
  initRequested = true;
  engine::Log::Info("[AB TESTING] AB Testing Manager Initialize");
  settings = std::dynamic_pointer_cast<ABTestingSettings>(givenSettings);
  if (!settings) {
    engine::Log::Error(givenSettings
                           ? "[AB TESTING] The AB Testing settings are not ABTestingSettings; no key is declared."
                           : "[AB TESTING] AB Testing Manager has no settings; no key is declared.");
  }
  SetMLOverrides(MLConfigKeys::Default);
  BuildCaches();
  if (!settings) return;

  auto adapter = settings->ABtestingAdapter();
  if (!adapter)
    engine::Log::Error("[AB TESTING] The AB Testing settings name no adapter; only declared defaults are given.");
  if (adapter && ABTestingEnabled()) adapter->Initialize();

  // On a repeated Initialize the old step must lose its subscription, or it could still run
  // OnInitialized.
  if (auto earlier = step_.lock()) earlier->Initialized().UnsubscribeAll(this);
  auto step = settings->ModuleInitializationStep();
  if (!step) {
    engine::Log::Error(
        "[AB TESTING] The AB Testing settings name no start-up step; the module's start never completes.");
    return;
  }
  step_ = step;
  // The handler holds the manager weakly, so the step does not keep it alive and a signal after
  // its end does nothing. The manager must be owned by a shared_ptr, or weak_from_this is empty
  // and the start never completes.
  step->Initialized().Subscribe(this, "OnInitialized", [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->OnInitialized();
  });
}

void ABTestingManager::BuildCaches() {
  boolCache.clear();
  floatCache.clear();
  intCache.clear();
  longCache.clear();
  stringCache.clear();
  if (!settings) return;
  // The default list goes in before the custom list, so a key in both keeps the default list's
  // entry: 5 there and 8 in the custom list leaves 5. A key under two types lands in both caches.
  AddVariants(boolCache, settings->DefaultBoolVariants());
  AddVariants(boolCache, settings->BoolVariants());
  AddVariants(floatCache, settings->DefaultFloatVariants());
  AddVariants(floatCache, settings->FloatVariants());
  AddVariants(intCache, settings->DefaultIntVariants());
  AddVariants(intCache, settings->IntVariants());
  AddVariants(longCache, settings->DefaultLongVariants());
  AddVariants(longCache, settings->LongVariants());
  AddVariants(stringCache, settings->DefaultStringVariants());
  AddVariants(stringCache, settings->StringVariants());
}

void ABTestingManager::OnInitialized() {
  // Unsubscribing first makes this run once per Initialize: a later signal of the step neither
  // rebuilds the sets nor raises the events again.
  if (auto step = step_.lock()) step->Initialized().Unsubscribe(this, "OnInitialized");
  // On a first start the flag is still false during this read, so the answer cannot come from an
  // override.
  _useMLConfigs = GetBool("useMLConfigs");
  _possibleOverrideSets[MLConfigKeys::AdToleratorTrue] = ParseOverrideSet(GetString("mlAdToleratorTrue"));
  _possibleOverrideSets[MLConfigKeys::AdToleratorFalse] = ParseOverrideSet(GetString("mlAdToleratorFalse"));
  engine::Log::Info("Override sets are ready.");
  // Listeners here already see the finished override sets, but on a first start IsInitCompleted
  // still gives false; it turns true just before InitCompleted is raised.
  remoteConfigsFetched_.Invoke();
  initCompleted = true;
  initCompleted_.Invoke();
}

std::shared_ptr<core::SDKInitializationStep> ABTestingManager::GetInitializationStep() {
  return settings ? settings->ModuleInitializationStep() : nullptr;
}

void ABTestingManager::OnApplicationPause(bool pause) {
  if (!settings || !ABTestingEnabled()) return;
  engine::Log::Info("[AB TESTING] AB Testing Manager Paused");
  if (auto adapter = settings->ABtestingAdapter()) adapter->OnApplicationPause(pause);
}

ABTestingManager::OverrideSet ABTestingManager::ParseOverrideSet(const std::string& text) {
  auto parsed = engine::json::Parse(text);
  std::string error = parsed ? "the text is not a JSON object" : parsed.error();
  if (!parsed || !parsed->is_object()) {
    engine::Log::Error(
        fmt::format("[AB Testing Manager] Could not parse the override set: {}.\n Exception: {}", text, error));
    return {};
  }
  // Values stay text here and are converted only when a typed getter asks, so a value that does
  // not convert spoils its own key and not the set.
  OverrideSet set;
  for (auto it = parsed->begin(); it != parsed->end(); ++it) set[it.key()] = PlixConfigValue(OverrideText(it.value()));
  return set;
}

bool ABTestingManager::SetMLOverrides(MLConfigKeys key) {
  if (!engine::IsDefined(key)) {
    engine::Log::Error(fmt::format("[AB Testing Manager] There is no ML override set {}.", static_cast<int>(key)));
    return false;
  }
  // The current key already starts as Default, so the flag is what lets the first choice of
  // Default count as a change and return true.
  if (overridesInForce_ && key == _currentMLConfigOverride) return false;
  overridesInForce_ = true;
  _currentMLConfigOverride = key;
  engine::Log::Info("[AB Testing Manager] Changed ML overrides to " + engine::EnumName(key));
  return true;
}

// Null means no override: the switch is off, nothing is chosen, the chosen set is not built yet or
// it lacks the key. The pointer leads into the stored set, so it must be used before OnInitialized
// replaces that set.
const PlixConfigValue* ABTestingManager::FindOverride(const std::string& key) const {
  if (!_useMLConfigs || !overridesInForce_) return nullptr;
  auto set = _possibleOverrideSets.find(_currentMLConfigOverride);
  if (set == _possibleOverrideSets.end()) return nullptr;
  auto value = set->second.find(key);
  if (value == set->second.end()) return nullptr;
  engine::Log::Info("[AB Testing Manager] Using ML override for " + key + " : " + value->second.StringValue());
  return &value->second;
}

template <class V, class Ask, class Convert>
typename V::ValueType ABTestingManager::Lookup(const std::map<std::string, V>& cache, const std::string& key, Ask ask,
                                               Convert convert) {
  using T = typename V::ValueType;
  auto variant = cache.find(key);
  if (variant == cache.end()) {
    engine::Log::Warning("[AB TESTING] " + std::string(V::TypeName) + " variant key not found for AB Testing: " + key);
    return T{};
  }
  const T& declared = variant->second.DefaultValue();
  if (!ABTestingEnabled()) return declared;
  auto adapter = settings ? settings->ABtestingAdapter() : nullptr;
  // The provider is asked even when an override will win, because its answer is the fallback. With
  // declared 5, provider 7 and override text 9, GetInt gives 9; if the override does not convert,
  // the error is logged and 7 is given.
  T answer = adapter ? ask(*adapter, key, declared) : declared;
  if (auto* value = FindOverride(key)) {
    auto converted = convert(*value);
    if (converted) return *converted;
    engine::Log::Error(
        fmt::format("ML override value for {} key can not be used.\n Exception: {}", key, converted.error()));
  }
  return answer;
}

std::string ABTestingManager::GetString(const std::string& key) {
  return Lookup(
      stringCache, key,
      [](ABTestingAdapter& a, const std::string& k, const std::string& d) { return a.GetString(k, d); }, AsString);
}

int ABTestingManager::GetInt(const std::string& key) {
  return Lookup(
      intCache, key, [](ABTestingAdapter& a, const std::string& k, int d) { return a.GetInt(k, d); }, AsInt);
}

float ABTestingManager::GetFloat(const std::string& key) {
  return Lookup(
      floatCache, key, [](ABTestingAdapter& a, const std::string& k, float d) { return a.GetFloat(k, d); }, AsFloat);
}

bool ABTestingManager::GetBool(const std::string& key) {
  return Lookup(
      boolCache, key, [](ABTestingAdapter& a, const std::string& k, bool d) { return a.GetBool(k, d); }, AsBool);
}

std::int64_t ABTestingManager::GetLong(const std::string& key) {
  return Lookup(
      longCache, key, [](ABTestingAdapter& a, const std::string& k, std::int64_t d) { return a.GetLong(k, d); },
      AsLong);
}

// Passes the provider's text through without the global switch, the declared defaults or the
// overrides, so it can differ from what the typed getters give.
std::string ABTestingManager::GetRemoteConfigJSON() {
  auto adapter = settings ? settings->ABtestingAdapter() : nullptr;
  return adapter ? adapter->GetKeysJSON() : std::string();
}

}  // namespace plix::abtesting
