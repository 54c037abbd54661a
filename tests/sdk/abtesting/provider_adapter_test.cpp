/*
 * Runs the manager over a provider adapter, from the served values through initialization to the
 * typed getters. The tests set the provider's values first, start the manager with settings that
 * declare the keys, then read values, log lines or the key listing. A value that cannot be read as
 * the requested type falls back to the declared default. Most tests use the Firebase adapter, and
 * the last one uses the engine's remote settings.
 */
#include "sdk/abtesting/firebase_ab_testing_adapter.h"
#include "sdk/abtesting/remote_settings_ab_testing_adapter.h"

#include <gtest/gtest.h>

#include "tests/sdk/abtesting/ab_testing_fixture.h"

namespace abtesting_test {
namespace {

class ProviderAdapterTest : public ABTestingTest {};

// Declares a default key for each of four types and one custom string, all with different names,
// so a fallback value shows which declaration it came from.
std::shared_ptr<ABTestingSettings> AdapterSettings() {
  auto settings = FirebaseSettings();
  settings->_defaultIntVariants = {{1, "lives", 3}};
  settings->_defaultStringVariants = {{2, "title", "Court"}};
  settings->_stringVariants = {{3, "customTitle", "Custom"}};
  settings->_defaultFloatVariants = {{4, "speed", 1.0f}};
  settings->_defaultBoolVariants = {{5, "flag", true}};
  return settings;
}

// None of the served texts fits its declared type, so each getter must log a warning and return
// the default from AdapterSettings.
TEST_F(ProviderAdapterTest, UnreadableValueWarnsAndGivesTheDeclaredDefault) {
  Serve({{"lives", "2.5"}, {"speed", "fast"}, {"flag", "maybe"}});
  StartAndComplete(AdapterSettings());

  EXPECT_EQ(manager->GetInt("lives"), 3);
  EXPECT_TRUE(
      tw.log().Has("[Firebase AB Testing Adapter] int \"lives\" is not found or can not be parsed. Exception: "
                   "ConfigValue '2.5' is not a 64-bit integer\nplatform::app_analytics::RemoteConfigValue\n"
                   "  at RemoteConfigValue.LongValue"));
  EXPECT_FLOAT_EQ(manager->GetFloat("speed"), 1.0f);
  EXPECT_TRUE(tw.log().Contains(
      "[Firebase AB Testing Adapter] float \"speed\" is not found or can not be parsed. Exception: "));
  EXPECT_EQ(manager->GetBool("flag"), true);
  EXPECT_TRUE(
      tw.log().Contains("[Firebase AB Testing Adapter] bool \"flag\" is not found or can not be parsed. Exception: "
                        "ConfigValue 'maybe' is not a boolean value"));
  // A custom key's default is never handed to the provider.
  EXPECT_EQ(manager->GetString("customTitle"), "Custom");
  EXPECT_TRUE(tw.log().Contains("[Firebase AB Testing Adapter] string \"customTitle\" is not found. Exception: "));
}

// 5000000000 is a valid 64-bit integer but lies above 2147483647, so it is rejected with its own
// message instead of being cut down to 32 bits.
TEST_F(ProviderAdapterTest, IntPastThe32BitRangeIsUnreadable) {
  Serve({{"lives", "5000000000"}});
  StartAndComplete(AdapterSettings());
  EXPECT_EQ(manager->GetInt("lives"), 3);
  EXPECT_TRUE(
      tw.log().Contains("[Firebase AB Testing Adapter] int \"lives\" is not found or can not be parsed. Exception: "
                        "the value 5000000000 is outside the 32-bit range"));
}

// A fetched key is left out of the default section, as lives shows. The undeclared serverOnly is
// still listed, with its number 7 as text, and the custom customTitle appears in neither section.
TEST_F(ProviderAdapterTest, KeysJsonListsFetchedValuesFirstThenDefaults) {
  Serve({{"lives", "5"}, {"serverOnly", 7}});
  StartAndComplete(AdapterSettings());
  auto text = manager->GetRemoteConfigJSON();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test for
  // the order and the indentation.
  EXPECT_EQ(text.rfind("{\n  \"fetched\": {", 0), 0u) << text;
  auto keys = engine::json::Parse(text);
  ASSERT_TRUE(keys.ok()) << keys.error();
  EXPECT_EQ(*keys, engine::json::Json::parse(R"({
    "fetched": {"lives": "5", "serverOnly": "7"},
    "default": {"flag": "true", "speed": "1", "title": "Court"}
  })"));
}

TEST_F(ProviderAdapterTest, AdapterIsReadyOnlyOnceTheStepHasReported) {
  auto settings = AdapterSettings();
  int ready = 0;
  // Subscribing before the hub starts makes sure that a signal sent too early would be counted
  // too.
  settings->ABtestingAdapter()->AdapterReady().Subscribe([&] { ++ready; });
  StartHub(settings, true, false);
  EXPECT_FALSE(settings->ABtestingAdapter()->IsAdapterReady());
  // Running the step by hand separates the two states: the adapter is not ready before it and is
  // ready once initialization completes.
  manager->GetInitializationStep()->Run();
  ASSERT_TRUE(tw.StepUntil([this] { return manager->IsInitCompleted(); }, 30));
  EXPECT_TRUE(settings->ABtestingAdapter()->IsAdapterReady());
  EXPECT_EQ(ready, 1);
}

TEST_F(ProviderAdapterTest, RemoteSettingsAdapterAnswersTheEnginesRemoteSettings) {
  auto loaded = ABTestingSettings::Load("Plix/RemoteSettingsAdapter");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  // The number 5 does not serve as a string, so title falls back to Court below, while lives is
  // answered with 7.
  remoteSettings->Values(engine::json::Json{{"lives", 7}, {"title", 5}});
  StartAndComplete(*loaded);

  EXPECT_EQ(manager->GetInt("lives"), 7);
  EXPECT_EQ(manager->GetString("title"), "Court");
  EXPECT_EQ(manager->GetRemoteConfigJSON(), "");
  // This adapter stays unready even though initialization has completed and values are served, so
  // its readiness cannot be used as a sign that values are available.
  EXPECT_FALSE((*loaded)->ABtestingAdapter()->IsAdapterReady());
}

}  // namespace
}  // namespace abtesting_test
