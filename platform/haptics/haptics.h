#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/enum_names.h"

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

// The plug-in's static face over the process's one instance (a local stand-in unless one is set).
class Haptics {
 public:
  static void Light() { Get()->Play(Impulse::Light); }
  static void Medium() { Get()->Play(Impulse::Medium); }
  static void Heavy() { Get()->Play(Impulse::Heavy); }
  static void Warning() { Get()->Play(Impulse::Warning); }
  static void SetActive(bool active) { Get()->SetActive(active); }
  static bool IsActive() { return Get()->IsActive(); }

  static std::shared_ptr<IHaptics> Get();
  // Null puts a fresh local stand-in back.
  static void Set(std::shared_ptr<IHaptics> instance);
};

}  // namespace standin::haptics

template <>
struct engine::EnumNames<standin::haptics::Impulse> {
  static constexpr std::array<std::string_view, 4> names{"Light", "Medium", "Heavy", "Warning"};
};
