#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/result.h"

namespace engine {

// Pixels in memory, four bytes (RGBA) each, rows from the top. Raw images show one.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// A picture cut from a texture: here always the full texture, with its pivot and scale.
struct Sprite {
  std::shared_ptr<const Texture> texture;
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
};

// Decodes a JPEG or PNG; anything else, a cut file or an image larger than 8192 pixels a side is an
// error value with the decoder's reason.
Result<std::shared_ptr<Texture>> DecodeImage(std::string_view bytes, std::string name = {});

}  // namespace engine
