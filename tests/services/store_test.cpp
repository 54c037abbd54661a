/*
 * Puts something that can't be opened as a store at the store's path and checks that
 * ServiceStore::Open still succeeds. Each case supplies a function that spoils the path; the one
 * test body then opens the store, writes a user, closes it and opens it again. The log is captured
 * throughout, since the move to the ".unreadable" name has to be reported once and not again on
 * the second open.
 */
#include "services/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/files.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;
using services::ServiceStore;
using testing_support::LogCapture;
using testing_support::TempDir;

// One way to spoil the path: `make` leaves the bad file or folder there before the store is
// opened.
struct Unreadable {
  const char* name;
  std::function<void(const std::string& path)> make;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the object's raw
// bytes.
void PrintTo(const Unreadable& c, std::ostream* out) { *out << c.name; }

class UnreadableServiceStore : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableServiceStore, IsMovedAsideAndAFreshStoreServes) {
  TempDir dir;
  auto path = dir.File("kelto.sqlite3");
  GetParam().make(path);
  LogCapture log;
  {
    // The inner scope closes this store before the path is opened again below.
    auto store = ServiceStore::Open(path);
    ASSERT_TRUE(store.ok()) << store.error();
    EXPECT_TRUE((*store)->Events().empty());
    // The user is the mark by which the second open is known to have found this fresh store and
    // not made another.
    ASSERT_TRUE((*store)->AddUser("user", "auth", "device").ok());
  }
  EXPECT_EQ(log.Count("The service store " + path + " cannot be read ("), 1);
  EXPECT_TRUE(log.Contains("); moved to " + path + ".unreadable, starting from a fresh one"));
  EXPECT_TRUE(fs::exists(path + ".unreadable"));

  // Cleared so that the count at the end covers the second open alone.
  log.Clear();
  auto again = ServiceStore::Open(path);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_TRUE((*again)->CheckUser("user", "auth", "device"));
  EXPECT_EQ(log.Count("cannot be read"), 0);
}

// The last argument turns `name` into the test's suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableServiceStore,
    ::testing::Values(
        Unreadable{"RandomBytes", [](const std::string& path) { testing_support::WriteNoise(path, 8192); }},
        Unreadable{"HalfAStore",
                   [](const std::string& path) {
                     {
                       // The store is closed at the end of this scope, so the file is complete
                       // before it is cut.
                       auto store = ServiceStore::Open(path);
                       ASSERT_TRUE(store.ok());
                       std::vector<services::StoredEvent> events;
                       // 300 events, with replay ids replay-0 to replay-299, give the file content
                       // to lose when it is halved.
                       for (int i = 0; i < 300; ++i) {
                         events.push_back({"user", "event", 1, std::nullopt, "replay-" + std::to_string(i), 0, false});
                       }
                       ASSERT_TRUE((*store)->AddEvents(events).ok());
                     }
                     fs::resize_file(path, fs::file_size(path) / 2);
                   }},
        Unreadable{"AFolderInItsPlace", [](const std::string& path) { fs::create_directories(path); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
