#include "platform/stand_in.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/device.h"
#include "platform/ads/local_ad_mediation_sdk.h"
#include "platform/app_analytics/local_remote_config.h"
#include "platform/social/local_social_sdk.h"
#include "tests/support/test_world.h"

namespace {

using standin::AnswerControl;
using standin::AnswerMode;

TEST(AnswerControl, DeliversNowInTheNextFrameOrWhenReleased) {
  struct Case {
    AnswerMode mode;
    int afterCall;
    int afterFrame;
    int afterRelease;
  };
  // Each row gives the running count after the call, after one frame and after the release. Held
  // goes 0, 0, 1; the other two have reached 1 by the frame, and the release must not deliver them
  // a second time.
  for (auto c :
       {Case{AnswerMode::Now, 1, 1, 1}, Case{AnswerMode::NextFrame, 0, 1, 1}, Case{AnswerMode::Held, 0, 0, 1}}) {
    testing_support::TestWorld tw;
    AnswerControl answers;
    answers.Mode(c.mode);
    int answered = 0;
    answers.Deliver([&answered] { ++answered; });
    EXPECT_EQ(answered, c.afterCall);
    tw.Step();
    EXPECT_EQ(answered, c.afterFrame);
    EXPECT_EQ(answers.HeldCount(), c.mode == AnswerMode::Held ? 1u : 0u);
    answers.ReleaseHeld();
    EXPECT_EQ(answered, c.afterRelease);
  }
}

// A newline at the end of the file adds no empty last line, and a file that can't be opened gives
// an empty vector.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(SentLog, AppendsJsonLinesToTheDataFolderAndKeepsThemForTests) {
  testing_support::TestWorld tw;
  testing_support::TempDir dir;
  // This log is made and used before the data folder is set, so its entry exists in memory only;
  // the last check confirms that no file appears for it afterwards.
  standin::SentLog quiet("quiet.jsonl");
  quiet.Append("nothing", {{"x", 1}});
  EXPECT_EQ(quiet.Entries().size(), 1u) << "kept in memory without a data folder";

  engine::Device::Update([&dir](engine::DeviceFacts& f) { f.persistentDataPath = dir.path(); });
  standin::SentLog sent("calls.jsonl");
  sent.Append("first", {{"value", "a"}});
  sent.Append("second");
  auto lines = Lines(dir.File("calls.jsonl"));
  ASSERT_EQ(lines.size(), 2u);
  // Whole lines are compared, so the order of the fields counts: time, call, then the call's own
  // values.
  EXPECT_EQ(lines[0], R"({"time":1700000000000,"call":"first","value":"a"})");
  EXPECT_EQ(lines[1], R"({"time":1700000000000,"call":"second"})");
  EXPECT_EQ(sent.Calls("second").size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir.File("quiet.jsonl")));
}

TEST(AdMediationStandIn, ReportsItsInitialisationAndNeverWritesTheKey) {
  testing_support::TestWorld tw;
  auto sdk = std::make_shared<standin::ads::LocalAdMediationSdk>();
  std::vector<standin::ads::SdkConfiguration> answers;
  sdk->OnSdkInitializedEvent().Subscribe([&answers](const auto& c) { answers.push_back(c); });
  sdk->SetSdkKey("secret-key");
  sdk->InitializeSdk();
  // The answer must not arrive inside InitializeSdk; subscribers hear it one frame later.
  EXPECT_TRUE(answers.empty());
  tw.Step();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].IsSuccessfullyInitialized);
  EXPECT_TRUE(sdk->IsInitialized());
  // Searching the dumped entry covers field names and values alike, wherever the key might turn
  // up.
  for (auto& entry : sdk->sent().Entries()) EXPECT_EQ(entry.dump().find("secret-key"), std::string::npos);

  // Fail applies to answers from here on, and a second InitializeSdk reports again instead of
  // staying silent.
  sdk->answers().Fail(true);
  sdk->InitializeSdk();
  tw.Step();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[1].IsSuccessfullyInitialized);
}

TEST(StandIns, FailingAnswersReportFailure) {
  testing_support::TestWorld tw;
  auto config = std::make_shared<standin::app_analytics::LocalRemoteConfig>();
  config->answers().Fail(true);
  std::vector<bool> results;
  config->FetchAsync(0, [&results](bool ok) { results.push_back(ok); });
  config->ActivateAsync([&results](bool ok) { results.push_back(ok); });
  tw.Step();
  EXPECT_EQ(results, (std::vector<bool>{false, false}));

  auto social = std::make_shared<standin::social::LocalSocialSdk>();
  social->answers().Fail(true);
  bool completed = false;
  social->Init([&completed] { completed = true; });
  tw.Step();
  // The callback means that Init has finished, not that it succeeded, so a caller has to ask
  // IsInitialized as well.
  EXPECT_TRUE(completed);
  EXPECT_FALSE(social->IsInitialized());
}

TEST(StandIns, AnAnswerForAStandInThatIsGoneIsDropped) {
  testing_support::TestWorld tw;
  bool answered = false;
  {
    auto config = std::make_shared<standin::app_analytics::LocalRemoteConfig>();
    config->ActivateAsync([&answered](bool) { answered = true; });
  }
  tw.Step();
  EXPECT_FALSE(answered);
}

}  // namespace
