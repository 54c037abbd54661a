/*
 * Builds a local Kelto service from JSON settings and answers its calls from those settings, the
 * accounts and the store. Configuration is read strictly: each level parses its own object, and
 * the first unknown or mistyped member travels up as an error that names its path. `Start` and
 * `Mount` both go through `Make`, which loads the settings asset when the caller gave none and
 * then passes the handler type to `Serve`. In the handler, calls that carry a session ID resolve
 * it through the accounts, and events and data requests go to the store.
 */
#include "services/kelto_service.h"

#include <algorithm>

#include "engine/resources.h"

namespace services {
namespace {

using namespace backend::kelto;
using engine::json::Json;

// Pairs a JSON member name with the setter for it, so that many fields can be read in one loop.
// Going through Thrift setters rather than assigning the members also marks optional fields as
// present.
template <class S>
struct DoubleField {
  const char* name;
  void (S::*set)(const double);
};

// The names are matched exactly, including case. `ModelFromJson` accepts what is listed here and
// nothing else, so a new model field needs a row before a configuration may contain it.
constexpr DoubleField<ModelConfig> kModelFields[] = {
    {"intercept", &ModelConfig::__set_intercept},
    {"ScoreUpto", &ModelConfig::__set_ScoreUpto},
    {"LevelsAttemptedUpto", &ModelConfig::__set_LevelsAttemptedUpto},
    {"LevelsFailedUpto", &ModelConfig::__set_LevelsFailedUpto},
    {"LevelsCompletedUpto", &ModelConfig::__set_LevelsCompletedUpto},
    {"LevelsReachedUpto", &ModelConfig::__set_LevelsReachedUpto},
    {"InterstitialCountUpto", &ModelConfig::__set_InterstitialCountUpto},
    {"RewardedCountUpto", &ModelConfig::__set_RewardedCountUpto},
    {"LevelTimeDifferenceUpto", &ModelConfig::__set_LevelTimeDifferenceUpto},
    {"LevelDurationUpto", &ModelConfig::__set_LevelDurationUpto},
    {"AvgLevelDurationUpto", &ModelConfig::__set_AvgLevelDurationUpto},
    {"AvgDailyLevelsUpto", &ModelConfig::__set_AvgDailyLevelsUpto},
    {"H1_Playtime", &ModelConfig::__set_H1_Playtime},
    {"H1_24_Playtime", &ModelConfig::__set_H1_24_Playtime},
    {"D1_Playtime", &ModelConfig::__set_D1_Playtime},
    {"H1_GamePlays", &ModelConfig::__set_H1_GamePlays},
    {"H1_24_GamePlays", &ModelConfig::__set_H1_24_GamePlays},
    {"D1_GamePlays", &ModelConfig::__set_D1_GamePlays},
    {"H1_24_CompletedLevels", &ModelConfig::__set_H1_24_CompletedLevels},
    {"D1_CompletedLevels", &ModelConfig::__set_D1_CompletedLevels},
    {"InterstitialRevenueUpto", &ModelConfig::__set_InterstitialRevenueUpto},
    {"RewardedRevenueUpto", &ModelConfig::__set_RewardedRevenueUpto},
    {"TotalRevenueUpto", &ModelConfig::__set_TotalRevenueUpto},
    {"LevelsUnknownUpto", &ModelConfig::__set_LevelsUnknownUpto},
    {"LevelsChurnedUpto", &ModelConfig::__set_LevelsChurnedUpto},
    {"BannerRevenueUpto", &ModelConfig::__set_BannerRevenueUpto},
    {"IAPRevenueUpto", &ModelConfig::__set_IAPRevenueUpto},
    {"PadChurnMax", &ModelConfig::__set_PadChurnMax},
    {"PadChurnMin", &ModelConfig::__set_PadChurnMin},
    {"PadChurnNoReturnMax", &ModelConfig::__set_PadChurnNoReturnMax},
    {"PadChurnNoReturnMin", &ModelConfig::__set_PadChurnNoReturnMin},
    {"H1_CompletedLevels", &ModelConfig::__set_H1_CompletedLevels},
};

// Reads the members of `json` that `read` knows; any other member, or a known one of the wrong type,
// is an error naming it.
class ObjectReader {
 public:
  // Keeps a reference to `json`, which must outlive the reader. A value that is not an object is
  // noted here, but reported only by `Finish`, so callers can read their fields without checking
  // after each one.
  ObjectReader(const Json& json, std::string where) : json_(json), where_(std::move(where)) {
    if (!json.is_object()) error_ = where_ + " is not an object";
  }
  // The check looks at how the number was written: 2.0 is refused here, while `Double` takes both
  // 2 and 2.0.
  template <class T>
  void Int(const char* name, void (T::*set)(const int32_t), T& out) {
    Read(name, set, out, &Json::is_number_integer, "a whole number");
  }
  template <class T>
  void Double(const char* name, void (T::*set)(const double), T& out) {
    Read(name, set, out, &Json::is_number, "a number");
  }
  template <class T>
  void Bool(const char* name, void (T::*set)(const bool), T& out) {
    Read(name, set, out, &Json::is_boolean, "true or false");
  }
  // The name is noted even when the member is missing, because `seen_` is the list of known names
  // that `Finish` compares against. Null means absent, which is not an error in itself. A found
  // pointer refers into the caller's JSON.
  const Json* Find(const char* name) {
    seen_.push_back(name);
    auto it = json_.find(name);
    return it == json_.end() ? nullptr : &*it;
  }
  // An earlier error is never overwritten, so the message is about the first problem met and later
  // ones are dropped.
  void Fail(const std::string& name, const std::string& expected) {
    if (error_.empty()) error_ = where_ + "." + name + " must be " + expected;
  }
  // For messages that already carry their full path, such as those from a nested reader.
  void Fail(const std::string& error) {
    if (error_.empty()) error_ = error;
  }
  // Call it after all reads: a member not yet asked for would be taken for an unknown one. With
  // `where_` as "Config", a misspelt "mlConfg" gives "Config.mlConfg is not a field of the
  // configuration". The search for unknown members is skipped when an error is already held.
  engine::Status Finish() {
    if (error_.empty() && json_.is_object()) {
      for (auto& [key, value] : json_.items()) {
        if (std::find(seen_.begin(), seen_.end(), key) == seen_.end()) {
          error_ = where_ + "." + key + " is not a field of the configuration";
          break;
        }
      }
    }
    if (!error_.empty()) return engine::Error{error_};
    return engine::Status::Ok();
  }

 private:
  // `V` is deduced from the setter's parameter, so the JSON value is converted to exactly the type
  // the field takes. `fits` is the JSON type test to pass first; without it the conversion could
  // throw or change the value. An absent member leaves `out` at its default.
  template <class T, class V>
  void Read(const char* name, void (T::*set)(const V), T& out, bool (Json::*fits)() const noexcept,
            const char* expected) {
    if (auto* v = Find(name)) {
      if (((*v).*fits)()) {
        (out.*set)(v->get<V>());
      } else {
        Fail(name, expected);
      }
    }
  }

  const Json& json_;
  std::string where_;
  std::string error_;
  std::vector<std::string> seen_;
};

engine::Result<ModelConfig> ModelFromJson(const Json& json, const std::string& where) {
  ModelConfig model;
  ObjectReader reader(json, where);
  // Each row both reads its field and registers its name, which leaves `Finish` to catch the rest.
  for (const auto& field : kModelFields) reader.Double(field.name, field.set, model);
  if (auto status = reader.Finish(); !status) return engine::Error{status.error()};
  return model;
}

engine::Result<MLConfig> MLFromJson(const Json& json, const std::string& where) {
  MLConfig ml;
  ObjectReader reader(json, where);
  reader.Int("stdDevLevelDuration", &MLConfig::__set_stdDevLevelDuration, ml);
  reader.Int("avgLevelDurationAll", &MLConfig::__set_avgLevelDurationAll, ml);
  reader.Int("avgSumLevelTimesAll", &MLConfig::__set_avgSumLevelTimesAll, ml);
  reader.Double("intercept", &MLConfig::__set_intercept, ml);
  reader.Int("avgLevelDurationAllUsersPerLevel", &MLConfig::__set_avgLevelDurationAllUsersPerLevel, ml);
  // These keys are free names chosen by the configuration, so only their values are checked.
  if (auto* constants = reader.Find("featureConstants")) {
    if (!constants->is_object()) reader.Fail("featureConstants", "an object");
    ::backend::runtime::OrderedMap<std::string, double> values;
    for (auto& [key, value] : constants->items()) {
      if (!value.is_number()) reader.Fail("featureConstants." + key, "a number");
      // The 0.0 for a bad value never gets out: `Fail` has already recorded the error, and
      // `Finish` then discards the whole result.
      values[key] = value.is_number() ? value.get<double>() : 0.0;
    }
    ml.__set_featureConstants(values);
  }
  struct Model {
    const char* name;
    void (MLConfig::*set)(const ModelConfig&);
  };
  // The five models share one parser and differ only in name and setter. A model missing from the
  // JSON is left unset.
  for (const auto& model :
       {Model{"Hardcore", &MLConfig::__set_Hardcore}, Model{"HighValue", &MLConfig::__set_HighValue},
        Model{"SerialChurner", &MLConfig::__set_SerialChurner}, Model{"AdTolerator", &MLConfig::__set_AdTolerator},
        Model{"ChurnReduction", &MLConfig::__set_ChurnReduction}}) {
    if (auto* value = reader.Find(model.name)) {
      auto parsed = ModelFromJson(*value, where + "." + model.name);
      if (!parsed) {
        // The nested error is passed on without a new prefix, since `where` already grew on the
        // way down: a text intercept in the context "default" reads
        // "Config.mlConfig.default.Hardcore.intercept must be a number".
        reader.Fail(parsed.error());
      } else {
        (ml.*model.set)(*parsed);
      }
    }
  }
  if (auto status = reader.Finish(); !status) return engine::Error{status.error()};
  return ml;
}

// All fields may be missing; one that is absent keeps the default of the generated struct.
engine::Result<AdvertisementConfig> AdFromJson(const Json& json, const std::string& where) {
  AdvertisementConfig ad;
  ObjectReader reader(json, where);
  reader.Int("interstitialAdFrequency", &AdvertisementConfig::__set_interstitialAdFrequency, ad);
  reader.Int("interstitialAfterLevel", &AdvertisementConfig::__set_interstitialAfterLevel, ad);
  reader.Int("maxInterstitialPerSession", &AdvertisementConfig::__set_maxInterstitialPerSession, ad);
  reader.Double("skipInterstitialBelowProgress", &AdvertisementConfig::__set_skipInterstitialBelowProgress, ad);
  reader.Bool("skipAfterRewarded", &AdvertisementConfig::__set_skipAfterRewarded, ad);
  if (auto status = reader.Finish(); !status) return engine::Error{status.error()};
  return ad;
}

// Reads an object whose keys are context names, which can be any text, and parses each value with
// `parse`. It stops at the first failure and may leave `out` partly filled, so callers must drop
// the map on error, as both do here.
template <class V, class Parse>
engine::Status ContextsFromJson(const Json& json, const std::string& where,
                                ::backend::runtime::OrderedMap<std::string, V>& out, Parse parse) {
  if (!json.is_object()) return engine::Error{where + " is not an object"};
  for (auto& [context, value] : json.items()) {
    auto parsed = parse(value, where + "." + context);
    if (!parsed) return engine::Error{parsed.error()};
    out[context] = std::move(*parsed);
  }
  return engine::Status::Ok();
}

}  // namespace

engine::Result<Config> KeltoConfigFromJson(const Json& json) {
  Config config;
  ObjectReader reader(json, "Config");
  // An absent section leaves its setter uncalled, while an empty object sets an empty map. The
  // maps are filled locally first, so the configuration receives a section once all its contexts
  // have parsed.
  if (auto* ads = reader.Find("advertisementConfig")) {
    ::backend::runtime::OrderedMap<std::string, AdvertisementConfig> contexts;
    if (auto status = ContextsFromJson(*ads, "Config.advertisementConfig", contexts, AdFromJson); !status) {
      return engine::Error{status.error()};
    }
    config.__set_advertisementConfig(contexts);
  }
  if (auto* ml = reader.Find("mlConfig")) {
    ::backend::runtime::OrderedMap<std::string, MLConfig> contexts;
    if (auto status = ContextsFromJson(*ml, "Config.mlConfig", contexts, MLFromJson); !status) {
      return engine::Error{status.error()};
    }
    config.__set_mlConfig(contexts);
  }
  if (auto status = reader.Finish(); !status) return engine::Error{status.error()};
  return config;
}

engine::Result<KeltoServiceSettings> KeltoServiceSettings::FromJson(const Json& json) {
  KeltoServiceSettings settings;
  // Two passes over the same JSON: the general reader fills the settings, then "Config" goes
  // through the strict reader above. Without a "Config" member, `settings.config` stays as the
  // first pass left it.
  if (auto status = engine::json::FromJson(json, settings); !status) return engine::Error{status.error()};
  if (json.is_object() && json.contains("Config")) {
    auto config = KeltoConfigFromJson(json["Config"]);
    if (!config) return engine::Error{config.error()};
    settings.config = std::move(*config);
  }
  return settings;
}

engine::Result<KeltoServiceSettings> KeltoServiceSettings::Load() {
  auto json = engine::Resources::LoadJson("Services/Kelto");
  if (!json) return engine::Error{json.error()};
  auto settings = FromJson(*json);
  // The asset's name is added here because errors from `FromJson` name just the place inside the
  // JSON.
  if (!settings) return engine::Error{"asset Services/Kelto: " + settings.error()};
  return settings;
}

// The service's answers; the generated processor calls it.
class KeltoService::Handler : public KeltoIf {
 public:
  // Accounts and store are held by reference and must outlive the handler; the settings are its
  // own, so later changes to the caller's copy do not reach it.
  Handler(KeltoServiceSettings settings, Accounts& accounts, ServiceStore& store,
          std::shared_ptr<const engine::IClock> clock)
      : settings_(std::move(settings)), accounts_(accounts), store_(store), clock_(std::move(clock)) {}

  void login(LoginResponse& out, const LoginRequest& req) override {
    // Optional request fields are passed through `IfSet` together with their presence flags, so a
    // field the client left out can be told from one it sent.
    auto login = LogInOrReject<KeltoError>(
        accounts_, {IfSet(req.__isset.apiKey, req.apiKey), IfSet(req.__isset.plixUserID, req.plixUserID),
                    IfSet(req.__isset.authToken, req.authToken), IfSet(req.__isset.deviceToken, req.deviceToken)});
    out.__set_sessionID(login.sessionId);
    out.__set_newUser(login.newUser);
    out.__set_plixUserID(login.userId);
    // Tokens are returned only when the login created a user; for a known user both fields stay
    // unset in the answer.
    if (login.newUser) {
      out.__set_authToken(login.authToken);
      out.__set_deviceToken(login.deviceToken);
    }
    out.__set_config(settings_.config);
    // The offset shifts the reported time without touching the clock: 60000 puts the server one
    // minute ahead, and a negative value puts it behind.
    out.__set_serverTime(NowMs(*clock_) + settings_.serverTimeOffsetMs);
    out.__set_batchSize(settings_.batchSize);
    out.__set_debugPanel(settings_.debugPanel);
  }

  bool trackEvents(const std::string& sessionID, const std::vector<AnalyticsEvent>& events) override {
    return StoreEventsOrReject<KeltoError>(accounts_, store_, sessionID, events);
  }

  bool isConsentNeeded() override { return settings_.consentNeeded; }

  void dataDownloadRequest(DataAccessResponse& out, const std::string& sessionID,
                           const DataAccessInput& params) override {
    // The session is resolved before `Record` runs, as its result is an argument.
    out.__set_ok(Record("download", User(sessionID), params));
  }

  void dataRemovalRequest(DataAccessResponse& out, const std::string& sessionID,
                          const DataAccessInput& params) override {
    // The request is recorded first, and events are removed only if that succeeded, so a request
    // without a contact deletes nothing. If the removal then fails, the answer is not ok although
    // the request stays recorded.
    auto user = User(sessionID);
    bool ok = Record("removal", user, params);
    if (ok && !store_.RemoveEventsOf(user)) ok = false;
    out.__set_ok(ok);
  }

 private:
  std::string User(const std::string& sessionID) { return UserOrReject<KeltoError>(accounts_, sessionID); }

  // A request without any contact to answer to is refused.
  bool Record(const char* kind, const std::string& user, const DataAccessInput& params) {
    // A contact field that is not set counts as empty, the same as one sent as an empty string.
    // Either an email or a phone is enough.
    DataRequest request{kind, user, params.__isset.email ? params.email : "", params.__isset.phone ? params.phone : ""};
    if (request.email.empty() && request.phone.empty()) return false;
    return static_cast<bool>(store_.AddDataRequest(request));
  }

  KeltoServiceSettings settings_;
  Accounts& accounts_;
  ServiceStore& store_;
  std::shared_ptr<const engine::IClock> clock_;
};

// For "kelto.test" this gives "kelto.test" and "sandbox-kelto.test", so one service answers under
// both names.
std::vector<std::string> KeltoService::HostsFor(const std::string& domain) { return {domain, "sandbox-" + domain}; }

engine::Result<std::unique_ptr<KeltoService>> KeltoService::Start(Options options) {
  return Make(nullptr, std::move(options));
}

engine::Result<std::unique_ptr<KeltoService>> KeltoService::Mount(HttpsServer& server, Options options) {
  return Make(&server, std::move(options));
}

engine::Result<std::unique_ptr<KeltoService>> KeltoService::Make(HttpsServer* server, Options options) {
  // Checked before loading anything: an empty domain would otherwise yield the host names "" and
  // "sandbox-".
  if (options.domain.empty()) return engine::Error{"the local Kelto needs a host name"};
  // Settings from the caller win over the asset. They are stored back into `options` because the
  // call to `Serve` below dereferences them.
  if (!options.settings) {
    auto loaded = KeltoServiceSettings::Load();
    if (!loaded) return engine::Error{loaded.error()};
    options.settings = std::move(*loaded);
  }
  std::unique_ptr<KeltoService> service(new KeltoService(HostsFor(options.domain)));
  auto status = service->Serve<KeltoProcessor, Handler, KeltoError>(server, options, *options.settings);
  // On failure the half-started service is destroyed as `service` goes out of scope, and the
  // caller gets only the error.
  if (!status) return engine::Error{status.error()};
  return service;
}

}  // namespace services
