#include "game/core/extensions_methods.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/camera.h"
#include "engine/gizmos.h"
#include "engine/log.h"
#include "engine/quaternion.h"
#include "engine/ui/elements.h"

namespace game {
namespace {

// Seconds from 1 January of year 1 to 1 January 1970.
constexpr std::int64_t kCalendarToUnixSeconds = 62'135'596'800;

std::string TwoDigits(long long value) { return fmt::format("{:02}", value); }

// Upper case of the letters whose case pairs sit at a fixed distance: ASCII, Latin-1 and Cyrillic.
char32_t ToUpper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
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
    if ((next & 0xC0) == 0x80) {
      out = static_cast<char32_t>(((lead & 0x1F) << 6) | (next & 0x3F));
      return 2;
    }
  }
  out = 0;
  return 1;
}

void Encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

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
float RoundEven(float v) { return std::nearbyint(v); }

}  // namespace

int ExtensionsMethods::RandomRangeWithout(int min, int max, int exclusion) {
  if (max <= min) return min;
  if (exclusion < min || exclusion >= max) return engine::Random::Range(min, max);
  if (max - min == 1) return min;
  int r = engine::Random::Range(min, max - 1);
  return r >= exclusion ? r + 1 : r;
}

bool ExtensionsMethods::RandomBool(float probability) {
  return engine::Random::value() < std::clamp(probability, 0.0f, 1.0f);
}

int ExtensionsMethods::RandomSign(float probability) { return RandomBool(probability) ? 1 : -1; }

std::int64_t ExtensionsMethods::InSeconds(engine::UtcTime time) {
  auto unix = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
  return unix + kCalendarToUnixSeconds;
}

std::string ExtensionsMethods::FormatedDateTime(std::chrono::milliseconds span, std::string_view spliter) {
  auto total = std::chrono::duration_cast<std::chrono::seconds>(span).count();
  long long days = total / 86400;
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
    wordStart = value[i] == ' ';
    i += length;
  }
  return result;
}

std::string ExtensionsMethods::DeclOfNum(int number, const std::string& title1, const std::string& title2,
                                         const std::string& title5, const std::string& format) {
  int n = std::abs(number % 100);
  const std::string* title = &title5;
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
    engine::Log::Error("DeclOfNum: bad format \"" + format + "\": " + e.what());
    return format;
  }
}

void ExtensionsMethods::SetToParent(engine::Transform& transform, engine::Transform* parent) {
  transform.SetParent(parent);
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
  if (component) SetActive(&component->gameObject());
}
void ExtensionsMethods::SetInactive(engine::Component* component) {
  if (component) SetInactive(&component->gameObject());
}

void ExtensionsMethods::DestroyAllChild(engine::Transform& transform) {
  for (std::size_t i = 0; i < transform.childCount(); ++i) engine::Destroy(&transform.GetChild(i)->gameObject());
}

int ExtensionsMethods::GetParentsCount(const engine::Transform& transform) {
  int count = 0;
  for (auto* p = transform.parent(); p; p = p->parent()) ++count;
  return count;
}

engine::ui::RectTransform* ExtensionsMethods::GetRectTransform(const engine::Component& component) {
  return component.gameObject().GetComponent<engine::ui::RectTransform>();
}

engine::ui::RectTransform& ExtensionsMethods::SetLeft(engine::ui::RectTransform& rect, float value) {
  rect.offsetMin({value, rect.offsetMin().y});
  return rect;
}

engine::ui::RectTransform& ExtensionsMethods::SetRight(engine::ui::RectTransform& rect, float value) {
  rect.offsetMax({-value, rect.offsetMax().y});
  return rect;
}

engine::ui::RectTransform& ExtensionsMethods::SetTop(engine::ui::RectTransform& rect, float value) {
  rect.offsetMax({rect.offsetMax().x, -value});
  return rect;
}

engine::ui::RectTransform& ExtensionsMethods::SetBottom(engine::ui::RectTransform& rect, float value) {
  rect.offsetMin({rect.offsetMin().x, value});
  return rect;
}

std::shared_ptr<engine::Texture> ExtensionsMethods::CreateReadableTexture(const engine::Sprite& sprite) {
  if (!sprite.texture) {
    engine::Log::Error("CreateReadableTexture: the sprite has no texture");
    return nullptr;
  }
  // The pixels are copied as they are stored, with no colour-space conversion on the way.
  auto copy = engine::ScaleTexture(*sprite.texture, sprite.texture->width, sprite.texture->height);
  if (!copy) {
    engine::Log::Error("CreateReadableTexture: " + copy.error());
    return nullptr;
  }
  return std::move(*copy);
}

std::shared_ptr<engine::Texture> ExtensionsMethods::MyResize(const engine::Texture& texture, int newWidth,
                                                             int newHeight) {
  auto fail = [](const std::string& reason) {
    engine::Log::Error("MyResize: " + reason);
    return std::shared_ptr<engine::Texture>();
  };
  if (newWidth < 1 || newHeight < 1 || newWidth > engine::kMaxTextureSide || newHeight > engine::kMaxTextureSide)
    return fail("a texture has 1 to 8192 pixels a side, not " + std::to_string(newWidth) + " by " +
                std::to_string(newHeight));
  float aspect = static_cast<float>(newWidth) / static_cast<float>(newHeight);
  // A thin target on a wide texture (or the reverse) still keeps a line of pixels; the bound is taken in
  // double so that no side, however large, overflows the int.
  auto fit = [](float length, int side) { return static_cast<int>(std::clamp<double>(length, 1, std::max(side, 1))); };
  int cropWidth = texture.width;
  int cropHeight = texture.height;
  if (aspect * static_cast<float>(texture.height) < static_cast<float>(texture.width)) {
    cropWidth = fit(aspect * static_cast<float>(texture.height), texture.width);
  } else {
    cropHeight = fit(static_cast<float>(texture.width) / aspect, texture.height);
  }
  auto cropped = engine::CropTexture(texture, (texture.width - cropWidth) / 2, (texture.height - cropHeight) / 2,
                                     cropWidth, cropHeight);
  if (!cropped) return fail(cropped.error());
  auto scaled = engine::ScaleTexture(**cropped, newWidth, newHeight);
  if (!scaled) return fail(scaled.error());
  return std::move(*scaled);
}

void ExtensionsMethods::DrawLine(engine::Vector3 from, engine::Vector3 to, float width) {
  // Also refuses a NaN; the cap only keeps the count an int.
  if (!(width > 0)) return;
  int count = static_cast<int>(std::ceil(std::min(width, static_cast<float>(INT_MAX / 2))));
  if (count == 1) {
    engine::Gizmos::DrawLine(from, to);
    return;
  }
  auto* camera = engine::Camera::current();
  if (!camera) {
    engine::Log::Error("Camera.current is null");
    return;
  }
  auto& eye = camera->transform();
  auto forward = engine::Quaternion::Euler(eye.eulerAngles()) * engine::Vector3{0, 0, 1};
  float depth = engine::Dot(from - eye.position(), forward);
  // World units one screen pixel spans at the line's depth.
  float pixel = engine::Distance(camera->ScreenToWorldPoint({0, 1, depth}), camera->ScreenToWorldPoint({0, 0, depth}));
  auto across =
      engine::Normalized(engine::Cross(engine::Normalized(to - from), engine::Normalized(eye.position() - from)));
  float spread = 0.99f * width * pixel;
  for (int i = 0; i < count; ++i) {
    auto offset = across * (spread * (static_cast<float>(i) / static_cast<float>(count - 1) - 0.5f));
    engine::Gizmos::DrawLine(from + offset, to + offset);
  }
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
