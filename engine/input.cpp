#include "engine/input.h"

#include <cctype>
#include <string>

#include "engine/world.h"

namespace engine {

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
  if (name.size() != 1) return std::nullopt;
  return ParseEnum<KeyCode>(std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])))));
}

bool Input::GetKeyDown(KeyCode key) {
  auto* world = World::Current();
  return world && world->KeyDown(key);
}

Vector3 Input::mousePosition() {
  auto* world = World::Current();
  if (!world) return Vector3::zero();
  auto at = world->pointerPosition();
  return {at.x, at.y, 0};
}

}  // namespace engine
