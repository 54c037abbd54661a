#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/texture.h"

namespace testing_support {

// A texture whose every pixel holds its own column and row in red and green, over a fixed blue and
// alpha, so that a copied, cut or scaled texture tells where each of its pixels came from.
inline engine::Texture CoordinateTexture(int width, int height) {
  engine::Texture texture{"coordinates", width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      texture.rgba.insert(texture.rgba.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 9, 200});
  }
  return texture;
}

// The source column and row of each pixel of a texture made from `CoordinateTexture`, row by row from
// the top; a pixel whose blue or alpha changed on the way fails the test.
inline std::vector<std::pair<int, int>> PixelOrigins(const engine::Texture& texture) {
  std::vector<std::pair<int, int>> origins;
  for (std::size_t i = 0; i + 3 < texture.rgba.size(); i += 4) {
    EXPECT_EQ(texture.rgba[i + 2], 9);
    EXPECT_EQ(texture.rgba[i + 3], 200);
    origins.emplace_back(texture.rgba[i], texture.rgba[i + 1]);
  }
  return origins;
}

}  // namespace testing_support
