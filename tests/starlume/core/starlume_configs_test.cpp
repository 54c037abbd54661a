/*
 * Checks how StarlumeConfigs reads its JSON assets and the stored installation time, and how
 * SLLogger tags and filters its lines. The tests write an asset or a preference, call a getter and
 * compare both the value and the exact error lines. The two classes depend on each other: the base
 * configuration's VerboseLogs member decides whether the logger writes at all, so tests that
 * expect log lines need it switched on. Broken input gives an empty or zero result, or a fresh
 * stamp for the installation time, along with a logged reason.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/device.h"
#include "engine/prefs.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/starlume_configs.h"
#include "tests/starlume/core/starlume_fixture.h"

namespace starlume_test {
namespace {

using starlume::core::SLLogger;
using starlume::core::StarlumeConfigs;

struct BuildNumberCase {
  std::string name;
  // The asset's "BuildNumber" member as JSON; none leaves it out.
  std::optional<std::string> buildNumber;
  int expected;
  // Empty means that no error line may appear.
  std::string logLine;
};

void PrintTo(const BuildNumberCase& c, std::ostream* out) { *out << c.name; }

class BuildNumberTest : public StarlumeTest, public ::testing::WithParamInterface<BuildNumberCase> {};

TEST_P(BuildNumberTest, IsTheDottedNumberWithoutItsDots) {
  const auto& c = GetParam();
  // Must stay true: with verbose logs off the logger would drop the error lines this test looks
  // for.
  std::string members = R"("VerboseLogs": true)";
  // The text goes in as raw JSON, which is why the case values carry their own quotes. Without one
  // the object stays valid and merely lacks the member.
  if (c.buildNumber) members += R"(, "BuildNumber": )" + *c.buildNumber;
  WriteAsset("BaseConfig/BaseConfig", "{" + members + "}");
  EXPECT_EQ(StarlumeConfigs::GetBuildVersionCode(), c.expected);
  if (c.logLine.empty()) {
    EXPECT_TRUE(tw.log().texts(engine::LogLevel::Error).empty());
  } else {
    // Compares the whole list, so a second error line would fail the test as well.
    EXPECT_EQ(tw.log().texts(engine::LogLevel::Error), std::vector<std::string>{c.logLine});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildNumberTest,
    ::testing::Values(
        BuildNumberCase{"Dotted", R"("1.2.7")", 127, ""}, BuildNumberCase{"Zeros", R"("1.0.0")", 100, ""},
        BuildNumberCase{"Undotted", R"("42")", 42, ""},
        BuildNumberCase{"Letters", R"("one.two")", 0, "[StarlumeSDK] Could not parse build number"},
        BuildNumberCase{"Empty", R"("")", 0, "[StarlumeSDK] Could not parse build number"},
        BuildNumberCase{"PastTheIntegerRange", R"("99.999.999.999")", 0, "[StarlumeSDK] Could not parse build number"},
        BuildNumberCase{"Missing", std::nullopt, 0,
                        "[StarlumeSDK] Could not fetch build number.Error:the base configuration has no BuildNumber"}),
    [](const auto& info) { return info.param.name; });

class InstallTimeTest : public StarlumeTest {
 protected:
  static constexpr std::int64_t kClockMs = 1700000000000;  // the test clock's start
  // The same moment as kClockMs, written out in UTC with the month first, so the two constants
  // must change together.
  static constexpr const char* kStampedLine = "[StarlumeSDK] Installation time is set to: 11/14/2023 22:13:20";
};

TEST_F(InstallTimeTest, TheFirstCallStampsTheServerTimeAndLaterCallsAndRunsKeepIt) {
  EXPECT_EQ(StarlumeConfigs::GetInstallationTime(), kClockMs);
  EXPECT_EQ(engine::Prefs::GetString("sl_install_time"), "1700000000000");
  EXPECT_TRUE(tw.log().Has(kStampedLine));

  // An hour later a fresh stamp would be 3600000 ms higher, so an unchanged result shows that the
  // first one was kept.
  tw.clock().Advance(3600);
  tw.log().Clear();
  EXPECT_EQ(StarlumeConfigs::GetInstallationTime(), kClockMs);
  StarlumeConfigs::Reset();  // as a later run finds it
  EXPECT_EQ(StarlumeConfigs::GetInstallationTime(), kClockMs);
  // Neither call stamped anything, so the log, cleared before them, has no such line.
  EXPECT_EQ(tw.log().Count("Installation time"), 0);
}

TEST_F(InstallTimeTest, AStoredTimeThatIsNotANumberIsLoggedAndStampedAgain) {
  // Over 100,000 characters, so any copy of the stored text in the log would be plain to see.
  engine::Prefs::SetString("sl_install_time", "yesterday" + std::string(100000, 'x'));
  // Moves the clock off its start, so the repaired value, 60 * 1000 ms later, shows that the
  // current time was used.
  tw.clock().Advance(60);
  EXPECT_EQ(StarlumeConfigs::GetInstallationTime(), kClockMs + 60000);
  // The key and the reason, never the stored text.
  EXPECT_EQ(tw.log().texts(engine::LogLevel::Error),
            std::vector<std::string>{"[StarlumeSDK] \"sl_install_time\" can not be parsed. Exception: the stored text "
                                     "is not a whole number of milliseconds"});
  EXPECT_EQ(engine::Prefs::GetString("sl_install_time"), "1700000060000");

  tw.log().Clear();
  EXPECT_EQ(StarlumeConfigs::GetInstallationTime(), kClockMs + 60000);
  EXPECT_TRUE(tw.log().lines().empty()) << "repaired once, read normally from then on";
}

TEST_F(InstallTimeTest, AStoredNumberOfAnotherTypeCountsAsBroken) {
  // The key exists but holds an int. It must not be read as a time of 5 ms; it is logged once and
  // replaced by the clock's time.
  engine::Prefs::SetInt("sl_install_time", 5);
  EXPECT_EQ(StarlumeConfigs::GetInstallationTime(), kClockMs);
  EXPECT_EQ(tw.log().texts(engine::LogLevel::Error).size(), 1u);
}

TEST_F(StarlumeTest, TheCurrentApplicationRecordIsThePlatformsOwn) {
  auto android = StarlumeConfigs::GetCurrentConfig();
  ASSERT_NE(android, nullptr);
  EXPECT_EQ(android->SLApiKey, kApiKey);
  EXPECT_EQ(android->PlatformAppId(), "com.courtroom.test");
  // Only the device's platform changes and nothing is reset, so the record must be chosen anew at
  // each call.
  engine::Device::Update([](engine::DeviceFacts& facts) { facts.platform = engine::RuntimePlatform::IPhonePlayer; });
  auto ios = StarlumeConfigs::GetCurrentConfig();
  ASSERT_NE(ios, nullptr);
  EXPECT_EQ(ios->SLApiKey, "test-sl-api-key-ios");
  EXPECT_EQ(ios->PlatformAppId(), "1234567890");
}

TEST_F(StarlumeTest, AMissingOrMalformedAssetIsLoggedWithItsPathAndLeavesTheGetterEmpty) {
  WriteAsset("AppConfigs/AndroidConfig", "");
  // A string where a boolean belongs makes the whole asset fail, so BaseConfig is null and not
  // partly filled.
  WriteAsset("BaseConfig/BaseConfig", R"({"VerboseLogs": "yes"})");
  StarlumeConfigs::Init();
  EXPECT_EQ(StarlumeConfigs::BaseConfig(), nullptr);
  EXPECT_EQ(StarlumeConfigs::GetCurrentConfig(), nullptr);
  // One asset's failure does not stop the others from loading.
  EXPECT_NE(StarlumeConfigs::IosAppConfig(), nullptr);
  auto errors = tw.log().texts(engine::LogLevel::Error);
  // A lower bound, because the getters called above may report a failure again. The first two
  // lines must follow the loading order, base configuration before Android.
  ASSERT_GE(errors.size(), 2u);
  // rfind from position 0 can match only at the very start, so this tests for a prefix while the
  // reason after it stays open.
  EXPECT_EQ(errors[0].rfind("[StarlumeSDK] The configuration asset BaseConfig/BaseConfig cannot be loaded: ", 0), 0u)
      << errors[0];
  // The reason has to name the offending member so that the asset can be corrected.
  EXPECT_NE(errors[0].find("VerboseLogs"), std::string::npos) << errors[0];
  EXPECT_EQ(errors[1].rfind("[StarlumeSDK] The configuration asset AppConfigs/AndroidConfig cannot be loaded: ", 0), 0u)
      << errors[1];
  // Without a base configuration the build number falls back to 0.
  EXPECT_EQ(StarlumeConfigs::GetBuildVersionCode(), 0);
}

TEST_F(StarlumeTest, NoConfigurationMemberReachesTheLogWhenTheAssetsLoad) {
  StarlumeConfigs::Init();
  for (const auto& line : tw.log().lines()) {
    EXPECT_EQ(line.text.find(kDeveloperKey), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(kApiKey), std::string::npos) << line.text;
  }
}

// Every way of writing through the SDK's log.
struct LoggerCall {
  std::string name;
  // A plain function pointer, which the captureless lambdas in the table convert to, so one table
  // can hold calls to different overloads.
  void (*write)();
  engine::LogLevel level;
  std::string line;
};

void PrintTo(const LoggerCall& c, std::ostream* out) { *out << c.name; }

class LoggerTest : public StarlumeTest, public ::testing::WithParamInterface<LoggerCall> {};

TEST_P(LoggerTest, WritesTheTaggedLineOnlyWithVerboseLogsOn) {
  const auto& c = GetParam();
  // The first write relies on the fixture's own base configuration having verbose logs on.
  c.write();
  ASSERT_EQ(tw.log().lines().size(), 1u);
  EXPECT_EQ(tw.log().lines()[0].level, c.level);
  EXPECT_EQ(tw.log().lines()[0].text, c.line);

  // The new setting applies to the very next write, with no Init or Reset called here.
  WriteAsset("BaseConfig/BaseConfig", R"({"BuildNumber": "1.0.0", "VerboseLogs": false})");
  tw.log().Clear();
  c.write();
  EXPECT_TRUE(tw.log().lines().empty());
  // The switch in code overrides the asset, which still says false. The count goes from 0 to 1
  // here and stays at 1 after the switch is turned off.
  SLLogger::EnableVerboseLogging();
  c.write();
  EXPECT_EQ(tw.log().lines().size(), 1u);
  SLLogger::DisableVerboseLogging();
  c.write();
  EXPECT_EQ(tw.log().lines().size(), 1u);
}

// With two arguments the first becomes a second bracketed tag after the SDK's own; the level
// depends on the function and not on the tag.
INSTANTIATE_TEST_SUITE_P(
    Levels, LoggerTest,
    ::testing::Values(LoggerCall{"Log", [] { SLLogger::Log("Trying To Login"); }, engine::LogLevel::Info,
                                 "[StarlumeSDK] Trying To Login"},
                      LoggerCall{"LogWarning", [] { SLLogger::LogWarning("careful"); }, engine::LogLevel::Warning,
                                 "[StarlumeSDK] careful"},
                      LoggerCall{"LogError", [] { SLLogger::LogError("broken"); }, engine::LogLevel::Error,
                                 "[StarlumeSDK] broken"},
                      LoggerCall{"TaggedLog", [] { SLLogger::Log("WalletData", "Saved Nft Id:7"); },
                                 engine::LogLevel::Info, "[StarlumeSDK]|[WalletData] Saved Nft Id:7"},
                      LoggerCall{"TaggedLogWarning", [] { SLLogger::LogWarning("Extensions", "careful"); },
                                 engine::LogLevel::Warning, "[StarlumeSDK]|[Extensions] careful"},
                      LoggerCall{"TaggedLogError", [] { SLLogger::LogError("StarlumeSelfQA", "broken"); },
                                 engine::LogLevel::Error, "[StarlumeSDK]|[StarlumeSelfQA] broken"}),
    [](const auto& info) { return info.param.name; });

TEST_F(StarlumeTest, TheLoggerIsSilentWhenTheBaseConfigurationIsMissing) {
  // With no base configuration there is no VerboseLogs to read, and the logger then counts as
  // switched off, even for errors.
  WriteAsset("BaseConfig/BaseConfig", "");
  tw.log().Clear();
  SLLogger::LogError("broken");
  EXPECT_EQ(tw.log().Count("broken"), 0);
  EXPECT_EQ(tw.log().Count("BaseConfig/BaseConfig"), 1) << "the missing asset itself is reported";
}

}  // namespace
}  // namespace starlume_test
