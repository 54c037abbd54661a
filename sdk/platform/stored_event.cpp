#include "sdk/platform/stored_event.h"

#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace plix::platform {
namespace {

using Json = nlohmann::ordered_json;
using backend::kelto::AnalyticsEvent;

// The six fields: stored member name, presence flag name.
struct Member {
  const char* name;
  const char* flag;
};
constexpr std::array<Member, 6> kMembers{{{"Name", "name"},
                                          {"Timestamp", "timestamp"},
                                          {"Data", "data"},
                                          {"Replay_id", "replay_id"},
                                          {"GameSessionID", "gameSessionID"},
                                          {"IsOffline", "isOffline"}}};

engine::Error Bad(const std::string& what) { return engine::Error{"the stored event " + what}; }

}  // namespace

std::string StoredEventKey(std::string_view replayId) {
  std::string key(kStoredEventPrefix);
  key += replayId;
  return key;
}

std::string ToStoredEventJson(const AnalyticsEvent& event) {
  Json json = Json::object();
  json["Name"] = event.__isset.name ? Json(event.name) : Json();
  json["Timestamp"] = event.timestamp;
  if (event.__isset.data) {
    Json data = Json::object();
    for (const auto& [key, value] : event.data) data[key] = value;
    json["Data"] = std::move(data);
  } else {
    json["Data"] = nullptr;
  }
  json["Replay_id"] = event.__isset.replay_id ? Json(event.replay_id) : Json();
  json["GameSessionID"] = event.gameSessionID;
  json["IsOffline"] = event.isOffline;
  json["__isset"] = Json{{"name", event.__isset.name},
                         {"timestamp", event.__isset.timestamp},
                         {"data", event.__isset.data},
                         {"replay_id", event.__isset.replay_id},
                         {"gameSessionID", event.__isset.gameSessionID},
                         {"isOffline", event.__isset.isOffline}};
  return json.dump();
}

engine::Result<std::optional<AnalyticsEvent>> FromStoredEventJson(std::string_view text) {
  Json json = Json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded()) return Bad("is not JSON");
  if (json.is_null()) return std::optional<AnalyticsEvent>();
  if (!json.is_object()) return Bad("is not an object");

  std::array<bool, kMembers.size()> set{};
  auto isset = json.find("__isset");
  if (isset != json.end() && !isset->is_null()) {
    if (!isset->is_object()) return Bad("has an \"__isset\" that is not an object");
    for (std::size_t i = 0; i < kMembers.size(); ++i) {
      auto flag = isset->find(kMembers[i].flag);
      if (flag == isset->end()) continue;
      if (!flag->is_boolean())
        return Bad(std::string("has an \"__isset\" flag \"") + kMembers[i].flag + "\" that is not a boolean");
      set[i] = flag->get<bool>();
    }
  } else {
    for (std::size_t i = 0; i < kMembers.size(); ++i) {
      auto member = json.find(kMembers[i].name);
      set[i] = member != json.end() && !member->is_null();
    }
  }

  AnalyticsEvent event;
  for (std::size_t i = 0; i < kMembers.size(); ++i) {
    if (!set[i]) continue;
    auto member = json.find(kMembers[i].name);
    auto wrong = [&](const char* kind) {
      return Bad(std::string("member \"") + kMembers[i].name + "\" is set but not " + kind);
    };
    switch (i) {
      case 0:
        if (member == json.end() || !member->is_string()) return wrong("a text");
        event.__set_name(member->get<std::string>());
        break;
      case 1:
        if (member == json.end() || !member->is_number_integer()) return wrong("an integer");
        event.__set_timestamp(member->get<std::int64_t>());
        break;
      case 2: {
        if (member == json.end() || !member->is_object()) return wrong("an object of texts");
        backend::kelto::TextMap data;
        for (auto entry = member->begin(); entry != member->end(); ++entry) {
          if (!entry->is_string()) return wrong("an object of texts");
          data[entry.key()] = entry->get<std::string>();
        }
        event.__set_data(std::move(data));
        break;
      }
      case 3:
        if (member == json.end() || !member->is_string()) return wrong("a text");
        event.__set_replay_id(member->get<std::string>());
        break;
      case 4:
        if (member == json.end() || !member->is_number_integer()) return wrong("an integer");
        event.__set_gameSessionID(member->get<std::int64_t>());
        break;
      case 5:
        if (member == json.end() || !member->is_boolean()) return wrong("a boolean");
        event.__set_isOffline(member->get<bool>());
        break;
    }
  }
  return std::optional<AnalyticsEvent>(std::move(event));
}

}  // namespace plix::platform
