/*
 * Checks where the A/B manager takes a value from. A key must be declared for its type; then a
 * usable entry of the chosen override set wins, next the fetched provider value, and last the
 * declared default. Tests declare keys in settings, serve provider values, start the hub and step
 * until the start completes, since fetched values and override sets count only from then on. Log
 * lines are checked along with values, as they show which source was used or why one was passed
 * over.
 */
#include "sdk/abtesting/ab_testing_manager.h"

#include <gtest/gtest.h>

#include "tests/sdk/abtesting/ab_testing_fixture.h"

namespace abtesting_test {
namespace {

using engine::LogLevel;
using engine::json::Json;

// Keys of every type, each with a default the provider answers differently in the tests below.
std::shared_ptr<ABTestingSettings> DeclaredSettings() {
  auto settings = FirebaseSettings();
  settings->_defaultBoolVariants = {{1, "useMLConfigs", false}, {2, "skipAfterRewarded", false}};
  settings->_defaultIntVariants = {{3, "interstitialAdFrequency", 1}};
  settings->_defaultFloatVariants = {{4, "speed", 1.0f}};
  // The default "{}" is an empty JSON object, so a set that is never served still parses and
  // simply overrides nothing.
  settings->_defaultStringVariants = {{5, "mlAdToleratorTrue", "{}"}, {6, "title", "Court"}};
  settings->_defaultLongVariants = {{7, "big", std::int64_t{10}}};
  return settings;
}

class ABTestingManagerTest : public ABTestingTest {};

TEST_F(ABTestingManagerTest, UndeclaredKeyWarnsAndGivesTheTypesZeroValue) {
  auto settings = DeclaredSettings();
  settings->_intVariants = {{8, "lives", 3}};
  // "true" would make a valid bool, yet "lives" is declared only as an int. GetBool must therefore
  // give false, which shows that the provider's value is not used for an undeclared key.
  Serve({{"lives", "true"}, {"missing", "7"}});
  StartAndComplete(settings);

  EXPECT_EQ(manager->GetBool("lives"), false);
  EXPECT_TRUE(tw.log().Has("[AB TESTING] Bool variant key not found for AB Testing: lives"));
  EXPECT_EQ(manager->GetString("missing"), "");
  EXPECT_TRUE(tw.log().Has("[AB TESTING] String variant key not found for AB Testing: missing"));
  EXPECT_EQ(manager->GetInt("missing"), 0);
  EXPECT_TRUE(tw.log().Has("[AB TESTING] Int variant key not found for AB Testing: missing"));
  EXPECT_EQ(manager->GetFloat("missing"), 0.0f);
  EXPECT_TRUE(tw.log().Has("[AB TESTING] Float variant key not found for AB Testing: missing"));
  EXPECT_EQ(manager->GetLong("missing"), 0);
  EXPECT_TRUE(tw.log().Has("[AB TESTING] Long variant key not found for AB Testing: missing"));

  EXPECT_TRUE(manager->HasInt("lives"));
  EXPECT_FALSE(manager->HasBool("lives"));
  // `big` comes from the default list and `lives` from the custom one, so the lookup has to cover
  // both.
  EXPECT_TRUE(manager->HasLong("big"));
  EXPECT_FALSE(manager->HasString("missing"));
}

TEST_F(ABTestingManagerTest, ProviderAnswersOnceFetchedAndDeclaredDefaultsBefore) {
  Serve({{"interstitialAdFrequency", "4"}, {"speed", "2.5"}, {"title", "Courtroom"}, {"big", "5000000000"}});
  // The module is initialised but its step is held back, so nothing has been fetched and the
  // declared defaults answer.
  StartHub(DeclaredSettings(), true, false);
  EXPECT_EQ(manager->GetInt("interstitialAdFrequency"), 1);
  EXPECT_EQ(manager->GetString("title"), "Court");

  manager->GetInitializationStep()->Run();
  ASSERT_TRUE(tw.StepUntil([this] { return manager->IsInitCompleted(); }, 30));
  EXPECT_EQ(manager->GetInt("interstitialAdFrequency"), 4);
  EXPECT_FLOAT_EQ(manager->GetFloat("speed"), 2.5f);
  EXPECT_EQ(manager->GetString("title"), "Courtroom");
  EXPECT_EQ(manager->GetLong("big"), 5000000000);
  // The provider serves nothing for this key, so its declared default holds even after the fetch.
  EXPECT_EQ(manager->GetBool("skipAfterRewarded"), false);
}

TEST_F(ABTestingManagerTest, SwitchOffGivesDeclaredDefaultsOnlyAndStillRaisesFetched) {
  auto settings = DeclaredSettings();
  Serve(
      {{"interstitialAdFrequency", "4"}, {"title", "Courtroom"}, {"useMLConfigs", "true"}, {"skipAfterRewarded", "1"}});
  int fetched = 0;
  manager->RemoteConfigsFetched().Subscribe([&] { ++fetched; });
  StartAndComplete(settings, false);

  EXPECT_EQ(fetched, 1);
  EXPECT_EQ(manager->GetInt("interstitialAdFrequency"), 1);
  EXPECT_EQ(manager->GetString("title"), "Court");
  EXPECT_EQ(manager->GetBool("skipAfterRewarded"), false);
  EXPECT_FLOAT_EQ(manager->GetFloat("speed"), 1.0f);
  EXPECT_EQ(manager->GetLong("big"), 10);
  EXPECT_FALSE(manager->UseMLConfigs());
  // The start completes and raises its event although the adapter never becomes ready, so
  // completion must not be read as readiness.
  EXPECT_FALSE(settings->ABtestingAdapter()->IsAdapterReady());

  manager->OnApplicationPause(true);
  // With the switch off the pause stops at the manager and isn't even logged.
  EXPECT_FALSE(tw.log().Contains("AB Testing Manager Paused"));
  EXPECT_NE(manager->GetRemoteConfigJSON().find("\"fetched\""), std::string::npos);
}

TEST_F(ABTestingManagerTest, StartCompletesWithFetchedThenInitCompletedOnce) {
  auto settings = DeclaredSettings();
  std::vector<std::string> order;
  // The handler looks at the adapter at the moment the event is raised, so each entry records
  // state as well as order.
  manager->RemoteConfigsFetched().Subscribe(
      [&] { order.push_back(settings->ABtestingAdapter()->IsAdapterReady() ? "fetched, adapter ready" : "fetched"); });
  manager->InitCompleted().Subscribe(
      [&] { order.push_back(manager->IsInitCompleted() ? "completed" : "not completed"); });
  StartHub(settings);
  // One frame after the hub is created the start is requested but not done, which leaves room for
  // the steps that follow.
  EXPECT_TRUE(manager->IsInitRequested());
  EXPECT_FALSE(manager->IsInitCompleted());
  ASSERT_TRUE(tw.StepUntil([this] { return manager->IsInitCompleted(); }, 30));
  // Five further frames give a repeated event the chance to show up as a third entry in `order`.
  tw.Step(5);

  EXPECT_EQ(order, (std::vector<std::string>{"fetched, adapter ready", "completed"}));
  EXPECT_EQ(tw.log().Count("Override sets are ready."), 1);
  EXPECT_LT(tw.log().IndexOf("[AB TESTING] AB Testing Manager Initialize"),
            tw.log().IndexOf("Firebase fetched values activation finished."));
}

TEST_F(ABTestingManagerTest, PauseAndResumeAreLoggedAndPassedOnWithTheSwitchOn) {
  StartAndComplete(DeclaredSettings());
  manager->OnApplicationPause(true);
  manager->OnApplicationPause(false);
  // Pausing and resuming log the same text, so one of each makes a count of 2.
  EXPECT_EQ(tw.log().Count("[AB TESTING] AB Testing Manager Paused"), 2);
}

TEST_F(ABTestingManagerTest, DuplicateKeyIsLoggedAndItsFirstEntryKept) {
  auto settings = DeclaredSettings();
  // The key is already in the default int list with the value 1. That list is read first, so 1 is
  // kept and 9 is ignored. The switch is off below so that GetInt shows the declared value and not
  // a fetched one.
  settings->_intVariants = {{8, "interstitialAdFrequency", 9}};
  StartAndComplete(settings, false);
  EXPECT_TRUE(tw.log().Has(
      "[AB TESTING] Int variant key 'interstitialAdFrequency' is declared more than once in the AB Testing settings; "
      "its first entry is used."));
  EXPECT_EQ(manager->GetInt("interstitialAdFrequency"), 1);
  EXPECT_EQ(manager->GetString("title"), "Court");
}

TEST_F(ABTestingManagerTest, WithoutSettingsNoKeyIsDeclared) {
  StartHub(nullptr);
  EXPECT_TRUE(tw.log().Has("[AB TESTING] AB Testing Manager has no settings; no key is declared."));
  // Without settings each lookup behaves like that of an undeclared key and gives the zero value
  // of its type; the default 1 used elsewhere belongs to the settings, not to the manager.
  EXPECT_EQ(manager->GetInt("interstitialAdFrequency"), 0);
  EXPECT_EQ(manager->GetInitializationStep(), nullptr);
  EXPECT_EQ(manager->GetRemoteConfigJSON(), "");
}

// ------------------------------------------------------------------------------------------------
// Override sets

class ABTestingOverrideTest : public ABTestingTest {
 protected:
  // "useMLConfigs" on, the given override set under "mlAdToleratorTrue" and `provider` as the fetched
  // values; "mlAdToleratorFalse" is not declared.
  void Complete(std::shared_ptr<ABTestingSettings> settings, const Json& overrides, Json provider = Json::object()) {
    provider["useMLConfigs"] = "true";
    // The set travels as JSON text inside a string value, hence the dump. These two entries are
    // written after the caller's and replace any of the same name.
    provider["mlAdToleratorTrue"] = overrides.dump();
    Serve(provider);
    StartAndComplete(std::move(settings));
  }
};

TEST_F(ABTestingOverrideTest, SetInForceWinsOverTheProviderUntilSwitchedBack) {
  Complete(DeclaredSettings(),
           {{"interstitialAdFrequency", "5"}, {"skipAfterRewarded", true}, {"speed", 0.25}, {"title", nullptr}},
           {{"interstitialAdFrequency", "2"}, {"skipAfterRewarded", "false"}, {"title", "Courtroom"}});
  EXPECT_TRUE(manager->UseMLConfigs());
  // The set is built by now, but none has been chosen, so the provider's 2 still answers.
  EXPECT_EQ(manager->GetInt("interstitialAdFrequency"), 2);

  EXPECT_TRUE(manager->SetMLOverrides(MLConfigKeys::AdToleratorTrue));
  // Choosing the set already in force changes nothing: it returns false and logs no second line.
  EXPECT_FALSE(manager->SetMLOverrides(MLConfigKeys::AdToleratorTrue));
  EXPECT_EQ(tw.log().Count("[AB Testing Manager] Changed ML overrides to AdToleratorTrue"), 1);

  EXPECT_EQ(manager->GetInt("interstitialAdFrequency"), 5);
  EXPECT_TRUE(tw.log().Has("[AB Testing Manager] Using ML override for interstitialAdFrequency : 5"));
  EXPECT_EQ(manager->GetBool("skipAfterRewarded"), true);
  EXPECT_FLOAT_EQ(manager->GetFloat("speed"), 0.25f);
  // A null in the set is still an entry and reads as empty text, so the provider's "Courtroom"
  // does not come through. A key the set lacks, such as `big` below, does fall through.
  EXPECT_EQ(manager->GetString("title"), "");
  EXPECT_EQ(manager->GetLong("big"), 10);

  EXPECT_TRUE(manager->SetMLOverrides(MLConfigKeys::Default));
  EXPECT_EQ(manager->GetInt("interstitialAdFrequency"), 2);
  EXPECT_EQ(manager->GetString("title"), "Courtroom");
}

TEST_F(ABTestingOverrideTest, UndeclaredFalseSetGivesOneParseErrorAndAnEmptySet) {
  Complete(DeclaredSettings(), {{"interstitialAdFrequency", "5"}}, {{"interstitialAdFrequency", "2"}});
  EXPECT_TRUE(tw.log().Has("[AB TESTING] String variant key not found for AB Testing: mlAdToleratorFalse"));
  // The undeclared key gives empty text, which is not JSON, so the message has nothing between its
  // colon and full stop. The count of 1 shows that the other set parsed.
  EXPECT_EQ(tw.log().Count("[AB Testing Manager] Could not parse the override set: ."), 1);
  // An empty set can still be chosen; it overrides nothing, so the provider's 2 answers.
  EXPECT_TRUE(manager->SetMLOverrides(MLConfigKeys::AdToleratorFalse));
  EXPECT_EQ(manager->GetInt("interstitialAdFrequency"), 2);
}

TEST_F(ABTestingOverrideTest, SetChosenBeforeTheStartIsUsedOnceBuilt) {
  auto settings = DeclaredSettings();
  Serve({{"useMLConfigs", "true"}, {"mlAdToleratorTrue", R"({"interstitialAdFrequency": 6})"}});
  StartHub(settings);
  // The choice is accepted before any set exists and is remembered: the getter gives the default 1
  // now and the set's 6 once the start has completed, with no second call.
  EXPECT_TRUE(manager->SetMLOverrides(MLConfigKeys::AdToleratorTrue));
  EXPECT_EQ(manager->GetInt("interstitialAdFrequency"), 1);
  ASSERT_TRUE(tw.StepUntil([this] { return manager->IsInitCompleted(); }, 30));
  EXPECT_EQ(manager->GetInt("interstitialAdFrequency"), 6);
}

TEST_F(ABTestingOverrideTest, WithUseMLConfigsOffNoOverrideIsUsed) {
  // "useMLConfigs" is not served, so its declared default of false stands and the 6 in the set
  // must go unused.
  Serve({{"mlAdToleratorTrue", R"({"interstitialAdFrequency": 6})"}});
  StartAndComplete(DeclaredSettings());
  // Choosing a set succeeds even though the feature is off; the getters are what ignore it.
  EXPECT_TRUE(manager->SetMLOverrides(MLConfigKeys::AdToleratorTrue));
  EXPECT_EQ(manager->GetInt("interstitialAdFrequency"), 1);
  EXPECT_FALSE(tw.log().Contains("Using ML override"));
}

struct OverrideCase {
  const char* key;
  Json overrideValue;
  // What the getter gives, as text; the provider gives "provider" for text keys, true for bool keys,
  // 2 for numbers.
  std::string expected;
  // False means that the override can't be converted: the getter then gives the provider's value
  // and logs the reason.
  bool usable;
};

TEST_F(ABTestingOverrideTest, OverrideTextsConvertInvariantlyOrFallBackToTheProvider) {
  auto settings = FirebaseSettings();
  settings->_defaultBoolVariants = {{1, "useMLConfigs", false}};
  settings->_defaultStringVariants = {{2, "mlAdToleratorTrue", "{}"}};
  // The first letter of a key picks its type. Bool texts ignore case, and empty text or 0 is
  // false. Ints allow blanks around them but no fraction and nothing past 32 bits, so "2.5" and
  // "5000000000" give the provider's 2, while the long getter takes the latter whole. A decimal
  // comma is refused whatever the locale.
  const OverrideCase cases[] = {
      {"b_yes", "yes", "True", true},
      {"b_No", "No", "False", true},
      {"b_empty", "", "False", true},
      {"b_ON", "ON", "True", true},
      {"b_zero", 0, "False", true},
      {"b_false", false, "False", true},
      {"b_maybe", "maybe", "True", false},
      {"i_negative", "-7", "-7", true},
      {"i_number", 3, "3", true},
      {"i_fraction", "2.5", "2", false},
      {"i_past32", "5000000000", "2", false},
      {"i_blank", " 8 ", "8", true},
      {"f_point", "0.25", "0.25", true},
      {"f_number", 1.5, "1.5", true},
      {"f_comma", "0,25", "2", false},
      {"l_past32", "5000000000", "5000000000", true},
      {"l_word", "many", "2", false},
      {"s_number", 12, "12", true},
      {"s_object", Json{{"a", 1}}, R"({"a":1})", true},
  };
  Json overrides = Json::object();
  Json provider = Json::object();
  // Ids 1 and 2 are taken by the keys above, and id++ gives each new key its own.
  int id = 10;
  for (auto& c : cases) {
    std::string key = c.key;
    overrides[key] = c.overrideValue;
    switch (key[0]) {
      case 'b':
        // The declared values here differ from the provider's, so a fallback that gives true, 2 or
        // "provider" is proved to come from the provider and not from the declaration.
        settings->_boolVariants.push_back({id++, key, false});
        provider[key] = "true";
        break;
      case 'i':
        settings->_intVariants.push_back({id++, key, 0});
        provider[key] = "2";
        break;
      case 'f':
        settings->_floatVariants.push_back({id++, key, 0.0f});
        provider[key] = "2";
        break;
      case 'l':
        settings->_longVariants.push_back({id++, key, std::int64_t{0}});
        provider[key] = "2";
        break;
      default:
        settings->_stringVariants.push_back({id++, key, ""});
        provider[key] = "provider";
        break;
    }
  }
  // Custom keys reach the provider only through the fetched values.
  Complete(settings, overrides, provider);
  ASSERT_TRUE(manager->SetMLOverrides(MLConfigKeys::AdToleratorTrue));

  for (auto& c : cases) {
    std::string key = c.key;
    SCOPED_TRACE(key);
    // Clearing the log for each key keeps the check below from finding a message left by an
    // earlier one.
    tw.log().Clear();
    std::string got;
    switch (key[0]) {
      // Turning each result into text lets one table serve all five types; bools come out as
      // "True" and "False".
      case 'b': got = engine::invariant::ToString(manager->GetBool(key)); break;
      case 'i': got = engine::invariant::ToString(manager->GetInt(key)); break;
      case 'f': got = engine::invariant::ToString(manager->GetFloat(key)); break;
      case 'l': got = engine::invariant::ToString(manager->GetLong(key)); break;
      default: got = manager->GetString(key); break;
    }
    EXPECT_EQ(got, c.expected);
    // The message must appear exactly when the override is unusable, so a needless warning fails
    // the test just as a missing one does.
    EXPECT_EQ(tw.log().Contains("ML override value for " + key + " key can not be used.\n Exception: "), !c.usable);
  }
  tw.log().Clear();
  manager->GetBool("b_maybe");
  EXPECT_TRUE(
      tw.log().Has("ML override value for b_maybe key can not be used.\n Exception: ConfigValue 'maybe' is not a "
                   "boolean value"));
}

TEST(ABTestingOverrideSetTest, ParsesOneFlatJsonObject) {
  testing_support::LogCapture log;
  auto set = ABTestingManager::ParseOverrideSet(
      R"({"maxInterstitialPerSession": 3, "skipAfterRewarded": true, "off": false, "none": null, "text": "a b", "list": [1, 2]})");
  // Copying into a sorted map makes the comparison independent of the order of the set. Values of
  // each JSON kind end up as text: true as "True", null as empty text, and the list as compact
  // JSON.
  std::map<std::string, std::string> texts;
  for (auto& [key, value] : set) texts[key] = value.StringValue();
  EXPECT_EQ(texts, (std::map<std::string, std::string>{{"maxInterstitialPerSession", "3"},
                                                       {"skipAfterRewarded", "True"},
                                                       {"off", "False"},
                                                       {"none", ""},
                                                       {"text", "a b"},
                                                       {"list", "[1,2]"}}));
  EXPECT_TRUE(log.lines().empty());

  // The last two are valid JSON but not objects, so parsing alone is not enough to accept a text.
  // Each of the four gives an empty set and one message that quotes the text.
  for (const char* text : {"", "not json", "[1, 2]", "\"text\""}) {
    SCOPED_TRACE(text);
    log.Clear();
    EXPECT_TRUE(ABTestingManager::ParseOverrideSet(text).empty());
    EXPECT_EQ(
        log.Count("[AB Testing Manager] Could not parse the override set: " + std::string(text) + ".\n Exception: "),
        1);
  }
}

}  // namespace
}  // namespace abtesting_test
