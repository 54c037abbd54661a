/*
 * Turns a settings array of asset paths into live analytics adaptors. The codec at the end calls
 * `Load` once per distinct path; `Load` reads the asset's JSON, and `Create` picks the class from
 * a fixed table by the asset's type text. The start-up step stays a name until `InitStep` is
 * called, so loading needs no step graph.
 */
#include "sdk/analytics/analytics_adaptor.h"

#include <functional>
#include <map>

#include "engine/resources.h"
#include "sdk/analytics/dere_razuredu_analytics_adaptor.h"

namespace plix::analytics {
namespace {

// An adaptor asset's designer data.
struct AdaptorAsset {
  std::string type;
  std::string initStep;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("type", &AdaptorAsset::type), Field("initStep", &AdaptorAsset::initStep));
  }
};

using Factory = std::function<std::shared_ptr<AnalyticsAdaptor>(std::string name)>;

// `Adaptor` must derive from `AnalyticsAdaptor` and be constructible from the name alone.
template <class Adaptor>
Factory Make() {
  return [](std::string name) { return std::make_shared<Adaptor>(std::move(name)); };
}

const std::map<std::string, Factory, std::less<>>& Kinds() {
  // Built on the first call. `std::less<>` lets `Create` search by `string_view` without making a
  // string.
  static const std::map<std::string, Factory, std::less<>> kinds{
      {"AnalyticsAdaptor", Make<AnalyticsAdaptor>()},
      {"DereRazureduAnalyticsAdaptor", Make<DereRazureduAnalyticsAdaptor>()},
  };
  return kinds;
}

// "a/b/Main" gives "Main"; a path without a slash is returned whole.
std::string AssetName(std::string_view path) {
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

AnalyticsAdaptor::AnalyticsAdaptor(std::string name) : name_(std::move(name)) {}

std::shared_ptr<core::SDKInitializationStep> AnalyticsAdaptor::InitStep() const {
  // A step that was set wins over the name. A step found by name is not stored, so each call
  // searches the graph again.
  if (initStep_ || initStep.empty()) return initStep_;
  return core::SDKInitializationStepGraph::Find(initStep);
}

std::shared_ptr<AnalyticsAdaptor> AnalyticsAdaptor::Create(std::string_view className, std::string name) {
  auto kind = Kinds().find(className);
  return kind == Kinds().end() ? nullptr : kind->second(std::move(name));
}

engine::Result<std::shared_ptr<AnalyticsAdaptor>> AnalyticsAdaptor::Load(std::string_view path) {
  auto json = engine::Resources::LoadJson(path);
  if (!json) return engine::Error{json.error()};
  AdaptorAsset asset;
  if (auto status = engine::json::FromJson(*json, asset); !status) {
    return engine::Error{"adaptor " + std::string(path) + ": " + status.error()};
  }
  auto adaptor = Create(asset.type, AssetName(path));
  if (!adaptor) return engine::Error{"adaptor " + std::string(path) + ": unknown kind '" + asset.type + "'"};
  // Only the name is copied, so a misspelt step does not fail the load.
  adaptor->initStep = asset.initStep;
  return adaptor;
}

}  // namespace plix::analytics

bool engine::json::Codec<std::vector<std::shared_ptr<plix::analytics::AnalyticsAdaptor>>>::Read(
    const Json& j, std::vector<std::shared_ptr<plix::analytics::AnalyticsAdaptor>>& out, std::string& error) {
  using plix::analytics::AnalyticsAdaptor;
  if (!j.is_array()) {
    error = "expected an array of adaptor asset paths";
    return false;
  }
  // Keyed by the exact path text and kept for this one read, so separate lists do not share
  // adaptors.
  std::map<std::string, std::shared_ptr<AnalyticsAdaptor>, std::less<>> loaded;
  std::vector<std::shared_ptr<AnalyticsAdaptor>> adaptors;
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_string()) {
      error = "[" + std::to_string(i) + "]: expected an adaptor asset path";
      return false;
    }
    auto path = j[i].get<std::string>();
    auto known = loaded.find(path);
    if (known == loaded.end()) {
      auto adaptor = AnalyticsAdaptor::Load(path);
      if (!adaptor) {
        error = "[" + std::to_string(i) + "]: " + adaptor.error();
        return false;
      }
      known = loaded.emplace(path, *adaptor).first;
    }
    // Repeats keep their positions: ["a", "b", "a"] gives three entries, the first and third being
    // the same object.
    adaptors.push_back(known->second);
  }
  // Assigned only after every entry has loaded, so a failure leaves `out` as it was.
  out = std::move(adaptors);
  return true;
}
