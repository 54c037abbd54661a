#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/enum_names.h"
#include "engine/math.h"

namespace engine {

// The keyboard keys the game and its debug tools read: the letters.
enum class KeyCode { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z };

template <>
struct EnumNames<KeyCode> {
  static constexpr std::array<std::string_view, 26> names{"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                          "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                          "S", "T", "U", "V", "W", "X", "Y", "Z"};
};

// A key by its name, in either letter case ("c" and "C" are the key C).
std::optional<KeyCode> ParseKeyCode(std::string_view name);

// The current world's key presses and pointer: a key pressed before a frame reads as pressed down during
// that frame only (`World::PressKey`); the pointer is where it was last moved (`World::MovePointer`), in
// screen pixels from the bottom-left corner. Main thread.
class Input {
 public:
  static bool GetKeyDown(KeyCode key);
  static Vector3 mousePosition();
};

}  // namespace engine
