#include "sdk/platform/stored_event.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "backend/sl/sl_types.h"
#include "engine/json.h"

namespace plix::platform {
namespace {

using Json = engine::json::Json;
// The Kelto and the SL event are alike field for field and share the parameter map's type.
using backend::kelto::TextMap;
static_assert(std::is_same_v<TextMap, backend::sl::TextMap>);

// One stored field: its member name, the name of its presence flag, the event's field, and reading and
// raising its flag (Thrift keeps the flags as bit-fields, which have no member pointers).
template <class AnalyticsEvent, class Value>
struct Member {
  using Flags = decltype(AnalyticsEvent::__isset);
  const char* name;
  const char* flag;
  Value AnalyticsEvent::*field;
  bool (*isSet)(const Flags&);
  void (*markSet)(Flags&);
};

// The six fields, in the order they are written.
template <class AnalyticsEvent, class Flags = decltype(AnalyticsEvent::__isset)>
constexpr auto kMembers = std::make_tuple(
    Member<AnalyticsEvent, std::string>{"Name", "name", &AnalyticsEvent::name,
                                        [](const Flags& f) -> bool { return f.name; }, [](Flags& f) { f.name = true; }},
    Member<AnalyticsEvent, std::int64_t>{"Timestamp", "timestamp", &AnalyticsEvent::timestamp,
                                         [](const Flags& f) -> bool { return f.timestamp; },
                                         [](Flags& f) { f.timestamp = true; }},
    Member<AnalyticsEvent, TextMap>{"Data", "data", &AnalyticsEvent::data,
                                    [](const Flags& f) -> bool { return f.data; }, [](Flags& f) { f.data = true; }},
    Member<AnalyticsEvent, std::string>{"Replay_id", "replay_id", &AnalyticsEvent::replay_id,
                                        [](const Flags& f) -> bool { return f.replay_id; },
                                        [](Flags& f) { f.replay_id = true; }},
    Member<AnalyticsEvent, std::int64_t>{"GameSessionID", "gameSessionID", &AnalyticsEvent::gameSessionID,
                                         [](const Flags& f) -> bool { return f.gameSessionID; },
                                         [](Flags& f) { f.gameSessionID = true; }},
    Member<AnalyticsEvent, bool>{"IsOffline", "isOffline", &AnalyticsEvent::isOffline,
                                 [](const Flags& f) -> bool { return f.isOffline; },
                                 [](Flags& f) { f.isOffline = true; }});
constexpr std::size_t kMemberCount = std::tuple_size_v<decltype(kMembers<backend::kelto::AnalyticsEvent>)>;

// Calls `visit(member, index)` for each field in order; stops at the first that answers false.
template <class AnalyticsEvent, class Visit>
bool ForEachMember(Visit&& visit) {
  return std::apply(
      [&](const auto&... member) {
        std::size_t index = 0;
        return (visit(member, index++) && ...);
      },
      kMembers<AnalyticsEvent>);
}

// Texts and the parameter map are written as null when unset; numbers and flags always as they are.
Json Write(const std::string& value, bool set) { return set ? Json(value) : Json(); }
Json Write(const TextMap& value, bool set) {
  if (!set) return nullptr;
  Json data = Json::object();
  for (const auto& [key, text] : value) data[key] = text;
  return data;
}
Json Write(std::int64_t value, bool) { return value; }
Json Write(bool value, bool) { return value; }

// Reads a set field; false when the member is of another kind.
bool Read(const Json& json, std::string& out) {
  if (!json.is_string()) return false;
  out = json.get<std::string>();
  return true;
}
bool Read(const Json& json, std::int64_t& out) {
  if (!json.is_number_integer()) return false;
  out = json.get<std::int64_t>();
  return true;
}
bool Read(const Json& json, bool& out) {
  if (!json.is_boolean()) return false;
  out = json.get<bool>();
  return true;
}
bool Read(const Json& json, TextMap& out) {
  if (!json.is_object()) return false;
  TextMap data;
  for (auto entry = json.begin(); entry != json.end(); ++entry) {
    if (!entry->is_string()) return false;
    data[entry.key()] = entry->get<std::string>();
  }
  out = std::move(data);
  return true;
}

// How the error names a field's kind.
const char* Kind(const std::string&) { return "a text"; }
const char* Kind(std::int64_t) { return "an integer"; }
const char* Kind(bool) { return "a boolean"; }
const char* Kind(const TextMap&) { return "an object of texts"; }

engine::Error Bad(const std::string& what) { return engine::Error{"the stored event " + what}; }

// Walks the text as `ToStoredEventJson` writes it: the members in their order, no space between
// tokens, texts without escapes and within ASCII. Each step is false as soon as the text departs from
// that form; such a text is left to the JSON parser, which reads every form of it the same way.
class WrittenForm {
 public:
  explicit WrittenForm(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ == text_.size(); }

  bool Literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // `"name":`
  bool Name(std::string_view name) {
    std::string_view found;
    return PlainText(found) && found == name && Literal(":");
  }

  // A text, or null (`present` false).
  bool Value(std::string& out, bool& present) {
    std::string_view text;
    if (Literal("null")) {
      present = false;
      return true;
    }
    if (!PlainText(text)) return false;
    out.assign(text);
    present = true;
    return true;
  }

  // An integer as JSON writes one, within 64 bits.
  bool Value(std::int64_t& out, bool& present) {
    auto start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    auto digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    if (at_ == digits || (text_[digits] == '0' && at_ - digits > 1)) return false;
    // A fraction or an exponent makes it a number of another kind.
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) return false;
    auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + at_, out);
    present = true;
    return ec == std::errc() && end == text_.data() + at_;
  }

  bool Value(bool& out, bool& present) {
    present = true;
    if (Literal("true")) {
      out = true;
      return true;
    }
    out = false;
    return Literal("false");
  }

  // An object of texts, or null (`present` false). A repeated key keeps its first place and takes the
  // last value, as the parsed document has it.
  bool Value(TextMap& out, bool& present) {
    if (Literal("null")) {
      present = false;
      return true;
    }
    if (!Literal("{")) return false;
    present = true;
    if (Literal("}")) return true;
    do {
      std::string_view key;
      std::string_view text;
      if (!PlainText(key) || !Literal(":") || !PlainText(text)) return false;
      out[std::string(key)] = std::string(text);
    } while (Literal(","));
    return Literal("}");
  }

 private:
  bool PlainText(std::string_view& out) { return engine::json::detail::PlainText(text_, at_, out); }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The event of a text in the written form, as the parsed document would give it; none for any other
// text, and for one in that form that the parsed document would refuse (a set field written as null).
template <class AnalyticsEvent>
std::optional<AnalyticsEvent> ReadWrittenForm(std::string_view text) {
  WrittenForm form(text);
  AnalyticsEvent written;
  std::array<bool, kMemberCount> present{};
  bool first = true;
  auto next = [&first, &form](std::string_view name) {
    return form.Literal(std::exchange(first, false) ? "{" : ",") && form.Name(name);
  };
  if (!ForEachMember<AnalyticsEvent>([&](const auto& member, std::size_t index) {
        return next(member.name) && form.Value(written.*member.field, present[index]);
      }) ||
      !next("__isset") || !form.Literal("{")) {
    return std::nullopt;
  }
  // Only the fields the flags name are read; the others keep their defaults, whatever was written.
  AnalyticsEvent event;
  first = true;
  auto nextFlag = [&first, &form](std::string_view name) {
    return (std::exchange(first, false) || form.Literal(",")) && form.Name(name);
  };
  if (!ForEachMember<AnalyticsEvent>([&](const auto& member, std::size_t index) {
        bool flag = false;
        bool flagPresent = false;
        if (!nextFlag(member.flag) || !form.Value(flag, flagPresent)) return false;
        if (!flag) return true;
        if (!present[index]) return false;
        event.*member.field = std::move(written.*member.field);
        member.markSet(event.__isset);
        return true;
      }) ||
      !form.Literal("}}") || !form.AtEnd()) {
    return std::nullopt;
  }
  return event;
}

template <class AnalyticsEvent>
std::string WriteStoredEvent(const AnalyticsEvent& event) {
  Json json = Json::object();
  Json flags = Json::object();
  ForEachMember<AnalyticsEvent>([&](const auto& member, std::size_t) {
    bool set = member.isSet(event.__isset);
    json[member.name] = Write(event.*member.field, set);
    flags[member.flag] = set;
    return true;
  });
  json["__isset"] = std::move(flags);
  return json.dump();
}

}  // namespace

std::string StoredEventKey(std::string_view replayId) {
  std::string key(kStoredEventPrefix);
  key += replayId;
  return key;
}

std::string ToStoredEventJson(const backend::kelto::AnalyticsEvent& event) { return WriteStoredEvent(event); }
std::string ToStoredEventJson(const backend::sl::AnalyticsEvent& event) { return WriteStoredEvent(event); }

template <class AnalyticsEvent>
engine::Result<std::optional<AnalyticsEvent>> FromStoredEventJson(std::string_view text) {
  // Thousands of these are read at a start after offline play: the written form is read straight from
  // the text, without building the document.
  if (text.size() <= engine::json::kMaxDocumentBytes) {
    if (auto event = ReadWrittenForm<AnalyticsEvent>(text)) return std::optional<AnalyticsEvent>(std::move(*event));
  }
  // Through the engine's parser, so that the size cap of stored records holds here too.
  auto parsed = engine::json::Parse(text);
  if (!parsed)
    return Bad(text.size() > engine::json::kMaxDocumentBytes ? "is larger than a record may be" : "is not JSON");
  Json json = std::move(*parsed);
  if (json.is_null()) return std::optional<AnalyticsEvent>();
  if (!json.is_object()) return Bad("is not an object");

  std::array<bool, kMemberCount> set{};
  std::optional<engine::Error> error;
  auto isset = json.find("__isset");
  if (isset != json.end() && !isset->is_null()) {
    if (!isset->is_object()) return Bad("has an \"__isset\" that is not an object");
    ForEachMember<AnalyticsEvent>([&](const auto& member, std::size_t index) {
      auto flag = isset->find(member.flag);
      if (flag == isset->end()) return true;
      if (!flag->is_boolean()) {
        error = Bad(std::string("has an \"__isset\" flag \"") + member.flag + "\" that is not a boolean");
        return false;
      }
      set[index] = flag->template get<bool>();
      return true;
    });
    if (error) return *error;
  } else {
    ForEachMember<AnalyticsEvent>([&](const auto& member, std::size_t index) {
      auto found = json.find(member.name);
      set[index] = found != json.end() && !found->is_null();
      return true;
    });
  }

  AnalyticsEvent event;
  ForEachMember<AnalyticsEvent>([&](const auto& member, std::size_t index) {
    if (!set[index]) return true;
    auto found = json.find(member.name);
    auto& field = event.*member.field;
    if (found == json.end() || !Read(*found, field)) {
      error = Bad(std::string("member \"") + member.name + "\" is set but not " + Kind(field));
      return false;
    }
    member.markSet(event.__isset);
    return true;
  });
  if (error) return *error;
  return std::optional<AnalyticsEvent>(std::move(event));
}

template engine::Result<std::optional<backend::kelto::AnalyticsEvent>>
    FromStoredEventJson<backend::kelto::AnalyticsEvent>(std::string_view);
template engine::Result<std::optional<backend::sl::AnalyticsEvent>> FromStoredEventJson<backend::sl::AnalyticsEvent>(
    std::string_view);

}  // namespace plix::platform
