/*
 * Builds adaptors from designer assets. `Load` reads the JSON twice: first for its "type", which
 * `Create` looks up in a table of factories, then through the new object's own `ReadAsset` for the
 * remaining fields. Failures come back as errors that name the asset path.
 */
#include "sdk/attribution/attribution_adaptor.h"

#include <functional>
#include <map>

#include "engine/resources.h"
#include "sdk/attribution/adjust_attribution_adaptor.h"
#include "sdk/core/adaptor_assets.h"

namespace plix::attribution {
namespace {

struct AdaptorKind {
  std::string type;

  static constexpr auto JsonFields() { return std::make_tuple(engine::json::Field("type", &AdaptorKind::type)); }
};

using Factory = std::function<std::shared_ptr<AttributionAdaptor>(std::string name)>;

template <class Adaptor>
Factory Make() {
  return [](std::string name) { return std::make_shared<Adaptor>(std::move(name)); };
}

// A new adaptor class must be entered here before an asset can name it. `std::less<>` lets `find`
// take a `string_view` without building a string.
const std::map<std::string, Factory, std::less<>>& Kinds() {
  static const std::map<std::string, Factory, std::less<>> kinds{
      {"AttributionAdaptor", Make<AttributionAdaptor>()},
      {"AdjustAttributionAdaptor", Make<AdjustAttributionAdaptor>()},
  };
  return kinds;
}

}  // namespace

std::shared_ptr<AttributionAdaptor> AttributionAdaptor::Create(std::string_view className, std::string name) {
  auto kind = Kinds().find(className);
  return kind == Kinds().end() ? nullptr : kind->second(std::move(name));
}

engine::Result<std::shared_ptr<AttributionAdaptor>> AttributionAdaptor::Load(std::string_view path) {
  auto json = engine::Resources::LoadJson(path);
  if (!json) return engine::Error{json.error()};
  AdaptorKind kind;
  // Only the kind is needed at this point; the other fields cannot be read until the right class
  // exists.
  if (auto status = engine::json::FromJson(*json, kind); !status) {
    return engine::Error{"adaptor " + std::string(path) + ": " + status.error()};
  }
  auto adaptor = Create(kind.type, core::AssetName(path));
  if (!adaptor) return engine::Error{"adaptor " + std::string(path) + ": unknown kind '" + kind.type + "'"};
  // Virtual, so the kind's own reader runs; an adaptor whose fields fail to read is discarded.
  if (auto status = adaptor->ReadAsset(*json); !status) {
    return engine::Error{"adaptor " + std::string(path) + ": " + status.error()};
  }
  return adaptor;
}

}  // namespace plix::attribution

bool engine::json::Codec<std::vector<std::shared_ptr<plix::attribution::AttributionAdaptor>>>::Read(
    const Json& j, std::vector<std::shared_ptr<plix::attribution::AttributionAdaptor>>& out, std::string& error) {
  return plix::core::ReadAdaptorAssets(j, out, error);
}
