#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/resources.h"
#include "engine/texture.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A registry logo: a real JPEG of 128 pixels a side.
std::string Logo() {
  auto dir = engine::Resources::Root() / "Wallet" / "Registry" / "logo" / "md";
  return ReadFile(*std::filesystem::directory_iterator(dir));
}

// A PNG signature and header chunk saying `width` by `height`, with no pixel data after them.
std::string PngHeader(unsigned width, unsigned height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  png += std::string("\0\0\0\x0dIHDR", 8);
  for (unsigned value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((value >> shift) & 0xff);
  }
  png += std::string("\x08\x06\0\0\0", 5);
  png += std::string(4, '\0');
  return png;
}

TEST(DecodeImage, AJpegBecomesRgbaPixelsWithItsSizeAndName) {
  auto texture = engine::DecodeImage(Logo(), "logo");
  ASSERT_TRUE(texture) << texture.error();
  EXPECT_EQ((*texture)->name, "logo");
  EXPECT_EQ((*texture)->width, 128);
  EXPECT_EQ((*texture)->height, 128);
  EXPECT_EQ((*texture)->rgba.size(), 128u * 128u * 4u);
}

struct BadImage {
  const char* name;
  std::string bytes;
  const char* reason;
};

void PrintTo(const BadImage& c, std::ostream* out) { *out << c.name; }

class DecodeImageRefuses : public ::testing::TestWithParam<BadImage> {};

TEST_P(DecodeImageRefuses, WithAReasonAndNoPixels) {
  auto texture = engine::DecodeImage(GetParam().bytes);
  ASSERT_FALSE(texture);
  EXPECT_NE(texture.error().find(GetParam().reason), std::string::npos) << texture.error();
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeImageRefuses,
                         ::testing::Values(BadImage{"Empty", "", "empty"},
                                           BadImage{"NotAnImage", "{\"wallets\": []}", "does not decode"},
                                           BadImage{"CutJpeg", Logo().substr(0, 300), "does not decode"},
                                           BadImage{"PngWithoutPixels", PngHeader(16, 16), "does not decode"},
                                           BadImage{"PngTooLarge", PngHeader(100000, 16), "larger than 8192"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
