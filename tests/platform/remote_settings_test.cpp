/*
 * Reads typed values out of a JSON file through the local remote settings. The fixture points the
 * device's data path at a temporary folder, then each test writes the file there and compares what
 * the getters give with the defaults it passed in.
 */
#include "platform/remote_settings/local_remote_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/device.h"
#include "tests/support/test_world.h"

namespace {

using standin::remote_settings::LocalRemoteSettings;

class RemoteSettingsTest : public ::testing::Test {
 protected:
  RemoteSettingsTest() {
    // `settings` is constructed before this body runs, so it has to look up the data path later
    // than its own construction.
    engine::Device::Update([this](engine::DeviceFacts& facts) { facts.persistentDataPath = dir.path(); });
  }
  void WriteValuesFile(const std::string& text) { std::ofstream(dir.File("remote-config.json")) << text; }

  testing_support::TestWorld tw;
  testing_support::TempDir dir;
  LocalRemoteSettings settings;
};

TEST_F(RemoteSettingsTest, TypedValuesFromTheFileAndDefaultsForTheRest) {
  WriteValuesFile(R"({"lives": 5, "big": 5000000000, "speed": 2.5, "flag": true, "title": "Court", "text": "7"})");
  EXPECT_EQ(settings.GetInt("lives", 1), 5);
  EXPECT_EQ(settings.GetLong("big", 1), 5000000000);
  EXPECT_FLOAT_EQ(settings.GetFloat("speed", 1), 2.5f);
  EXPECT_FLOAT_EQ(settings.GetFloat("lives", 1), 5.0f);
  EXPECT_TRUE(settings.GetBool("flag", false));
  EXPECT_EQ(settings.GetString("title", "x"), "Court");

  EXPECT_EQ(settings.GetInt("missing", 4), 4);
  // 5000000000 is above the 32-bit limit of 2147483647, so the default 4 comes back instead of a
  // cut-off number.
  EXPECT_EQ(settings.GetInt("big", 4), 4);
  EXPECT_EQ(settings.GetInt("text", 4), 4);
  EXPECT_EQ(settings.GetString("lives", "x"), "x");
  EXPECT_FALSE(settings.GetBool("lives", false));
}

TEST_F(RemoteSettingsTest, BrokenFileGivesAnErrorAndEveryDefault) {
  // The unquoted key makes the whole text invalid JSON, so even "lives" falls back to its default.
  WriteValuesFile("{ lives: 5 }");
  EXPECT_EQ(settings.GetInt("lives", 4), 4);
  EXPECT_TRUE(tw.log().Contains("[Remote Settings] " + dir.File("remote-config.json")));
}

}  // namespace
