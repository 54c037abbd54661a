// court killed at the worst moments, against court-services in a process of its own that outlives it.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/json.h"
#include "engine/prefs.h"
#include "services/store.h"
#include "tests/support/child_program.h"
#include "tests/support/test_world.h"
#include "tests/support/wait_until.h"

namespace {

using testing_support::ChildProgram;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Polls until the condition holds; false when it has not within two minutes.
bool WaitFor(const std::function<bool()>& condition) {
  return testing_support::WaitUntil(condition, std::chrono::minutes(2), std::chrono::milliseconds(2));
}

// The replay id of every event a run's log says it tracked, by event name (in tracking order).
std::multimap<std::string, std::string> Tracked(const std::string& logFile) {
  std::multimap<std::string, std::string> tracked;
  std::istringstream log(ReadFile(logFile));
  const std::string marker = "Info: Tracking \"[AnalyticsEvent] ";
  for (std::string line; std::getline(log, line);) {
    if (!line.starts_with(marker) || !line.ends_with(":")) continue;
    auto rest = line.substr(marker.size(), line.size() - marker.size() - 1);
    auto space = rest.rfind(' ');
    if (space != std::string::npos) tracked.emplace(rest.substr(0, space), rest.substr(space + 1));
  }
  return tracked;
}

// A loopback port that nothing listens on.
int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

class CourtKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_ = std::make_unique<ChildProgram>(std::vector<std::string>{
        COURT_SERVICES_EXECUTABLE, "--data-dir", dir_.File("services"), "--slow", "trackEvents:1500"});
    for (int i = 0; i < 4; ++i) {
      auto line = services_->Line();
      if (auto at = line.find("listening on "); at != std::string::npos) url_ = line.substr(at + 13);
      if (auto at = line.find("certificate to trust: "); at != std::string::npos) ca_ = line.substr(at + 22);
    }
    ASSERT_FALSE(url_.empty() || ca_.empty()) << "court-services did not start";
  }

  // court on the shared data folder with a script that runs until the test ends it.
  std::unique_ptr<ChildProgram> Court(const std::string& run, const std::string& script, const std::string& url) {
    std::ofstream(dir_.File(run + ".script")) << script << "600 quit\n";
    logs_.push_back(dir_.File(run + ".log"));
    return std::make_unique<ChildProgram>(
        std::vector<std::string>{COURT_EXECUTABLE, "--ui", "none", "--data-dir", dir_.File("court"), "--backend", url,
                                 "--backend-ca", ca_, "--script", dir_.File(run + ".script"), "--log", logs_.back()},
        true);
  }

  bool Logged(const std::string& text) { return ReadFile(logs_.back()).find(text) != std::string::npos; }

  // The tracked events Kelto does not hold, as "run: name id".
  std::string Missing() {
    std::string missing;
    auto accepted = Accepted();
    for (const auto& log : logs_) {
      for (const auto& [name, id] : Tracked(log)) {
        if (!accepted.count(id)) missing += log + ": " + name + " " + id + "\n";
      }
    }
    return missing;
  }

  // Every replay id the runs so far tracked.
  std::set<std::string> AllTracked() const {
    std::set<std::string> ids;
    for (const auto& log : logs_) {
      for (const auto& [name, id] : Tracked(log)) ids.insert(id);
    }
    return ids;
  }

  // How many times Kelto was sent the event with this replay id.
  int Deliveries(const std::string& replayId) {
    auto store = services::ServiceStore::Open(dir_.File("services") + "/kelto.sqlite3");
    if (!store) return 0;
    auto deliveries = (*store)->ReplayIdDeliveries();
    auto it = deliveries.find(replayId);
    return it == deliveries.end() ? 0 : it->second;
  }

  std::map<std::string, int> Accepted() {
    std::map<std::string, int> accepted;
    auto store = services::ServiceStore::Open(dir_.File("services") + "/kelto.sqlite3");
    if (!store) return accepted;
    for (const auto& event : (*store)->Events()) ++accepted[event.replayId.value_or("")];
    return accepted;
  }

  testing_support::TempDir dir_;
  std::unique_ptr<ChildProgram> services_;
  std::string url_;
  std::string ca_;
  std::vector<std::string> logs_;
};

TEST_F(CourtKillTest, EveryTrackedEventReachesKeltoOnceHoweverCourtIsKilled) {
  // The service cannot be reached: the first start's events wait in the bridge's store.
  auto unreachable = Court("unreachable", "1.5 tap YesButton\n", "https://127.0.0.1:" + std::to_string(ClosedPort()));
  ASSERT_TRUE(WaitFor([&] { return Logged("Tracking \"[AnalyticsEvent] Consent_Status_Change "); }))
      << ReadFile(logs_.back());
  unreachable->Stop(SIGKILL);

  // Killed in the frame that tracked an event.
  auto tracking = Court("tracking", "1 level start 1\n", url_);
  ASSERT_TRUE(WaitFor([&] { return Logged("Tracking \"[AnalyticsEvent] Level_Start "); })) << ReadFile(logs_.back());
  tracking->Stop(SIGKILL);

  // Killed while a batch is in flight: Kelto has taken it, its answer has not come back.
  auto inFlight = Court("in-flight", "1 level start 2\n1.2 level pass 2\n", url_);
  std::string completed;
  ASSERT_TRUE(WaitFor([&] {
    auto tracked = Tracked(logs_.back());
    auto it = tracked.find("Level_Completed");
    if (it == tracked.end()) return false;
    completed = it->second;
    return Accepted().count(completed) > 0;
  })) << ReadFile(logs_.back());
  inFlight->Stop(SIGKILL);

  // The next start sends again what the killed runs left pending, the batch in flight included. What it
  // tracks itself while it quits stays pending for the start after it.
  auto last = Court("last", "", url_);
  std::set<std::string> tracked;
  ASSERT_TRUE(WaitFor([&] {
    tracked = AllTracked();
    auto accepted = Accepted();
    for (const auto& id : tracked) {
      if (!accepted.count(id)) return false;
    }
    return Deliveries(completed) >= 2;
  })) << Missing();
  EXPECT_EQ(last->Stop(SIGTERM), 0);

  auto accepted = Accepted();
  EXPECT_GE(tracked.size(), 8u);
  for (const auto& id : tracked) EXPECT_EQ(accepted[id], 1) << id;
  EXPECT_EQ(Deliveries(completed), 2) << "the batch in flight came again and was taken once";
}

// The account of a first login, as the data folder's preferences hold it; empty when none is stored.
std::string StoredAccount(const std::string& dataDir) {
  auto store = engine::SqlitePrefsStore::Open(dataDir + "/prefs.sqlite3");
  if (!store) return {};
  auto record = engine::json::Parse((*store)->GetString("plix_platform_UserLoginData"));
  if (!record || !record->is_object() || !record->contains("_plixUserId")) return {};
  return (*record)["_plixUserId"].get<std::string>();
}

TEST_F(CourtKillTest, AKillRightAfterTheLoginLineKeepsTheAccountForTheNextStart) {
  auto first = Court("first", "1.5 tap YesButton\n", url_);
  ASSERT_TRUE(WaitFor([&] { return Logged("[LOGIN] Login attempt #1 successful!"); })) << ReadFile(logs_.back());
  first->Stop(SIGKILL);
  auto account = StoredAccount(dir_.File("court"));
  ASSERT_FALSE(account.empty()) << "the account was not stored before the line";

  auto next = Court("next", "", url_);
  ASSERT_TRUE(WaitFor([&] { return Logged("[LOGIN] Login attempt #1 successful!"); })) << ReadFile(logs_.back());
  EXPECT_EQ(next->Stop(SIGTERM), 0);
  EXPECT_EQ(StoredAccount(dir_.File("court")), account) << "the next start logged in as another player";
}

}  // namespace
