#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/invariant.h"
#include "engine/log.h"

namespace game {

// Seconds a designer may give a delay or a duration.
inline constexpr float LongestDesignerDelay = 60;
// Degrees a camera's field of view may span.
inline constexpr float NarrowestFieldOfView = 1;
inline constexpr float WidestFieldOfView = 179;

// The numbers of one designer asset or stored record held against what the game can use, where it is
// read: a number outside its range is clamped into it, and each fault is kept as "<source>: <field> <what
// is wrong>" for a warning line or the content check.
class RangeCheck {
 public:
  explicit RangeCheck(std::string source) : source_(std::move(source)) {}

  template <class N>
  void Range(std::string_view field, N& value, N lo, N hi) {
    if (value >= lo && value <= hi) return;
    N clamped = std::clamp(value, lo, hi);
    Fault(field, Text(value) + " is out of range " + Text(lo) + " to " + Text(hi) + "; it reads as " + Text(clamped));
    value = clamped;
  }

  void Seconds(std::string_view field, float& value) { Range(field, value, 0.0f, LongestDesignerDelay); }
  void FieldOfView(std::string_view field, float& value) {
    Range(field, value, NarrowestFieldOfView, WidestFieldOfView);
  }

  // A fault that no clamp mends: "<source>: <field> <rule>".
  void Fault(std::string_view field, std::string_view rule) {
    faults_.push_back(source_ + ": " + std::string(field) + " " + std::string(rule));
  }

  const std::vector<std::string>& Faults() const { return faults_; }

  void Warn() const {
    for (const auto& fault : faults_) engine::Log::Warning(fault);
  }

 private:
  template <class N>
  static std::string Text(N value) {
    return engine::invariant::ToString(value);
  }

  std::string source_;
  std::vector<std::string> faults_;
};

// Designer data that checks its own numbers.
template <class T>
concept CheckedAsset = requires(T& asset, RangeCheck& check) {
  asset.Check(check);
};

}  // namespace game
