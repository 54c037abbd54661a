/*
 * Checks how pictures become RGBA pixel buffers and how those buffers are made, read, cropped and
 * resized. Calls that can fail return either a texture or an error text, so the cases assert
 * success before they dereference and match the error wording on refusal. Decoding is fed with a
 * real JPEG, hand-built PNG headers and fixture pictures, which lets the size checks be told apart
 * from a failed decode. Crop and scale cases start from a texture whose pixels can be traced back
 * to their coordinates.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/resources.h"
#include "engine/texture.h"
#include "tests/support/texture_pixels.h"

namespace {

using testing_support::CoordinateTexture;
using testing_support::PixelOrigins;

// Binary mode keeps the bytes unchanged on each platform. A file that cannot be opened gives an
// empty string, so the trouble shows up later as a refused decode.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A registry logo: a real JPEG of 128 pixels a side.
std::string Logo() {
  // Takes the first entry the directory iterator yields, in an order the standard leaves open, so
  // the folder must not be empty and each file in it has to satisfy the 128 by 128 test.
  auto dir = engine::Resources::Root() / "Wallet" / "Registry" / "logo" / "md";
  return ReadFile(*std::filesystem::directory_iterator(dir));
}

// A PNG signature and header chunk saying `width` by `height`, with no pixel data after them.
std::string PngHeader(unsigned width, unsigned height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  // The length is passed because the literal starts with zero bytes, at which a plain C string
  // would end.
  png += std::string("\0\0\0\x0dIHDR", 8);
  for (unsigned value : {width, height}) {
    // Most significant byte first, as PNG stores numbers: 100000 becomes 00 01 86 a0.
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((value >> shift) & 0xff);
  }
  png += std::string("\x08\x06\0\0\0", 5);
  // The checksum is left at zero instead of computed; the size refusals below do not depend on it.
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

TEST(MakeTexture, EveryPixelHoldsTheColourAsBytes) {
  struct Case {
    const char* what;
    engine::Color fill;
    std::array<std::uint8_t, 4> bytes;
  };
  // A channel is clamped to 0 to 1, scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.2
  // gives 51, 2 gives 255 and -1 gives 0.
  for (const auto& c : {Case{"opaque red", {1, 0, 0, 1}, {255, 0, 0, 255}},
                        Case{"half grey, half clear", {0.5f, 0.5f, 0.5f, 0.5f}, {128, 128, 128, 128}},
                        Case{"out of range clamped", {2, -1, 0.2f, 1}, {255, 0, 51, 255}}}) {
    auto texture = engine::MakeTexture(4, 2, c.fill);
    ASSERT_TRUE(texture) << c.what << ": " << texture.error();
    EXPECT_EQ((*texture)->width, 4);
    EXPECT_EQ((*texture)->height, 2);
    ASSERT_EQ((*texture)->rgba.size(), 4u * 2u * 4u) << c.what;
    for (std::size_t i = 0; i < (*texture)->rgba.size(); ++i) EXPECT_EQ((*texture)->rgba[i], c.bytes[i % 4]) << c.what;
    // Reads the last pixel back; the result is the stored byte over 255, so 0.5 returns as 128/255
    // and not as 0.5.
    auto pixel = (*texture)->GetPixel(3, 1);
    EXPECT_EQ(
        (std::array<float, 4>{pixel.r, pixel.g, pixel.b, pixel.a}),
        (std::array<float, 4>{c.bytes[0] / 255.0f, c.bytes[1] / 255.0f, c.bytes[2] / 255.0f, c.bytes[3] / 255.0f}))
        << c.what;
  }
}

TEST(MakeTexture, RefusesASideOutsideOneTo8192) {
  // Each pair breaks the limit on one side only, so width and height are both tried below and
  // above the range; 8192 itself is accepted further down.
  for (auto [width, height] : {std::pair{0, 4}, std::pair{4, -1}, std::pair{8193, 1}, std::pair{1, 8193}}) {
    auto texture = engine::MakeTexture(width, height, {});
    ASSERT_FALSE(texture) << width << " by " << height;
    EXPECT_NE(texture.error().find("1 to 8192 pixels a side"), std::string::npos) << texture.error();
  }
  EXPECT_TRUE(engine::MakeTexture(8192, 1, {}));
}

TEST(Texture, GetPixelReadsRowsFromTheTopAndClampsToTheTexture) {
  // One pixel wide and two high, four bytes each: red on top, blue below. Coordinates outside go
  // to the nearest pixel, so (5, 9) reads (0, 1), and a texture without pixels reads as all zeros.
  engine::Texture texture{"two rows", 1, 2, {255, 0, 0, 255, 0, 0, 255, 255}};
  EXPECT_EQ(texture.GetPixel(0, 0), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(texture.GetPixel(0, 1), (engine::Color{0, 0, 1, 1}));
  EXPECT_EQ(texture.GetPixel(5, 9), (engine::Color{0, 0, 1, 1}));
  EXPECT_EQ(texture.GetPixel(-1, -1), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(engine::Texture{}.GetPixel(0, 0), (engine::Color{0, 0, 0, 0}));
}

TEST(CropTexture, CutsTheBlockAtItsTopLeftPixel) {
  struct Case {
    const char* what;
    int x, y, width, height;
    // Source coordinates expected in the crop, row by row. Left empty in a case that succeeds, it
    // stands for the whole source.
    std::vector<std::pair<int, int>> origins;
    const char* error;
  };
  const Case cases[] = {
      {"inner block", 1, 1, 2, 2, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, nullptr},
      {"the whole", 0, 0, 4, 3, {}, nullptr},
      {"last pixel", 3, 2, 1, 1, {{3, 2}}, nullptr},
      {"past the right edge", 3, 0, 2, 1, {}, "a 2 by 1 block at (3, 0) does not lie inside a 4 by 3 texture"},
      {"above the top", 0, -1, 1, 1, {}, "a 1 by 1 block at (0, -1) does not lie inside a 4 by 3 texture"},
      {"empty block", 0, 0, 0, 1, {}, "a 0 by 1 block at (0, 0) does not lie inside a 4 by 3 texture"},
  };
  auto source = CoordinateTexture(4, 3);
  for (const auto& c : cases) {
    auto crop = engine::CropTexture(source, c.x, c.y, c.width, c.height);
    if (c.error) {
      ASSERT_FALSE(crop) << c.what;
      EXPECT_EQ(crop.error(), c.error) << c.what;
      continue;
    }
    ASSERT_TRUE(crop) << c.what << ": " << crop.error();
    EXPECT_EQ((*crop)->width, c.width) << c.what;
    EXPECT_EQ((*crop)->height, c.height) << c.what;
    EXPECT_EQ(PixelOrigins(**crop), c.origins.empty() ? PixelOrigins(source) : c.origins) << c.what;
  }
  // The block lies inside, but 2 by 2 pixels need 16 bytes and only 4 are there, so the texture
  // itself is refused.
  EXPECT_FALSE(engine::CropTexture(engine::Texture{"cut", 2, 2, {0, 0, 0, 0}}, 0, 0, 1, 1));
}

TEST(ScaleTexture, EachPixelTakesTheSourcePixelUnderItsCentre) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<std::pair<int, int>> origins;
  };
  // The source index is the destination centre scaled back and cut to a whole number. From 3
  // pixels to 2: 0.5 * 1.5 = 0.75 gives 0 and 1.5 * 1.5 = 2.25 gives 2, so the middle column is
  // dropped.
  const Case cases[] = {
      {"a copy at the same size", 3, 2, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {"to one pixel: the centre", 1, 1, {{1, 1}}},
      {"halved across", 2, 1, {{0, 1}, {2, 1}}},
      {"stretched", 6, 1, {{0, 1}, {0, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}}},
  };
  auto source = CoordinateTexture(3, 2);
  for (const auto& c : cases) {
    auto scaled = engine::ScaleTexture(source, c.width, c.height);
    ASSERT_TRUE(scaled) << c.what << ": " << scaled.error();
    EXPECT_EQ((*scaled)->width, c.width) << c.what;
    EXPECT_EQ((*scaled)->height, c.height) << c.what;
    EXPECT_EQ(PixelOrigins(**scaled), c.origins) << c.what;
  }
  EXPECT_EQ(engine::ScaleTexture(source, 0, 1).error(), "a texture has 1 to 8192 pixels a side, not 0 by 1");
  EXPECT_EQ(engine::ScaleTexture(engine::Texture{}, 1, 1).error(), "the texture's pixels do not fill its 0 by 0");
}

struct BadImage {
  // Becomes part of the test name, so it has to be unique and use only letters, digits and
  // underscores.
  const char* name;
  std::string bytes;
  const char* reason;
};

// Found by gtest through the parameter's namespace; without it a failure would print the raw bytes
// of the struct.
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

// A picture whose header names more pixels than allowed is refused from its header alone: these carry
// no pixel data, so a decode would fail with another reason.
TEST(DecodeImage, APictureOfMorePixelsThanTheLimitIsRefusedBeforeItIsDecoded) {
  // 4096 * 4096 is 16777216 pixels. 4097 by 4096 is 16781312, just above, and no side here exceeds
  // 8192, so the refusal comes from the pixel count and not from the side check.
  engine::PictureLimits limits{std::int64_t{4096} * 4096, 1024};
  for (auto [width, height] : {std::pair{8192u, 8192u}, std::pair{4097u, 4096u}, std::pair{8192u, 2049u}}) {
    auto texture = engine::DecodeImage(PngHeader(width, height), "huge.png", limits);
    ASSERT_FALSE(texture) << width << " by " << height;
    EXPECT_NE(texture.error().find("the image is " + std::to_string(width) + " by " + std::to_string(height) +
                                   " pixels, more than the 16777216 a picture may have"),
              std::string::npos)
        << texture.error();
  }
  // At the limit the header passes and the missing pixels are what fails.
  auto atLimit = engine::DecodeImage(PngHeader(4096, 4096), "huge.png", limits);
  ASSERT_FALSE(atLimit);
  EXPECT_NE(atLimit.error().find("does not decode"), std::string::npos) << atLimit.error();
}

struct FitCase {
  const char* name;
  std::string file;
  int maxSide;
  int width;
  int height;
  bool madeSmaller;
  // Whether the ends keep their colours; at a pixel or two a side the halves blend.
  bool pureEnds;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class DecodeImageFits : public ::testing::TestWithParam<FitCase> {};

TEST_P(DecodeImageFits, ASideLongerThanTheLimitWithItsProportionsAndColours) {
  const auto& c = GetParam();
  std::string resized;
  auto texture = engine::DecodeImage(ReadFile(std::filesystem::path(COURT_TEST_FIXTURES) / "pictures" / c.file), c.file,
                                     engine::PictureLimits{std::int64_t{1} << 20, c.maxSide}, &resized);
  ASSERT_TRUE(texture) << texture.error();
  EXPECT_EQ((*texture)->width, c.width);
  EXPECT_EQ((*texture)->height, c.height);
  ASSERT_EQ((*texture)->rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4);
  if (c.pureEnds) {
    EXPECT_EQ((*texture)->GetPixel(0, 0), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ((*texture)->GetPixel(c.width - 1, c.height - 1), (engine::Color{0, 0, 1, 1}));
  }
  EXPECT_EQ(resized, c.madeSmaller
                         ? "The picture " + c.file + " of 64 by 16 pixels is longer than " + std::to_string(c.maxSide) +
                               " a side; it is kept at " + std::to_string(c.width) + " by " + std::to_string(c.height)
                         : "");
}

// The long side becomes maxSide and the short one follows: 8 of 64 turns 16 into 2. At 2 the short
// side would be 0.5 and is kept at 1.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeImageFits,
                         ::testing::Values(FitCase{"Within", "red-and-blue-64x16.png", 64, 64, 16, false, true},
                                           FitCase{"Halved", "red-and-blue-64x16.png", 32, 32, 8, true, true},
                                           FitCase{"AnEighth", "red-and-blue-64x16.png", 8, 8, 2, true, true},
                                           FitCase{"ShortSideAtLeastOne", "red-and-blue-64x16.png", 2, 2, 1, true,
                                                   false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
