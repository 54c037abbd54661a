#pragma once

namespace engine {

// A texture a camera draws into and an image shows: plain state that both hold; nothing is drawn.
struct RenderTexture {
  enum class Format { ARGB32 };

  RenderTexture(int width, int height, int depth, Format format = Format::ARGB32)
      : width(width), height(height), depth(depth), format(format) {}

  int width = 0;
  int height = 0;
  // Bits of the depth buffer.
  int depth = 0;
  Format format = Format::ARGB32;
  bool created = true;

  // Frees what the texture holds; it can no longer be drawn into.
  void Release() { created = false; }
};

}  // namespace engine
