/*
 * Turns numbers, ratios and durations into text, filters identifiers, and does small jobs on
 * textures, input, animators and the scene tree. Fractional numbers go through FixedPoint, which
 * takes the significant digits from scientific notation and places the decimal point itself. The
 * functions keep no state apart from the number pattern, which is parsed once. The scene helpers
 * that move or destroy children first copy the child list, because their work changes it.
 */
#include "sdk/core/plix_extensions.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/input.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/ui/query.h"
#include "engine/world.h"

namespace plix::core {
namespace {

// What the formatter reads of a number pattern: the integer digits always written (each '0' before the
// point) and the most decimals written (each '0' or '#' after it).
struct DecimalPattern {
  std::size_t integerDigits = 0;
  std::size_t maxDecimals = 0;
};

// Without a point the whole pattern counts as integer part, since substr accepts npos as a length.
// The pattern "0." followed by 339 '#' gives integerDigits 1 and maxDecimals 339.
DecimalPattern ReadPattern(std::string_view pattern) {
  DecimalPattern read;
  auto point = pattern.find('.');
  for (char c : pattern.substr(0, point)) read.integerDigits += c == '0';
  if (point != std::string_view::npos) {
    for (char c : pattern.substr(point + 1)) read.maxDecimals += c == '0' || c == '#';
  }
  return read;
}

// Parsed on the first call and reused for each later number.
const DecimalPattern& NumberPattern() {
  static const DecimalPattern pattern = ReadPattern(PlixExtensions::formatDecimalPart);
  return pattern;
}

// The integer and decimal digits of `number` rounded at the pattern's last decimal.
template <class F>
std::pair<std::string, std::string> FixedDigits(F number, std::size_t decimals) {
  // The longest double has 309 integer digits.
  std::string buffer(330 + decimals, '\0');
  // The buffer has room for a sign, 309 integer digits, the point and the decimals, so the
  // conversion cannot run out of space.
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, std::chars_format::fixed,
                              static_cast<int>(decimals));
  std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  // The sign is dropped because FixedPoint tracks it separately and puts it back at the end.
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  auto point = text.find('.');
  return {std::string(text.substr(0, point)),
          point == std::string_view::npos ? std::string() : std::string(text.substr(point + 1))};
}

// Writes `number` rounded to `significant` digits in the plain fixed-point form of `formatDecimalPart`.
template <class F>
std::string FixedPoint(F number, int significant) {
  // NaN and infinity have no digits or exponent to take apart, so they must leave before the
  // scientific form is read.
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  const auto& pattern = NumberPattern();
  char buffer[64];
  // One digit stands before the point, so a precision of significant - 1 gives exactly the wanted
  // count. With 15 digits, 1234.5 becomes "1.23450000000000e+03", and rounding has already
  // happened here.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific, significant - 1);
  std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  bool negative = scientific.front() == '-';
  if (negative) scientific.remove_prefix(1);
  auto e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = engine::invariant::ParseInt(scientific.substr(e + 1)).value_or(0);

  std::string integer;
  std::string fraction;
  if (number == 0) {
    integer = "0";
  } else if (exponent >= 0) {
    // For 1234.5 the exponent 3 means four integer digits: "1234" is the integer and the rest,
    // "50000000000", the fraction.
    auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
      // A large number has fewer significant digits than integer places: 1e20 needs 21 places, so
      // 6 zeros follow its 15 digits.
      integer = digits + std::string(integerDigits - digits.size(), '0');
    } else {
      integer = digits.substr(0, integerDigits);
      fraction = digits.substr(integerDigits);
    }
  } else {
    integer = "0";
    // For 0.05 the exponent is -2, so one zero goes before the digits. The smallest double, about
    // 4.94e-324, takes 323 zeros and 15 digits, 338 decimals in all, which is within the pattern's
    // 339.
    fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  // More decimals than the pattern writes: the number is rounded at its last decimal instead.
  if (fraction.size() > pattern.maxDecimals) std::tie(integer, fraction) = FixedDigits(number, pattern.maxDecimals);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (integer.size() < pattern.integerDigits) integer.insert(0, pattern.integerDigits - integer.size(), '0');
  // Checked after rounding and trimming, so that negative zero is written "0" and not "-0".
  bool zero = integer.find_first_not_of('0') == std::string::npos && fraction.empty();
  std::string text = negative && !zero ? "-" : "";
  text += integer;
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

// Expects digits only, without sign or point. A comma goes in wherever the digits left are a
// multiple of three: "1234567" gets one with 6 left and one with 3 left, giving "1,234,567".
std::string WithGroupSeparators(std::string_view integer) {
  std::string grouped;
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (i > 0 && (integer.size() - i) % 3 == 0) grouped += ',';
    grouped += integer[i];
  }
  return grouped;
}

}  // namespace

// Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written "0.3".
std::string PlixExtensions::ToInvariantFixedPointString(double number) { return FixedPoint(number, 15); }

// The value stays a float throughout; at seven digits 0.1f is written "0.1".
std::string PlixExtensions::ToInvariantFixedPointString(float number) { return FixedPoint(number, 7); }

double PlixExtensions::FromInvariantStringToDouble(std::string_view str) {
  // A caller cannot tell a failed parse from a real zero by the result; only the log line differs.
  if (auto value = engine::invariant::ParseDouble(str)) return *value;
  engine::Log::Error("FromInvariantStringToDouble Error. String: " + std::string(str) +
                     ", Exception not a number in the invariant format");
  return 0;
}

// The timestamp counts milliseconds, not seconds, from the Unix epoch.
engine::UtcTime PlixExtensions::ToDateTime(std::int64_t timestamp) { return engine::FromUnixMilliseconds(timestamp); }

std::string PlixExtensions::ToPercentage(float ratio) {
  // Widened before the multiplication, so the product is not rounded to float precision. A ratio
  // of 12.345 ends as "1,234.50 %".
  auto fixed = engine::invariant::ToFixed(static_cast<double>(ratio) * 100.0, 2);
  std::string_view digits(fixed);
  bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  auto point = digits.find('.');
  auto text = WithGroupSeparators(digits.substr(0, point)) + std::string(digits.substr(point));
  // The minus returns only if a nonzero digit is left, so a ratio of -0.00001 reads "0.00 %".
  if (negative && text.find_first_not_of("0.,") != std::string::npos) text = "-" + text;
  return text + " %";
}

std::string PlixExtensions::GetTimerText(float seconds) {
  // Rounds up, so a running countdown shows "1 s" until it really reaches zero; 59.2 becomes 60
  // and reads "1 m 0 s".
  auto whole = static_cast<std::int64_t>(std::ceil(static_cast<double>(seconds)));
  return GetFormettedTimeSpan(std::chrono::seconds(whole));
}

std::string PlixExtensions::GetFormettedTimeSpan(std::chrono::milliseconds ts) {
  using std::to_string;
  auto total = ts.count();
  auto days = total / 86'400'000;
  // Each unit is the total in that unit, less what the next larger one holds: 90,061,000 ms gives
  // 1 d 1 h 1 m 1 s. Milliseconds below a full second are cut off, so 999 ms reads "0 s".
  auto hours = total / 3'600'000 % 24;
  auto minutes = total / 60'000 % 60;
  auto seconds = total / 1000 % 60;
  if (days > 0)
    return to_string(days) + " d " + to_string(hours) + " h " + to_string(minutes) + " m " + to_string(seconds) + " s";
  if (hours > 0) return to_string(hours) + " h " + to_string(minutes) + " m " + to_string(seconds) + " s";
  if (minutes > 0) return to_string(minutes) + " m " + to_string(seconds) + " s";
  return to_string(seconds) + " s";
}

// Tests only for presence and for the six ASCII whitespace characters; other punctuation, such as
// a dash or a dot, passes.
bool PlixExtensions::IsValidBundleIndentifierElement(std::optional<std::string_view> s) {
  if (!s || s->empty()) return false;
  return s->find_first_of(" \t\n\v\f\r") == std::string_view::npos;
}

std::string PlixExtensions::ToAlphanumericUnderscore(std::string_view s) {
  std::string kept;
  for (char c : s) {
    // Explicit ranges keep the result independent of the C locale. The bytes of a non-ASCII UTF-8
    // character fall outside them and are dropped one by one.
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (keep) kept += c;
  }
  return kept;
}

std::shared_ptr<engine::Texture> PlixExtensions::ToTexture(engine::Color color, int width, int height) {
  auto texture = engine::MakeTexture(width, height, color);
  if (!texture) {
    engine::Log::Error("ToTexture: " + texture.error());
    return nullptr;
  }
  return std::move(*texture);
}

bool PlixExtensions::IsPointerOverUIObject() {
  auto* world = engine::World::Current();
  if (!world) return false;
  auto pointer = engine::Input::mousePosition();
  return !engine::ui::RaycastAll(*world, {pointer.x, pointer.y}).empty();
}

bool PlixExtensions::HasParameter(const engine::Animator& animator, std::string_view paramName,
                                  engine::AnimatorControllerParameterType paramType) {
  for (const auto& parameter : animator.parameters()) {
    // Name and type must both match; a parameter of the same name but another type does not count.
    if (parameter.name == paramName && parameter.type == paramType) return true;
  }
  return false;
}

engine::Vector3 PlixExtensions::GetGroupCenterPosition(const engine::Transform& transform) {
  engine::Vector3 sum;
  auto count = transform.childCount();
  for (std::size_t i = 0; i < count; ++i) sum = sum + transform.GetChild(i)->position();
  // No children means no mean. The caller has to test for this with isnan, since NaN compares
  // unequal even to itself.
  if (count == 0) {
    float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan, nan};
  }
  return sum * (1.0f / static_cast<float>(count));
}

engine::Vector3 PlixExtensions::Clip(engine::Vector3 v, engine::Vector3 minClip, engine::Vector3 maxClip) {
  // The lower bound is applied last and wins if the bounds are crossed: value 5 with low 8 and
  // high 3 gives 8. std::clamp would be undefined for such bounds.
  auto clip = [](float value, float low, float high) { return std::max(std::min(value, high), low); };
  return {clip(v.x, minClip.x, maxClip.x), clip(v.y, minClip.y, maxClip.y), clip(v.z, minClip.z, maxClip.z)};
}

engine::Vector2 PlixExtensions::Clip(engine::Vector2 v, engine::Vector2 minClip, engine::Vector2 maxClip) {
  // Reuses the three-axis version with z and both its bounds at 0, then drops z.
  auto clipped = Clip(engine::Vector3{v.x, v.y, 0}, {minClip.x, minClip.y, 0}, {maxClip.x, maxClip.y, 0});
  return {clipped.x, clipped.y};
}

void PlixExtensions::TransferAllChildren(engine::Transform& source, engine::Transform& destination) {
  // Collected first, because re-parenting takes a child out of source and an index loop over the
  // live list would then skip siblings.
  std::vector<engine::Transform*> children;
  for (std::size_t i = 0; i < source.childCount(); ++i) children.push_back(source.GetChild(i));
  for (auto* child : children) child->SetParent(&destination, true);
}

namespace {

// A snapshot for both destroy methods, so that removing a child cannot disturb the loop that walks
// over them.
std::vector<engine::GameObject*> ChildrenOf(const engine::Transform& transform) {
  std::vector<engine::GameObject*> children;
  for (std::size_t i = 0; i < transform.childCount(); ++i) children.push_back(&transform.GetChild(i)->gameObject());
  return children;
}

}  // namespace

void PlixExtensions::DestroyAllChildren(engine::Transform& transform) {
  for (auto* child : ChildrenOf(transform)) child->world().Destroy(child);
}

void PlixExtensions::DestroyAllChildrenImmediate(engine::Transform& transform) {
  for (auto* child : ChildrenOf(transform)) child->world().DestroyImmediate(child);
}

}  // namespace plix::core
