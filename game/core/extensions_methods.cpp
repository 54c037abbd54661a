/*
 * Implements the random, text, time, object and vector helpers as independent static calls.
 * Capitalising runs each character through a decode, map and encode chain that handles up to two
 * UTF-8 bytes and copies longer sequences byte by byte. Vector rounding hands a scalar rounding
 * function to one template per dimension.
 */
#include "game/core/extensions_methods.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/log.h"

namespace game {
namespace {

// Seconds from 1 January of year 1 to 1 January 1970.
constexpr std::int64_t kCalendarToUnixSeconds = 62'135'596'800;

std::string TwoDigits(long long value) { return fmt::format("{:02}", value); }

// Upper case of the letters whose case pairs sit at a fixed distance: ASCII, Latin-1 and Cyrillic.
char32_t ToUpper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  // 0xF7 is the division sign, which has no case; shifting it would give the multiplication sign
  // 0xD7.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

// Decodes one UTF-8 sequence of at most two bytes at `at`; returns its length (1 for anything longer,
// which is left untouched).
std::size_t Decode(std::string_view text, std::size_t at, char32_t& out) {
  auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    out = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0 && at + 1 < text.size()) {
    auto next = static_cast<unsigned char>(text[at + 1]);
    // The bytes D0 B6 give (0x10 << 6) | 0x36 = 0x436, which ToUpper turns into 0x416 and Encode
    // writes as D0 96.
    if ((next & 0xC0) == 0x80) {
      out = static_cast<char32_t>(((lead & 0x1F) << 6) | (next & 0x3F));
      return 2;
    }
  }
  // Zero tells UppercaseWords to copy this byte as it stands.
  out = 0;
  return 1;
}

// Two bytes hold at most 0x7FF. Decode yields nothing higher and ToUpper only subtracts, so c
// stays within that.
void Encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The rounding comes before the cast because a bare cast cuts toward zero: -1.5 floors to -2 but
// casts to -1. Each rounded component must fit an int.
template <class F>
engine::Vector2Int Round2(engine::Vector2 v, F f) {
  return {static_cast<int>(f(v.x)), static_cast<int>(f(v.y))};
}

template <class F>
engine::Vector3Int Round3(engine::Vector3 v, F f) {
  return {static_cast<int>(f(v.x)), static_cast<int>(f(v.y)), static_cast<int>(f(v.z))};
}

float Floor(float v) { return std::floor(v); }
float Ceil(float v) { return std::ceil(v); }
// Under the default floating-point rounding mode 2.5 gives 2 and 3.5 gives 4; std::round would
// give 3 for the first.
float RoundEven(float v) { return std::nearbyint(v); }

}  // namespace

int ExtensionsMethods::RandomRangeWithout(int min, int max, int exclusion) {
  if (max <= min) return min;
  // An exclusion outside the range must not reach the shift below: with 0, 5 and -1 every draw
  // would move up and 0 could not come out.
  if (exclusion < min || exclusion >= max) return engine::Random::Range(min, max);
  if (max - min == 1) return min;
  // Draws from a range one shorter, then steps over the gap, so no retry is needed. For 0, 5 and
  // exclusion 2 the draw is 0 to 3; 0 and 1 stay, 2 and 3 become 3 and 4.
  int r = engine::Random::Range(min, max - 1);
  return r >= exclusion ? r + 1 : r;
}

bool ExtensionsMethods::RandomBool(float probability) {
  return engine::Random::value() < std::clamp(probability, 0.0f, 1.0f);
}

int ExtensionsMethods::RandomSign(float probability) { return RandomBool(probability) ? 1 : -1; }

std::int64_t ExtensionsMethods::InSeconds(engine::UtcTime time) {
  // Floor rounds down before 1970 as well: half a second before it counts as -1, where a
  // duration_cast would give 0.
  auto unix = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
  return unix + kCalendarToUnixSeconds;
}

std::string ExtensionsMethods::FormatedDateTime(std::chrono::milliseconds span, std::string_view spliter) {
  auto total = std::chrono::duration_cast<std::chrono::seconds>(span).count();
  long long days = total / 86400;
  // Hours and minutes wrap at the next unit while days do not: 90061 seconds is 1 day, 25 % 24 = 1
  // hour, 1501 % 60 = 1 minute and 1 second.
  long long hours = total / 3600 % 24;
  long long minutes = total / 60 % 60;
  long long seconds = total % 60;
  std::string sep(spliter);
  if (days > 0)
    return fmt::format("{}{}{}{}{}{}{}", days, sep, hours, sep, TwoDigits(minutes), sep, TwoDigits(seconds));
  if (hours > 0) return fmt::format("{}{}{}{}{}", hours, sep, TwoDigits(minutes), sep, TwoDigits(seconds));
  return fmt::format("{}{}{}", minutes, sep, TwoDigits(seconds));
}

std::string ExtensionsMethods::Remove(std::string_view source, std::string_view remove) {
  std::string result(source);
  if (remove.empty()) return result;
  auto at = result.find(remove);
  if (at != std::string::npos) result.erase(at, remove.size());
  return result;
}

std::string ExtensionsMethods::UppercaseWords(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  bool wordStart = true;
  for (std::size_t i = 0; i < value.size();) {
    char32_t c = 0;
    std::size_t length = Decode(value, i, c);
    if (wordStart && c != 0 && length <= 2) {
      Encode(ToUpper(c), result);
    } else {
      result.append(value.substr(i, length));
    }
    // Reads the character just handled, so it must run before i advances. Only a space starts a
    // new word; a tab or hyphen does not.
    wordStart = value[i] == ' ';
    i += length;
  }
  return result;
}

std::string ExtensionsMethods::DeclOfNum(int number, const std::string& title1, const std::string& title2,
                                         const std::string& title5, const std::string& format) {
  // Taking the remainder first keeps abs within range even for the lowest int.
  int n = std::abs(number % 100);
  const std::string* title = &title5;
  // 5 to 19 take title5 whatever their last digit, so 12 and 112 do too, while 21 takes title1 and
  // 23 title2. 0 falls through to title5.
  if (n < 5 || n > 19) {
    int last = n % 10;
    if (last == 1) {
      title = &title1;
    } else if (last >= 2 && last <= 4) {
      title = &title2;
    }
  }
  try {
    return fmt::format(fmt::runtime(format), number, *title);
  } catch (const fmt::format_error& e) {
    // The pattern is only checked when it runs, so a bad one is logged and returned unfilled
    // instead of throwing to the caller.
    engine::Log::Error("DeclOfNum: bad format \"" + format + "\": " + e.what());
    return format;
  }
}

void ExtensionsMethods::SetToParent(engine::Transform& transform, engine::Transform* parent) {
  transform.SetParent(parent);
  // Local values are relative to the parent, so they are zeroed after the new one is set. The
  // local scale is not reset.
  transform.localPosition = engine::Vector3::zero();
  transform.localEulerAngles = engine::Vector3::zero();
}

engine::Color ExtensionsMethods::WithAlpha(engine::Color color, float alpha) {
  color.a = alpha;
  return color;
}

void ExtensionsMethods::SetActive(engine::GameObject* object) {
  if (object) object->SetActive(true);
}
void ExtensionsMethods::SetInactive(engine::GameObject* object) {
  if (object) object->SetActive(false);
}
void ExtensionsMethods::SetActive(engine::Component* component) {
  // Switches the whole game object, and with it the other components it holds.
  if (component) SetActive(&component->gameObject());
}
void ExtensionsMethods::SetInactive(engine::Component* component) {
  if (component) SetInactive(&component->gameObject());
}

void ExtensionsMethods::DestroyAllChild(engine::Transform& transform) {
  // The rising index relies on childCount holding still during the loop; children detached at once
  // would shift down and be skipped.
  for (std::size_t i = 0; i < transform.childCount(); ++i) engine::Destroy(&transform.GetChild(i)->gameObject());
}

int ExtensionsMethods::GetParentsCount(const engine::Transform& transform) {
  int count = 0;
  // Counts ancestors only, so a root transform gives 0.
  for (auto* p = transform.parent(); p; p = p->parent()) ++count;
  return count;
}

engine::Vector2 ExtensionsMethods::Abs(engine::Vector2 v) { return {std::fabs(v.x), std::fabs(v.y)}; }
engine::Vector3 ExtensionsMethods::Abs(engine::Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
engine::Vector2Int ExtensionsMethods::FloorToInt(engine::Vector2 v) { return Round2(v, Floor); }
engine::Vector3Int ExtensionsMethods::FloorToInt(engine::Vector3 v) { return Round3(v, Floor); }
engine::Vector2Int ExtensionsMethods::CeilToInt(engine::Vector2 v) { return Round2(v, Ceil); }
engine::Vector3Int ExtensionsMethods::CeilToInt(engine::Vector3 v) { return Round3(v, Ceil); }
engine::Vector2Int ExtensionsMethods::RoundToInt(engine::Vector2 v) { return Round2(v, RoundEven); }
engine::Vector3Int ExtensionsMethods::RoundToInt(engine::Vector3 v) { return Round3(v, RoundEven); }

}  // namespace game
