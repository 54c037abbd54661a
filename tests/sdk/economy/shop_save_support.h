#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/economy/plix_shop_saver.h"
#include "sdk/economy/shop_save.h"
#include "tests/support/test_world.h"

namespace economy_test {

using Bytes = std::vector<std::uint8_t>;

// A file of tests/fixtures/shop-save ("fresh", "rare3", "rare33", "common5").
Bytes Fixture(std::string_view name);
Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);

// The record's content in the form the reference peer prints:
// "unlocked Common:[] Rare:[3] Epic:[]; in use Common:-1 Rare:3 Epic:-1; active Rare".
std::string Describe(const plix::economy::ShopSave& save);

// A stepped world whose persistent data folder is a fresh temporary folder.
class SaverTest : public ::testing::Test {
 protected:
  SaverTest();
  ~SaverTest() override;

  std::string SavePath() const { return plix::economy::PlixShopSaver::FilePath().string(); }
  // The save file's content as read back, or the read's error.
  std::string SavedContent() const;

  testing_support::TestWorld tw;
  testing_support::TempDir data;
};

}  // namespace economy_test
