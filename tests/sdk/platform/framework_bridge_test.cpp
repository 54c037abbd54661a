/*
 * Tests the advertising-id lookup through the device's plug-in, first through FrameworkBridge and
 * then through the engine's own request, along with the console writer that turns output into log
 * lines. A lookup is started, asked once a frame whether it has finished, and then read, so the
 * tests step frames and watch when the callback arrives. The plug-in in force and the native class
 * name are shared static state, which the fixture puts back after each test.
 */
#include "sdk/platform/framework_bridge.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/device.h"
#include "platform/android/advertising_identifier.h"
#include "platform/android/local_android_bridge.h"
#include "sdk/platform/console_redirect.h"
#include "tests/support/test_world.h"

namespace {

using plix::platform::FrameworkBridge;
using standin::AnswerMode;
using standin::android::AndroidArgs;
using standin::android::AndroidBridge;
using standin::android::AndroidObject;
using standin::android::LocalAndroidBridge;

// A plug-in whose lookup finishes after a set number of "idfaReturned" questions, and that notes on
// which object each call lands.
class CountingPlugin : public standin::android::IAndroidBridge {
 public:
  explicit CountingPlugin(int unfinishedAnswers) : unfinished_(unfinishedAnswers) {}

  engine::Result<std::shared_ptr<AndroidObject>> CurrentActivity() override { return activity_; }
  engine::Result<std::shared_ptr<AndroidObject>> NewObject(std::string_view className,
                                                           const AndroidArgs& args) override {
    // Plug-in objects are created with exactly one argument here; a caller passing another number
    // gets an error, and no class name is noted.
    if (args.size() != 1) return engine::Error{"no such constructor"};
    std::lock_guard lock(mutex_);
    classes_.emplace_back(className);
    return std::shared_ptr<AndroidObject>(std::make_shared<Plugin>(*this, std::string(className)));
  }

  std::vector<std::string> Classes() const {
    std::lock_guard lock(mutex_);
    return classes_;
  }
  std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  // Stands only for the activity that is handed around as an argument. It refuses calls, so a
  // lookup aimed at the wrong object fails instead of passing unnoticed.
  struct Activity : AndroidObject {
    std::string name = "activity";
    const std::string& ClassName() const override { return name; }
    engine::Status Call(std::string_view, const AndroidArgs&) override { return engine::Error{"no"}; }
    engine::Result<bool> CallBool(std::string_view, const AndroidArgs&) override { return engine::Error{"no"}; }
    engine::Result<std::string> CallString(std::string_view, const AndroidArgs&) override {
      return engine::Error{"no"};
    }
  };
  struct Plugin : AndroidObject {
    Plugin(CountingPlugin& owner, std::string className) : owner(owner), className(std::move(className)) {}
    // A plain reference: the CountingPlugin must outlive the objects it hands out, since each call
    // is noted on it.
    CountingPlugin& owner;
    std::string className;
    const std::string& ClassName() const override { return className; }
    engine::Status Call(std::string_view method, const AndroidArgs&) override {
      owner.Note(method);
      return engine::Status::Ok();
    }
    engine::Result<bool> CallBool(std::string_view method, const AndroidArgs&) override {
      owner.Note(method);
      if (method == "isLimitAdTrackingEnabled") return true;
      // Taken only after Note has returned. Note locks the same mutex, which is not recursive, so
      // calling it under this lock would hang.
      std::lock_guard lock(owner.mutex_);
      // Compares first and counts down afterwards. Starting from 2, the answers are false (2),
      // false (1) and then true (0), and they stay true from there on.
      return owner.unfinished_-- <= 0;
    }
    engine::Result<std::string> CallString(std::string_view method, const AndroidArgs&) override {
      owner.Note(method);
      return std::string("ad-id-from-plugin");
    }
  };

  void Note(std::string_view method) {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(method);
  }

  mutable std::mutex mutex_;
  int unfinished_;
  std::shared_ptr<AndroidObject> activity_ = std::make_shared<Activity>();
  std::vector<std::string> classes_;
  std::vector<std::string> calls_;
};

class FrameworkBridgeTest : public ::testing::Test {
 protected:
  ~FrameworkBridgeTest() override {
    AndroidBridge::Set(nullptr);
    // The class name is static and is filled in by a lookup. The polling test expects it to be
    // empty at its start, so it must not leak from one test into the next.
    FrameworkBridge::NATIVE_CLASS_NAME("");
  }
  testing_support::TestWorld tw;
};

TEST_F(FrameworkBridgeTest, PollsNewPluginObjectsOnceAFrameUntilTheLookupHasFinished) {
  auto plugin = std::make_shared<CountingPlugin>(2);
  AndroidBridge::Set(plugin);
  EXPECT_EQ(FrameworkBridge::NATIVE_CLASS_NAME(), "");
  std::optional<engine::Result<FrameworkBridge::AdvertisingInfo>> answer;
  FrameworkBridge::GetAdvertisingInfo([&](engine::Result<FrameworkBridge::AdvertisingInfo> info) { answer = info; });
  tw.Step(2);
  EXPECT_FALSE(answer) << "two unfinished answers, one a frame";
  tw.Step();
  ASSERT_TRUE(answer);
  ASSERT_TRUE(answer->ok()) << answer->error();
  EXPECT_EQ((*answer)->IDFA, "ad-id-from-plugin");
  EXPECT_TRUE((*answer)->IsLimitAdTrackingEnabled);
  EXPECT_EQ(FrameworkBridge::NATIVE_CLASS_NAME(), FrameworkBridge::IDFA_CLASS_NAME);
  // The order is part of the contract: start the lookup, ask until it has finished, and only then
  // read the id and the limit. Two unfinished answers make three questions.
  EXPECT_EQ(plugin->Calls(), (std::vector<std::string>{"getAdId", "idfaReturned", "idfaReturned", "idfaReturned",
                                                       "returnIDFA", "isLimitAdTrackingEnabled"}));
  // Six calls and six creations, so no plug-in object is used twice. The state of a lookup
  // therefore has to live outside these objects.
  EXPECT_EQ(plugin->Classes(), std::vector<std::string>(6, std::string(FrameworkBridge::IDFA_CLASS_NAME)))
      << "every call goes to a new object";
}

TEST_F(FrameworkBridgeTest, AMissingPluginEndsTheRequestWithItsError) {
  auto device = std::make_shared<LocalAndroidBridge>();
  device->RemoveClass(FrameworkBridge::IDFA_CLASS_NAME);
  AndroidBridge::Set(device);
  std::optional<engine::Result<FrameworkBridge::AdvertisingInfo>> answer;
  FrameworkBridge::GetAdvertisingInfo([&](engine::Result<FrameworkBridge::AdvertisingInfo> info) { answer = info; });
  tw.Step();
  ASSERT_TRUE(answer);
  ASSERT_FALSE(answer->ok());
  // The error of the failed creation must reach the callback as it is, so that the caller can tell
  // what was missing.
  EXPECT_NE(answer->error().find("ClassNotFoundException"), std::string::npos) << answer->error();
}

TEST_F(FrameworkBridgeTest, TheAdNetworkSwitchesChangeNothing) {
  for (bool toggle : {true, false}) {
    FrameworkBridge::ToggleChartboostMute(toggle);
    FrameworkBridge::ToggleFacebookTracking(toggle);
    FrameworkBridge::ToggleVungleBackgroundDownloading(toggle);
    EXPECT_FALSE(FrameworkBridge::VungleBackgroundDownloadingStatus());
  }
}

// The engine's advertising-id request over the device's plug-in: answered on the main thread in a
// later frame, or refused at once where the platform has no such service.
TEST_F(FrameworkBridgeTest, TheEnginesAdvertisingIdRequestAnswersOnTheMainThreadOrRefusesAtOnce) {
  struct Case {
    std::string label;
    std::string id;
    bool limited;
    bool removeClass;
    engine::RuntimePlatform platform;
    bool supported;
  };
  for (const auto& c :
       {Case{"an id, tracking allowed", "38400000-8cf0-11bd-b23e-10b96e40000d", false, false,
             engine::RuntimePlatform::Android, true},
        Case{"no id on this device, tracking limited", "", true, false, engine::RuntimePlatform::Android, true},
        Case{"no advertising-id service", "x", false, true, engine::RuntimePlatform::Android, false},
        Case{"not Android", "x", false, false, engine::RuntimePlatform::IPhonePlayer, false}}) {
    SCOPED_TRACE(c.label);
    auto device = std::make_shared<LocalAndroidBridge>();
    // The lookup's answer is held back until ReleaseHeld, so the frames stepped before it must
    // pass without a callback.
    device->answers().Mode(AnswerMode::Held);
    device->AdvertisingId(c.id);
    device->LimitAdTracking(c.limited);
    if (c.removeClass) device->RemoveClass(FrameworkBridge::IDFA_CLASS_NAME);
    AndroidBridge::Set(device);
    engine::Device::Update([&](engine::DeviceFacts& facts) { facts.platform = c.platform; });

    int answers = 0;
    // Differs from the id of each case, the empty one included, so a callback that delivers an
    // empty id can be told from none at all.
    std::string id = "unset";
    bool trackingEnabled = !c.limited;
    std::thread::id on;
    bool supported = standin::android::RequestAdvertisingIdentifierAsync(
        [&](const std::string& advertisingId, bool enabled, const std::string& error) {
          ++answers;
          id = advertisingId;
          trackingEnabled = enabled;
          on = std::this_thread::get_id();
          EXPECT_EQ(error, "");
        });
    // Put back right after the request, before the ASSERT below can leave the test early with
    // another platform in force.
    engine::Device::Update([](engine::DeviceFacts& facts) { facts.platform = engine::RuntimePlatform::Android; });
    ASSERT_EQ(supported, c.supported);
    tw.Step(3);
    if (!c.supported) {
      // A refusal is told by the return value alone; the callback must not come as well, not even
      // some frames later.
      EXPECT_EQ(answers, 0);
      continue;
    }
    EXPECT_EQ(answers, 0) << "polled until the lookup finishes";
    device->answers().ReleaseHeld();
    tw.Step();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(trackingEnabled, !c.limited);
    EXPECT_EQ(on, std::this_thread::get_id());
    // Further frames after the answer show that the polling has ended and the callback is not
    // repeated.
    tw.Step(3);
    EXPECT_EQ(answers, 1);
  }
}

TEST(ConsoleRedirect, LogsEachLineWhenItEndsOrTheWriterIsFlushed) {
  testing_support::LogCapture log;
  auto writer = std::make_shared<plix::platform::ConsoleLogWriter>();
  engine::Console::SetOut(writer);
  engine::Console::WriteLine("Platform Core Initialized");
  writer->Write("Track ");
  writer->Write("Request");
  EXPECT_FALSE(log.Contains("Track")) << "nothing until the line ends";
  writer->Write('\n');
  writer->Write("half a line");
  writer->Flush();
  // With nothing left in the buffer a second flush must not add an empty line, which the exact
  // list below would show.
  writer->Flush();
  engine::Console::SetOut(nullptr);
  // Written after the redirect was lifted, so it must be missing from the captured lines.
  engine::Console::WriteLine("back on the plain console");
  EXPECT_EQ(log.texts(engine::LogLevel::Info),
            (std::vector<std::string>{"[CONSOLE] Platform Core Initialized", "[CONSOLE] Track Request",
                                      "[CONSOLE] half a line"}));
}

}  // namespace
