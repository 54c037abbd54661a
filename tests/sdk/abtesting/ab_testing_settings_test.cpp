/*
 * Checks how the settings merge their typed variant lists into maps from key to value, and how a
 * settings asset is loaded and bound. The plain tests fill the lists of a local settings object
 * directly, then compare the merged maps, the duplicate errors or the JSON wrapper. The fixture
 * tests go through engine resources instead, and the last of them switches back to the resource
 * root that was in use before the fixture. That test ties the shipped asset to the keys and value
 * types its readers use, so renaming or retyping a key there fails here.
 */
#include "sdk/abtesting/ab_testing_settings.h"

#include <gtest/gtest.h>

#include "engine/resources.h"
#include "sdk/abtesting/ab_testing_module.h"
#include "sdk/abtesting/remote_settings_ab_testing_adapter.h"
#include "sdk/core/context_selector.h"
#include "tests/sdk/abtesting/ab_testing_fixture.h"

namespace abtesting_test {
namespace {

using plix::core::RemoteValue;

// The lists hold seven default variants but only four distinct keys. A key found under two types
// takes the value of the later type: x goes from bool true to int 3, speed from float 1.5 to the
// text fast, and title from the text Court to long 9.
TEST(ABTestingSettingsTest, DefaultValuesJoinTypesInOrderWithTheLaterTypeWinning) {
  ABTestingSettings settings;
  settings._defaultBoolVariants = {{1, "x", true}, {2, "flag", true}};
  settings._defaultIntVariants = {{3, "x", 3}};
  settings._defaultFloatVariants = {{4, "speed", 1.5f}};
  settings._defaultStringVariants = {{5, "speed", "fast"}, {6, "title", "Court"}};
  settings._defaultLongVariants = {{7, "title", std::int64_t{9}}};
  // A variant outside the default lists must stay out of the defaults, so their size remains 4,
  // and it is the sole entry of the custom map.
  settings._boolVariants = {{8, "customOnly", true}};

  auto defaults = settings.GetAllDefaultValues();
  EXPECT_EQ(defaults.size(), 4u);
  EXPECT_EQ(defaults.at("x"), RemoteValue(std::int32_t{3}));
  EXPECT_EQ(defaults.at("flag"), RemoteValue(true));
  EXPECT_EQ(defaults.at("speed"), RemoteValue(std::string("fast")));
  EXPECT_EQ(defaults.at("title"), RemoteValue(std::int64_t{9}));
  EXPECT_EQ(settings.GetAllCustomValues(), (plix::core::RemoteValueMap{{"customOnly", RemoteValue(true)}}));
}

// Within one type the rule is the reverse of the one between types: the first entry is kept, so
// lives is 3 and the later 5 is ignored.
TEST(ABTestingSettingsTest, KeyTwiceWithinATypeKeepsItsFirstDefault) {
  ABTestingSettings settings;
  settings._defaultIntVariants = {{1, "lives", 3}, {2, "lives", 5}};
  EXPECT_EQ(settings.GetAllDefaultValues().at("lives"), RemoteValue(std::int32_t{3}));
}

// GetAllValues joins the custom and the default lists. Where GetAllDefaultValues picks a winner
// for a repeated key, this one returns an error that names the key, so callers have to check ok()
// before they use the map.
TEST(ABTestingSettingsTest, AllValuesFailOnAKeyDeclaredTwice) {
  ABTestingSettings clean;
  clean._defaultBoolVariants = {{1, "a", true}};
  clean._boolVariants = {{2, "b", false}};
  clean._longVariants = {{3, "c", std::int64_t{4}}};
  auto all = clean.GetAllValues();
  ASSERT_TRUE(all.ok()) << all.error();
  EXPECT_EQ(all->size(), 3u);

  // A custom and a default variant of the same type share one set of keys, so a in both bool lists
  // is a clash. The message names the type.
  ABTestingSettings withinType;
  withinType._boolVariants = {{1, "a", true}};
  withinType._defaultBoolVariants = {{2, "a", false}};
  auto twice = withinType.GetAllValues();
  ASSERT_FALSE(twice.ok());
  EXPECT_EQ(twice.error(), "the key 'a' is declared twice among the Bool variants");

  // Here each list is free of duplicates and the clash appears only when the types are joined,
  // which gives a different message without the type names.
  ABTestingSettings acrossTypes;
  acrossTypes._boolVariants = {{1, "a", true}};
  acrossTypes._stringVariants = {{2, "a", "yes"}};
  auto underTwo = acrossTypes.GetAllValues();
  ASSERT_FALSE(underTwo.ok());
  EXPECT_EQ(underTwo.error(), "the key 'a' is declared under two types");
}

// The lists are filled in another order than the expected output, and the IDs come out as 5, 4, 3,
// 2, 1, so the order can come neither from assignment nor from sorting by ID. Long stands before
// String here, although long overrides string when the defaults are merged.
TEST(ABTestingSettingsTest, DefaultVariantsWrapperListsBoolFloatIntLongString) {
  ABTestingSettings settings;
  settings._defaultStringVariants = {{1, "title", "Court"}};
  settings._defaultLongVariants = {{2, "big", std::int64_t{5000000000}}};
  settings._defaultIntVariants = {{3, "lives", -3}};
  settings._defaultFloatVariants = {{4, "speed", 0.1f}};
  settings._defaultBoolVariants = {{5, "flag", false}};
  settings._intVariants = {{6, "customOnly", 1}};

  // Comparing the dumped text also pins the field order and the text form of each default: false
  // becomes "False", 0.1f stays "0.1", and 5000000000 is kept whole although it exceeds 32 bits.
  // The custom variant customOnly must not appear.
  auto json = engine::json::ToJson(settings.GetDefaultVariantsWrapper());
  EXPECT_EQ(json.dump(),
            R"({"allVariants":[)"
            R"({"variant":{"variantID":5,"variantKey":"flag"},"variantType":"Bool","defaultValue":"False"},)"
            R"({"variant":{"variantID":4,"variantKey":"speed"},"variantType":"Float","defaultValue":"0.1"},)"
            R"({"variant":{"variantID":3,"variantKey":"lives"},"variantType":"Integer","defaultValue":"-3"},)"
            R"({"variant":{"variantID":2,"variantKey":"big"},"variantType":"Long","defaultValue":"5000000000"},)"
            R"({"variant":{"variantID":1,"variantKey":"title"},"variantType":"String","defaultValue":"Court"}]})");
}

class ABTestingSettingsAssetTest : public ABTestingTest {};

TEST_F(ABTestingSettingsAssetTest, LoadsTheAdapterItNamesAndRejectsAnUnknownOne) {
  auto settings = ABTestingSettings::Load("Plix/RemoteSettingsAdapter");
  ASSERT_TRUE(settings.ok()) << settings.error();
  // The cast gives null for an adapter of another class, so this proves which class was built from
  // the name in the asset.
  EXPECT_NE(std::dynamic_pointer_cast<plix::abtesting::RemoteSettingsABTestingAdapter>((*settings)->ABtestingAdapter()),
            nullptr);
  EXPECT_EQ((*settings)->DefaultIntVariants().at(0).DefaultValue(), 3);
  EXPECT_EQ((*settings)->StringVariants().at(0).VariantKey(), "title");
  EXPECT_EQ((*settings)->ModuleInitializationStep()->AssetName(), kPlainStep);

  // An adapter name that cannot be resolved fails the whole load, and the error quotes the name so
  // that the asset can be corrected.
  auto broken = ABTestingSettings::Load("Plix/BrokenAdapter");
  ASSERT_FALSE(broken.ok());
  EXPECT_NE(broken.error().find("unknown adapter 'NoSuchAdapter'"), std::string::npos) << broken.error();
}

TEST_F(ABTestingSettingsAssetTest, InstallingTwiceLeavesOneBindingOfTheSettings) {
  // The options are set before the batch ends, so the selector already has its module mapping when
  // the batch closes. The assertion below confirms the mapping before anything is installed.
  tw.world().BeginBatch();
  auto* selector = tw.world().CreateGameObject("ContextSelector")->AddComponent<plix::core::ContextSelector>();
  selector->options.defaultContextOptions = {{"ab-testing-module", "Base"}};
  tw.world().EndBatch();
  ASSERT_EQ(selector->GetContextForModule("ab-testing-module"), "Base");

  plix::core::PlixInstallers installers;
  plix::abtesting::UseABTestingModule(installers, "Plix/RemoteSettingsAdapter");
  engine::Container container;
  installers.InstallBindings(container);
  auto first = container.Resolve<plix::core::IABTestingSettings>();
  ASSERT_NE(first, nullptr);
  // The interface and the concrete type must resolve to one shared object, otherwise two readers
  // could hold different settings.
  EXPECT_EQ(container.Resolve<ABTestingSettings>().get(), first.get());
  EXPECT_NE(std::dynamic_pointer_cast<ABTestingManager>(container.Resolve<plix::core::IABTestingManager>()), nullptr);

  // Running the same installers on the same container again must keep the first instance, which
  // the pointer comparison shows.
  installers.InstallBindings(container);
  EXPECT_EQ(container.Resolve<plix::core::IABTestingSettings>().get(), first.get());
}

// The shipped asset declares every key the system reads, each under the type its reader asks for.
TEST_F(ABTestingSettingsAssetTest, ShippedAssetDeclaresEveryRemoteKey) {
  // Restoring the earlier root has to come before Load, or the call without a name would look
  // among the fixture's assets.
  engine::Resources::SetRoot(previousRoot_);
  auto settings = ABTestingSettings::Load();
  ASSERT_TRUE(settings.ok()) << settings.error();
  // Because GetAllValues fails on a repeated key, a good result also shows that the shipped keys
  // are unique across all types.
  auto all = (*settings)->GetAllValues();
  ASSERT_TRUE(all.ok()) << all.error();
  EXPECT_TRUE((*settings)->GetAllCustomValues().empty());

  // The fatal assertion returns from this lambda only. A missing key therefore ends the check of
  // its own list before at() could throw, while the lists after it are still checked.
  auto expectType = [&](const std::vector<std::string>& keys, std::size_t index) {
    for (auto& key : keys) {
      SCOPED_TRACE(key);
      ASSERT_TRUE(all->count(key));
      EXPECT_EQ(all->at(key).index(), index);
    }
  };
  // These are positions of the alternatives inside RemoteValue, so they must be changed together
  // with the order of its types.
  constexpr std::size_t kBool = 0, kFloat = 1, kInt = 2, kString = 3;
  expectType({"useMLConfigs", "notificationActive", "localTimeNotificationActive", "PlixRateUsActive",
              "showPlixConsentFirst", "showInterstitialInsteadOfRewarded", "skipAfterRewarded", "useBannerAutorefresh",
              "no_lose", "enable_meta", "starlumeActive"},
             kBool);
  expectType({"skipInterstitialBelowProgress", "delaySecondsAfterLevelFail", "bannerRefreshInterval"}, kFloat);
  expectType(
      {"retentionNotification_delay", "initialQualityLevel", "lowerFPSLimit", "upperFPSLimit", "PlixRateUsLevel",
       "maxInterstitialPerSession", "interstitialAfterLevel", "interstitialAdFrequency",
       "secondsBeforeFirstInterstitialFirstSession", "secondsBeforeFirstInterstitial", "maxInterstitialsPerDay",
       "secondsNeededForNextInterstitial", "secondsBeforeLoadingFirstInterstitial", "secondsBeforeLoadingFirstRewarded",
       "secondsBeforeLoadingNextInterstitial", "secondsBeforeLoadingNextRewarded", "tooManyAdCountRewardedAd",
       "tooManyAdCountInterstitialAd", "tooManyAdCountBannerAd"},
      kInt);
  expectType({"mlAdToleratorTrue", "mlAdToleratorFalse", "localNotificationTime", "localNotificationToleranceTime",
              "retentionNotification1_content", "retentionNotification2_content", "retentionNotification3_content",
              "retentionNotification4_content", "excludedLevels", "levelSequence", "plixConsentPopupContent",
              "level_sequence", "secretary_offer_sequence", "button_color"},
             kString);
  auto defaults = (*settings)->GetAllDefaultValues();
  EXPECT_EQ(defaults.at("starlumeActive"), RemoteValue(true));
  EXPECT_EQ(defaults.at("no_lose"), RemoteValue(true));
  EXPECT_EQ(defaults.at("button_color"), RemoteValue(std::string("green")));
  EXPECT_EQ(defaults.at("secretary_offer_sequence"), RemoteValue(std::string("3,8,17,22,27,32,37")));
  // Both override texts must parse to an empty set, so the shipped defaults override nothing.
  // std::get throws if the value is not a string, which the type check above reports first.
  for (auto key : {"mlAdToleratorTrue", "mlAdToleratorFalse"}) {
    EXPECT_TRUE(ABTestingManager::ParseOverrideSet(std::get<std::string>(defaults.at(key))).empty());
  }
  EXPECT_EQ((*settings)->_moduleInitializationStep, kRemoteConfigStep);
}

}  // namespace
}  // namespace abtesting_test
