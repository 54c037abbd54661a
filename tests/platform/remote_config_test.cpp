/*
 * Tests the local remote config through its two-step flow: a fetch reads values from a file or
 * from those set in code, and activation makes them visible to GetValue. A key without a remote
 * value falls back to its default, and one with neither gives a static value whose readings fail.
 * The fixture makes answers arrive at once, so the asynchronous calls can be checked in sequence.
 */
#include "platform/app_analytics/local_remote_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/device.h"
#include "tests/support/test_world.h"

namespace {

using standin::AnswerMode;
using standin::app_analytics::ConfigDefaults;
using standin::app_analytics::LocalRemoteConfig;
using standin::app_analytics::RemoteConfigValue;
using standin::app_analytics::ValueSource;

class RemoteConfigTest : public ::testing::Test {
 protected:
  RemoteConfigTest() {
    // Run relies on this mode: the callback must fire before the asynchronous call returns.
    config->answers().Mode(AnswerMode::Now);
    // The config member is constructed before this body runs, so it has to look up the folder
    // later, when it fetches.
    engine::Device::Update([this](engine::DeviceFacts& facts) { facts.persistentDataPath = dir.path(); });
  }

  // Replaces the previous content. The temporary stream closes at the end of the statement, so the
  // text is on disk before the next fetch.
  void WriteValuesFile(const std::string& text) { std::ofstream(dir.File("remote-config.json")) << text; }

  // Runs one task and gives whether it succeeded.
  template <class Task>
  bool Run(Task task) {
    // Stays false if the callback doesn't run. The callback holds a reference to this local, so it
    // must not be called after Run has returned.
    bool result = false;
    task([&result](bool succeeded) { result = succeeded; });
    return result;
  }
  bool Fetch() {
    return Run([this](auto done) { config->FetchAsync(0, done); });
  }
  bool Activate() {
    return Run([this](auto done) { config->ActivateAsync(done); });
  }

  testing_support::TestWorld tw;
  testing_support::TempDir dir;
  std::shared_ptr<LocalRemoteConfig> config = std::make_shared<LocalRemoteConfig>();
};

TEST_F(RemoteConfigTest, ValuesComeFromTheFileOnceActivatedAndFromTheDefaultsBefore) {
  WriteValuesFile(R"({"lives": 5, "title": "Court", "flag": true, "speed": 2.5, "nested": {"a": 1}, "gone": null})");
  ASSERT_TRUE(Run([this](auto done) {
    config->SetDefaultsAsync(ConfigDefaults{{"lives", std::int32_t{3}}, {"sound", true}, {"ratio", 0.5f}}, done);
  }));
  ASSERT_TRUE(Fetch());
  // The file's 5 has been fetched but not activated, so the default 3 still answers.
  EXPECT_EQ(config->GetValue("lives").Source(), ValueSource::DefaultValue);
  EXPECT_EQ(*config->GetValue("lives").StringValue(), "3");

  ASSERT_TRUE(Activate());
  struct Case {
    const char* key;
    ValueSource source;
    const char* text;
  };
  // Non-text JSON is read as its compact text, so the nested object loses its space. The keys
  // missing from the file, sound and ratio, keep their defaults after activation.
  for (auto c : {Case{"lives", ValueSource::RemoteValue, "5"}, Case{"title", ValueSource::RemoteValue, "Court"},
                 Case{"flag", ValueSource::RemoteValue, "true"}, Case{"speed", ValueSource::RemoteValue, "2.5"},
                 Case{"nested", ValueSource::RemoteValue, R"({"a":1})"},
                 Case{"sound", ValueSource::DefaultValue, "true"}, Case{"ratio", ValueSource::DefaultValue, "0.5"}}) {
    SCOPED_TRACE(c.key);
    auto value = config->GetValue(c.key);
    EXPECT_EQ(value.Source(), c.source);
    EXPECT_EQ(value.StringValue().value_or("(fails)"), c.text);
  }
  // A null in the file counts as no value, so the key is absent from Keys as well.
  auto unknown = config->GetValue("gone");
  EXPECT_EQ(unknown.Source(), ValueSource::StaticValue);
  EXPECT_FALSE(unknown.StringValue().ok());
  EXPECT_FALSE(unknown.LongValue().ok());
  // Keys merges the remote values and the defaults in sorted order; lives is in both and appears
  // once.
  EXPECT_EQ(config->Keys(), (std::vector<std::string>{"flag", "lives", "nested", "ratio", "sound", "speed", "title"}));
}

TEST_F(RemoteConfigTest, BrokenFileFailsTheFetchAndKeepsTheActiveValues) {
  WriteValuesFile(R"({"lives": 5})");
  ASSERT_TRUE(Fetch());
  ASSERT_TRUE(Activate());
  // The first text is cut-off JSON; the second is valid JSON but a list where an object is needed.
  for (const char* broken : {R"({"lives": )", "[1, 2]"}) {
    SCOPED_TRACE(broken);
    WriteValuesFile(broken);
    EXPECT_FALSE(Fetch());
    EXPECT_TRUE(tw.log().Contains("[Remote Config] The fetch failed: " + dir.File("remote-config.json")));
    // Activation succeeds after a failed fetch and leaves the earlier 5 in place.
    EXPECT_TRUE(Activate());
    EXPECT_EQ(*config->GetValue("lives").StringValue(), "5");
  }
}

TEST_F(RemoteConfigTest, NoFileMeansNoRemoteValuesAndFailingChangesNothing) {
  ASSERT_TRUE(Fetch());
  ASSERT_TRUE(Activate());
  EXPECT_TRUE(config->Keys().empty());

  config->ServerValues(engine::json::Json{{"lives", 9}});
  config->answers().Fail(true);
  EXPECT_FALSE(Fetch());
  EXPECT_FALSE(Activate());
  // Neither failed step let the 9 through, so the key is still unknown until both are repeated
  // successfully.
  EXPECT_EQ(config->GetValue("lives").Source(), ValueSource::StaticValue);
  config->answers().Fail(false);
  ASSERT_TRUE(Fetch());
  ASSERT_TRUE(Activate());
  EXPECT_EQ(*config->GetValue("lives").LongValue(), 9);
}

TEST(RemoteConfigValueTest, ReadingsAreInvariantAndFailOnOtherText) {
  auto remote = [](const char* text) { return RemoteConfigValue(text, ValueSource::RemoteValue); };
  for (const char* yes : {"1", "true", "T", "Yes", "y", "ON"}) EXPECT_TRUE(*remote(yes).BooleanValue()) << yes;
  // The empty text reads as false, whereas an unknown word such as maybe is an error.
  for (const char* no : {"0", "FALSE", "f", "no", "N", "off", ""}) EXPECT_FALSE(*remote(no).BooleanValue()) << no;
  EXPECT_EQ(remote("maybe").BooleanValue().error(), "ConfigValue 'maybe' is not a boolean value");
  EXPECT_DOUBLE_EQ(*remote("2.5").DoubleValue(), 2.5);
  // The decimal separator is a point whatever the locale, so a comma is refused.
  EXPECT_FALSE(remote("2,5").DoubleValue().ok());
  // This value is below the 32-bit range, so the reading must be 64 bits wide.
  EXPECT_EQ(*remote("-5000000000").LongValue(), -5000000000);
  EXPECT_FALSE(remote("2.5").LongValue().ok());
}

}  // namespace
