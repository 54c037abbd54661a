/*
 * Checks what each variant type gives when its default is read as text, int, bool, float or long.
 * A table test sends its rows through the shared base type, so the override of each class is what
 * answers. A second test reads variants from designer JSON and looks at both a good and a failed
 * read.
 */
#include "sdk/abtesting/ab_variant.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using namespace plix::abtesting;

// One row holds a variant and the result expected from each of its five conversions. The base
// pointer lets rows of different variant classes share one table.
struct Conversions {
  const char* name;
  std::shared_ptr<ABVariantObject> variant;
  std::string text;
  int integer;
  bool boolean;
  float number;
  std::int64_t longInteger;
};

// Text counts as true only when it spells true, in any case and with blanks around it, so "1" is
// false although it reads as int 1. Text that does not parse as the wanted number gives 0: "2.5"
// is 0 as int but 2.5 as float.
TEST(ABVariantTest, EachVariantConvertsItsDefault) {
  // A float of 1e20 stops at this limit, for the long result as well as for the int.
  constexpr int kIntMax = std::numeric_limits<int>::max();
  // False becomes -1, not 0, and a number is true only above zero. Floats round towards positive
  // infinity, so 2.1 gives 3 and -2.5 gives -2. A long read as int keeps its low 32 bits: 2^32 + 5
  // gives 5, and 0xFFFFFFFF gives -1 while its boolean is still true.
  const Conversions rows[] = {
      {"base record", std::make_shared<ABVariantObject>(), "", 0, false, 0.0f, 0},
      {"bool true", std::make_shared<ABVariantBool>(1, "k", true), "True", 1, true, 1.0f, 1},
      {"bool false", std::make_shared<ABVariantBool>(1, "k", false), "False", -1, false, -1.0f, -1},
      {"int", std::make_shared<ABVariantInt>(1, "k", -7), "-7", -7, false, -7.0f, -7},
      {"int positive", std::make_shared<ABVariantInt>(1, "k", 4), "4", 4, true, 4.0f, 4},
      {"int zero", std::make_shared<ABVariantInt>(1, "k", 0), "0", 0, false, 0.0f, 0},
      {"float rounds up", std::make_shared<ABVariantFloat>(1, "k", 2.1f), "2.1", 3, true, 2.1f, 3},
      {"float negative rounds up", std::make_shared<ABVariantFloat>(1, "k", -2.5f), "-2.5", -2, false, -2.5f, -2},
      {"float past the 32-bit range", std::make_shared<ABVariantFloat>(1, "k", 1e20f), "100000000000000000000", kIntMax,
       true, 1e20f, kIntMax},
      {"long keeps low bits as int", std::make_shared<ABVariantLong>(1, "k", (std::int64_t{1} << 32) + 5), "4294967301",
       5, true, 4294967301.0f, 4294967301},
      {"long low bits read negative", std::make_shared<ABVariantLong>(1, "k", 0xFFFFFFFFLL), "4294967295", -1, true,
       4294967295.0f, 4294967295},
      {"string TRUE", std::make_shared<ABVariantString>(1, "k", "TRUE"), "TRUE", 0, true, 0.0f, 0},
      {"string true with blanks", std::make_shared<ABVariantString>(1, "k", " true "), " true ", 0, true, 0.0f, 0},
      {"string 1 is no boolean", std::make_shared<ABVariantString>(1, "k", "1"), "1", 1, false, 1.0f, 1},
      {"string invariant fraction", std::make_shared<ABVariantString>(1, "k", "2.5"), "2.5", 0, false, 2.5f, 0},
      {"string comma fraction", std::make_shared<ABVariantString>(1, "k", "2,5"), "2,5", 0, false, 0.0f, 0},
      {"string past the 32-bit range", std::make_shared<ABVariantString>(1, "k", "5000000000"), "5000000000", 0, false,
       5e9f, 5000000000},
      {"string word", std::make_shared<ABVariantString>(1, "k", "abc"), "abc", 0, false, 0.0f, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.variant->ToStringVariant(), row.text);
    EXPECT_EQ(row.variant->ToIntVariant(), row.integer);
    EXPECT_EQ(row.variant->ToBooleanVariant(), row.boolean);
    EXPECT_FLOAT_EQ(row.variant->ToFloatVariant(), row.number);
    EXPECT_EQ(row.variant->ToLongVariant(), row.longInteger);
  }
}

TEST(ABVariantTest, ReadsFromDesignerJson) {
  auto variant =
      engine::json::Deserialize<ABVariantFloat>(R"({"variantID": 7, "variantKey": "speed", "defaultValue": 1.5})");
  ASSERT_TRUE(variant.ok()) << variant.error();
  EXPECT_EQ(variant->VariantID(), 7);
  EXPECT_EQ(variant->VariantKey(), "speed");
  EXPECT_FLOAT_EQ(variant->DefaultValue(), 1.5f);

  // Text in place of an int default has to surface as an error, not as a variant that quietly
  // holds 0.
  auto mistyped = engine::json::Deserialize<ABVariantInt>(R"({"variantKey": "lives", "defaultValue": "three"})");
  EXPECT_FALSE(mistyped.ok());
}

}  // namespace
