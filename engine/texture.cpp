/*
 * Makes, crops, scales and decodes RGBA pixel buffers held in memory, with the stb libraries
 * compiled into this unit. The functions that build a texture check sizes first and return an
 * error value before any pixel is touched, so the copying loops can index without checks of their
 * own. Pixels are tightly packed, which makes the byte offset of column x in row y (y * width + x)
 * * 4 throughout. Decoding reads the header first, applies the limits to it, and only then unpacks
 * the picture and shrinks it if a side is too long.
 */
#include "engine/texture.h"

#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace engine {
namespace {

// Clamping first keeps the product within 0 to 255, so the cast cannot wrap; 0.5 gives 127.5,
// which rounds to 128.
std::uint8_t ToByte(float channel) { return static_cast<std::uint8_t>(std::lround(Clamp01(channel) * 255.0f)); }

// Widens both sides before multiplying, so the product is not computed in int. With a row number
// as `height` it gives the count of pixels before that row. Neither argument may be negative.
std::size_t PixelCount(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

std::optional<Error> CheckSides(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide)
    return Error{"a texture has 1 to 8192 pixels a side, not " + std::to_string(width) + " by " +
                 std::to_string(height)};
  return std::nullopt;
}

// The size and the pixels are public fields that can disagree, and the copies below read by offset
// from the size, so the two must match exactly.
std::optional<Error> CheckPixels(const Texture& source) {
  if (source.width < 1 || source.height < 1 || source.rgba.size() != PixelCount(source.width, source.height) * 4)
    return Error{"the texture's pixels do not fill its " + std::to_string(source.width) + " by " +
                 std::to_string(source.height)};
  return std::nullopt;
}

std::shared_ptr<Texture> BlankTexture(int width, int height) {
  auto texture = std::make_shared<Texture>();
  texture->width = width;
  texture->height = height;
  texture->rgba.resize(PixelCount(width, height) * 4);
  return texture;
}

}  // namespace

Color Texture::GetPixel(int x, int y) const {
  // A buffer longer than the size needs is accepted here; only a shorter one reads as clear.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return Color{0, 0, 0, 0};
  // In a texture 4 wide, column 2 of row 1 starts at byte (1 * 4 + 2) * 4 = 24.
  auto at = (static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(std::clamp(x, 0, width - 1))) *
            4;
  return {rgba[at] / 255.0f, rgba[at + 1] / 255.0f, rgba[at + 2] / 255.0f, rgba[at + 3] / 255.0f};
}

Result<std::shared_ptr<Texture>> MakeTexture(int width, int height, Color fill) {
  if (auto error = CheckSides(width, height)) return *error;
  auto texture = std::make_shared<Texture>();
  texture->width = width;
  texture->height = height;
  std::array<std::uint8_t, 4> pixel{ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  texture->rgba.reserve(PixelCount(width, height) * 4);
  for (std::size_t i = 0, n = PixelCount(width, height); i < n; ++i)
    texture->rgba.insert(texture->rgba.end(), pixel.begin(), pixel.end());
  return texture;
}

Result<std::shared_ptr<Texture>> CropTexture(const Texture& source, int x, int y, int width, int height) {
  if (auto error = CheckPixels(source)) return *error;
  // The block is compared with the room left after x and y, because x + width could overflow an
  // int. The checks for negative x and y come first so that the subtractions cannot overflow
  // either.
  if (x < 0 || y < 0 || width < 1 || height < 1 || width > source.width - x || height > source.height - y)
    return Error{"a " + std::to_string(width) + " by " + std::to_string(height) + " block at (" + std::to_string(x) +
                 ", " + std::to_string(y) + ") does not lie inside a " + std::to_string(source.width) + " by " +
                 std::to_string(source.height) + " texture"};
  auto texture = BlankTexture(width, height);
  auto rowBytes = static_cast<std::size_t>(width) * 4;
  for (int row = 0; row < height; ++row) {
    // With a source 10 wide and a block at (3, 2), row 1 of the block starts at (10 * 3 + 3) * 4 =
    // byte 132.
    auto from = (PixelCount(source.width, y + row) + static_cast<std::size_t>(x)) * 4;
    std::memcpy(texture->rgba.data() + static_cast<std::size_t>(row) * rowBytes, source.rgba.data() + from, rowBytes);
  }
  return texture;
}

Result<std::shared_ptr<Texture>> ScaleTexture(const Texture& source, int width, int height) {
  if (auto error = CheckPixels(source)) return *error;
  if (auto error = CheckSides(width, height)) return *error;
  auto texture = BlankTexture(width, height);
  // The source pixel under the centre of pixel i of n: floor((i + 0.5) * size / n), in whole numbers.
  auto under = [](int i, int n, int size) {
    // Going from 4 pixels to 2, i = 0 takes 1 * 4 / 4 = 1 and i = 1 takes 3 * 4 / 4 = 3. The last
    // i gives (2n - 1) * size / 2n, which stays below size, so the index never leaves the source.
    return static_cast<int>((2 * static_cast<std::int64_t>(i) + 1) * size / (2 * static_cast<std::int64_t>(n)));
  };
  for (int row = 0; row < height; ++row) {
    int sourceRow = under(row, height, source.height);
    for (int column = 0; column < width; ++column) {
      auto from =
          (PixelCount(source.width, sourceRow) + static_cast<std::size_t>(under(column, width, source.width))) * 4;
      std::memcpy(texture->rgba.data() + (PixelCount(width, row) + static_cast<std::size_t>(column)) * 4,
                  source.rgba.data() + from, 4);
    }
  }
  return texture;
}

Result<std::shared_ptr<Texture>> DecodeImage(std::string_view bytes, std::string name, const PictureLimits& limits,
                                             std::string* resized) {
  if (bytes.empty()) return Error{"the image is empty"};
  // stb takes the length as an int, so a longer input has to be refused before the cast.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return Error{"the image is too large"};
  auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  auto size = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  // Only the header is read here, so the size can be refused before memory for the pixels is
  // allocated.
  if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
    return Error{std::string("the image does not decode: ") + stbi_failure_reason()};
  }
  if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
    return Error{"the image is larger than 8192 pixels a side"};
  }
  auto dimensions = std::to_string(width) + " by " + std::to_string(height);
  if (std::int64_t{width} * height > limits.maxPixels) {
    return Error{"the image is " + dimensions + " pixels, more than the " + std::to_string(limits.maxPixels) +
                 " a picture may have"};
  }
  // The last argument asks for four channels whatever the picture stores, so the buffer holds
  // width * height * 4 bytes; `channels` still receives the picture's own count.
  stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
  if (!pixels) return Error{std::string("the image does not decode: ") + stbi_failure_reason()};
  auto texture = std::make_shared<Texture>();
  texture->name = std::move(name);
  int side = std::max(1, limits.maxSide);
  if (width <= side && height <= side) {
    texture->width = width;
    texture->height = height;
    texture->rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  } else {
    // The longer side sets the scale: 4000 by 1000 with a side of 1000 gives 0.25 and so 1000 by
    // 250. The clamp keeps a thin picture from losing a side: 5000 by 1 at a side of 100 would
    // round to a height of 0 and becomes 1.
    double scale = static_cast<double>(side) / std::max(width, height);
    texture->width = std::clamp(static_cast<int>(std::lround(width * scale)), 1, side);
    texture->height = std::clamp(static_cast<int>(std::lround(height * scale)), 1, side);
    texture->rgba.resize(static_cast<std::size_t>(texture->width) * static_cast<std::size_t>(texture->height) * 4);
    stbir_resize_uint8(pixels, width, height, 0, texture->rgba.data(), texture->width, texture->height, 0, 4);
    if (resized) {
      *resized = "The picture " + texture->name + " of " + dimensions + " pixels is longer than " +
                 std::to_string(side) + " a side; it is kept at " + std::to_string(texture->width) + " by " +
                 std::to_string(texture->height);
    }
  }
  // stb allocated this buffer, so stb frees it; both branches above have copied or resampled what
  // they need.
  stbi_image_free(pixels);
  return texture;
}

}  // namespace engine
