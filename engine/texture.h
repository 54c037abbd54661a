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

  // The pixel at column `x` of row `y` (from the top), each channel byte over 255; the pixel is clamped
  // to the texture, and a texture without pixels reads as clear.
  Color GetPixel(int x, int y) const;
};

// The most pixels a texture has a side, whether decoded or made.
inline constexpr int kMaxTextureSide = 8192;

// A `width` by `height` texture with every pixel set to `fill` (each channel clamped to 0-1 and
// rounded to a byte). A side below 1 or above `kMaxTextureSide` is an error value.
Result<std::shared_ptr<Texture>> MakeTexture(int width, int height, Color fill);

// The `width` by `height` block of `source` whose top-left pixel is column `x` of row `y`, as a new
// texture. A block that does not lie wholly inside the source is an error value.
Result<std::shared_ptr<Texture>> CropTexture(const Texture& source, int x, int y, int width, int height);

// `source` drawn into a new `width` by `height` texture with nearest-point sampling: each pixel takes the
// source pixel under its centre, bytes unchanged (at the source's own size, a copy). A side outside 1 to
// `kMaxTextureSide`, or a source whose pixels do not fill its size, is an error value.
Result<std::shared_ptr<Texture>> ScaleTexture(const Texture& source, int width, int height);

// A picture cut from a texture: here always the full texture, with its pivot and scale.
struct Sprite {
  std::shared_ptr<const Texture> texture;
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
};

// How large a decoded picture may be. A picture whose header names more than `maxPixels` pixels is
// refused before it is decoded; one with a side longer than `maxSide` is made smaller to fit it, with
// its proportions kept.
struct PictureLimits {
  std::int64_t maxPixels = std::int64_t{kMaxTextureSide} * kMaxTextureSide;
  int maxSide = kMaxTextureSide;
};

// Decodes a JPEG or PNG; anything else, a cut file or an image larger than 8192 pixels a side or than
// the limits allow is an error value with the reason. A picture made smaller says so in `resized`,
// naming it and both sizes, for the caller to log (decoding may run where logging may not).
Result<std::shared_ptr<Texture>> DecodeImage(std::string_view bytes, std::string name = {},
                                             const PictureLimits& limits = {}, std::string* resized = nullptr);

}  // namespace engine
