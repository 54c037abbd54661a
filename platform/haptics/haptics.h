#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/enum_names.h"
#include "engine/process_instance.h"

// The haptic-feedback plug-in as the game calls it: four impulses and one global on/off flag.
namespace standin::haptics {

enum class Impulse { Light, Medium, Heavy, Warning };

class IHaptics {
 public:
  virtual ~IHaptics() = default;
  // Plays the impulse, unless impulses are switched off.
  virtual void Play(Impulse impulse) = 0;
  virtual void SetActive(bool active) = 0;
  virtual bool IsActive() const = 0;
};

// The one instance the game calls: a fresh `LocalHaptics` unless a test sets another; null puts back a fresh one.
std::shared_ptr<IHaptics> MakeLocalHaptics();

// The plug-in's static face.
class Haptics : public engine::StaticInstance<IHaptics, &MakeLocalHaptics> {
 public:
  static void Light() { Get()->Play(Impulse::Light); }
  static void Medium() { Get()->Play(Impulse::Medium); }
  static void Heavy() { Get()->Play(Impulse::Heavy); }
  static void Warning() { Get()->Play(Impulse::Warning); }
  static void SetActive(bool active) { Get()->SetActive(active); }
  static bool IsActive() { return Get()->IsActive(); }
};

}  // namespace standin::haptics

template <>
struct engine::EnumNames<standin::haptics::Impulse> {
  static constexpr std::array<std::string_view, 4> names{"Light", "Medium", "Heavy", "Warning"};
};
