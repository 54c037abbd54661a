#pragma once

#include <tuple>
#include <vector>

#include "engine/json.h"

namespace engine {

// One point of a curve with the slopes on either side of it.
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;

  friend bool operator==(const Keyframe&, const Keyframe&) = default;
  static constexpr auto JsonFields() {
    return std::make_tuple(json::Field("time", &Keyframe::time), json::Field("value", &Keyframe::value),
                           json::Field("inTangent", &Keyframe::inTangent),
                           json::Field("outTangent", &Keyframe::outTangent));
  }
};

// A designer curve: cubic Hermite segments between keyframes sorted by time, held flat before the
// first key and after the last. An empty curve evaluates to 0.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // An S-curve with flat ends between the two points.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

  float Evaluate(float time) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  void keys(std::vector<Keyframe> keys);
  std::size_t length() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }

  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;
  static constexpr auto JsonFields() { return std::make_tuple(json::Field("keys", &AnimationCurve::keys_)); }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
