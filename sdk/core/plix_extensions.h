#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animator.h"
#include "engine/clock.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/texture.h"

namespace plix::core {

// Number and time texts, identifiers and scene-tree helpers of the SDK. Texts are invariant: a device
// locale never changes them.
class PlixExtensions {
 public:
  // The pattern fractional numbers are written with: at least one integer digit, a point, and up to
  // 339 decimals of which none is a trailing zero.
  static inline const std::string formatDecimalPart = "0." + std::string(339, '#');

  // `formatDecimalPart` text with at most 15 (double) or 7 (float) significant digits: no exponent, no
  // group separators, no trailing zeros and no trailing point ("0.5", "100", "0.00000001").
  static std::string ToInvariantFixedPointString(double number);
  static std::string ToInvariantFixedPointString(float number);
  // 0, with an error line, when the text is not a number.
  static double FromInvariantStringToDouble(std::string_view str);
  static engine::UtcTime ToDateTime(std::int64_t timestamp);
  // The ratio as a percentage with two decimals ("12.50 %").
  static std::string ToPercentage(float ratio);
  static std::string GetTimerText(float seconds);
  // "1 d 1 h 0 m 0 s", "1 h 1 m 1 s", "1 m 30 s" or "59 s": from the largest unit that is above zero.
  static std::string GetFormettedTimeSpan(std::chrono::milliseconds ts);
  static bool IsValidBundleIndentifierElement(std::optional<std::string_view> s);
  // The text without any character but ASCII letters, digits and '_'.
  static std::string ToAlphanumericUnderscore(std::string_view s);

  // A `width` by `height` texture of one colour; none, with an error line, for a side below 1 or above
  // 8192 pixels.
  static std::shared_ptr<engine::Texture> ToTexture(engine::Color color, int width, int height);
  // Whether a UI element of a canvas over the screen is under the pointer.
  static bool IsPointerOverUIObject();
  static bool HasParameter(const engine::Animator& animator, std::string_view paramName,
                           engine::AnimatorControllerParameterType paramType);

  // The mean world position of the direct children (not a number without children).
  static engine::Vector3 GetGroupCenterPosition(const engine::Transform& transform);
  // Per axis: limited to `maxClip`, then raised to `minClip`.
  static engine::Vector3 Clip(engine::Vector3 v, engine::Vector3 minClip, engine::Vector3 maxClip);
  static engine::Vector2 Clip(engine::Vector2 v, engine::Vector2 minClip, engine::Vector2 maxClip);
  // Re-parents every direct child, keeping world positions.
  static void TransferAllChildren(engine::Transform& source, engine::Transform& destination);
  // Destroys every direct child at the end of the frame.
  static void DestroyAllChildren(engine::Transform& transform);
  // Destroys every direct child at once (`World::DestroyImmediate`).
  static void DestroyAllChildrenImmediate(engine::Transform& transform);

  // The components of type T on the direct children, in child order.
  template <class T>
  static std::vector<T*> GetAllChildren(const engine::Transform& transform) {
    std::vector<T*> found;
    for (std::size_t i = 0; i < transform.childCount(); ++i) {
      if (auto* component = transform.GetChild(i)->gameObject().GetComponent<T>()) found.push_back(component);
    }
    return found;
  }

  // An element at a uniformly drawn index (the engine's random range); the list must not be empty.
  template <class T>
  static const T& GetRandom(const std::vector<T>& myList) {
    if (myList.empty()) throw std::out_of_range("GetRandom needs a list with at least one element");
    return myList[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(myList.size())))];
  }
};

}  // namespace plix::core
