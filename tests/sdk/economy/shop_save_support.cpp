/*
 * Reads and writes whole files for the shop save tests, turns a record into one comparable line of
 * text, and points the engine's persistent data path at a separate folder for each SaverTest.
 */
#include "tests/sdk/economy/shop_save_support.h"

#include <fstream>
#include <iterator>

#include "engine/device.h"

namespace economy_test {

using plix::economy::ShopSave;

Bytes ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty vector, not an error.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are out before a
  // caller reads the file back.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Fixture(std::string_view name) {
  auto bytes = ReadFile(std::string(COURT_TEST_FIXTURES) + "/shop-save/" + std::string(name) + ".save");
  EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
  return bytes;
}

std::string Describe(const ShopSave& save) {
  std::string text = "unlocked";
  for (const auto& [rarity, list] : save.UnlockedShopItems.Entries()) {
    text += " " + engine::EnumName(rarity) + ":[";
    for (std::size_t i = 0; i < list.Items().size(); ++i) text += (i ? "," : "") + std::to_string(list.Items()[i]);
    text += "]";
  }
  text += "; in use";
  for (const auto& [rarity, id] : save.InUseItemIds.Entries())
    text += " " + engine::EnumName(rarity) + ":" + std::to_string(id);
  return text + "; active " + engine::EnumName(save.ActiveItemCategory);
}

SaverTest::SaverTest() {
  engine::Device::Update([this](engine::DeviceFacts& facts) { facts.persistentDataPath = data.path(); });
}

SaverTest::~SaverTest() {
  // The member `data` is destroyed after this body, so the path is cleared before its folder
  // object goes away.
  engine::Device::Update([](engine::DeviceFacts& facts) { facts.persistentDataPath.clear(); });
}

std::string SaverTest::SavedContent() const {
  auto save = plix::economy::ReadShopSave(ReadFile(SavePath()));
  return save ? Describe(*save) : "error: " + save.error();
}

}  // namespace economy_test
