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
#pragma GCC diagnostic pop

#include <climits>
#include <cstring>

namespace engine {
namespace {

constexpr int kMaxSide = 8192;

}  // namespace

Result<std::shared_ptr<Texture>> DecodeImage(std::string_view bytes, std::string name) {
  if (bytes.empty()) return Error{"the image is empty"};
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return Error{"the image is too large"};
  auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  auto size = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
    return Error{std::string("the image does not decode: ") + stbi_failure_reason()};
  }
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    return Error{"the image is larger than 8192 pixels a side"};
  }
  stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
  if (!pixels) return Error{std::string("the image does not decode: ") + stbi_failure_reason()};
  auto texture = std::make_shared<Texture>();
  texture->name = std::move(name);
  texture->width = width;
  texture->height = height;
  texture->rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(pixels);
  return texture;
}

}  // namespace engine
