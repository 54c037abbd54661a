/*
 * Checks the preferences stores, which keep typed values by key and ordered documents by folder.
 * One parameterised suite holds the memory and SQLite stores to the same behaviour. The tests
 * after it concern the SQLite file: reopening, killed processes, batches, threads, unreadable
 * files, missing permissions, locks held elsewhere and failed writes. Faults that would disturb
 * the test process itself are produced in child processes, whose exit codes tell which check
 * failed. A failed write stays in memory and is tried again later, so several tests compare what a
 * store reports with what a second opening finds.
 */
#include "engine/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/resources.h"
#include "tests/support/child_process.h"
#include "tests/support/test_world.h"

namespace {

using engine::IPrefsStore;
using testing_support::TempDir;

enum class StoreKind { Memory, Sqlite };

const char* StoreName(StoreKind kind) { return kind == StoreKind::Memory ? "Memory" : "Sqlite"; }
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw
// value.
void PrintTo(StoreKind kind, std::ostream* out) { *out << StoreName(kind); }

class PrefsStoreTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    if (GetParam() == StoreKind::Memory) {
      store = std::make_unique<engine::MemoryPrefsStore>();
    } else {
      auto opened = engine::SqlitePrefsStore::Open(dir.File("prefs.sqlite3"));
      // A fatal failure in SetUp keeps the test body from running, so no test meets a null store.
      ASSERT_TRUE(opened.ok()) << opened.error();
      store = std::move(*opened);
    }
  }
  // Declared before the store and so destroyed after it: the database is closed while its folder
  // still exists.
  TempDir dir;
  std::unique_ptr<IPrefsStore> store;
};

TEST_P(PrefsStoreTest, ValuesReadBackByTheirOwnTypeOnly) {
  store->SetInt("level", 42);
  store->SetFloat("volume", 0.25f);
  store->SetString("name", "judge \"Dredd\"\n");
  EXPECT_EQ(store->GetInt("level"), 42);
  EXPECT_FLOAT_EQ(store->GetFloat("volume"), 0.25f);
  EXPECT_EQ(store->GetString("name"), "judge \"Dredd\"\n");
  // Another type than the stored one, or a missing key, gives the fallback.
  EXPECT_EQ(store->GetInt("name", -1), -1);
  EXPECT_EQ(store->GetString("level", "none"), "none");
  EXPECT_FLOAT_EQ(store->GetFloat("missing", 1.5f), 1.5f);
  EXPECT_TRUE(store->HasKey("volume"));
  EXPECT_FALSE(store->HasKey("missing"));
}

TEST_P(PrefsStoreTest, WritingAnotherTypeReplacesTheValue) {
  store->SetInt("key", 1);
  store->SetString("key", "text");
  // A key holds one value whatever its type, so the earlier integer is gone and not merely hidden
  // behind the text.
  EXPECT_EQ(store->GetInt("key", -1), -1);
  EXPECT_EQ(store->GetString("key"), "text");
}

TEST_P(PrefsStoreTest, DeleteKeyAndDeleteAll) {
  store->SetInt("a", 1);
  store->SetInt("b", 2);
  store->DeleteKey("a");
  // Deleting a key that was never set does nothing.
  store->DeleteKey("never-there");
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_TRUE(store->HasKey("b"));
  store->DeleteAll();
  EXPECT_TRUE(store->Entries().empty());
}

// The folder's documents as "key=text", in the order read.
std::vector<std::string> Folder(const IPrefsStore& store, std::string_view folder) {
  std::vector<std::string> documents;
  // The document's key and text are copied into new strings during the callback, so the result
  // does not depend on how long the store keeps them.
  store.ReadFolder(folder, [&documents](const engine::Document& document) {
    documents.push_back(std::string(document.key) + "=" + std::string(document.text));
  });
  return documents;
}

TEST_P(PrefsStoreTest, DocumentsAreReadBackPerFolderInTheOrderAdded) {
  // The same key may occur several times in one folder. Documents are told apart by the id
  // AddDocument returns, and that is what update and delete take.
  auto first = store->AddDocument("levels", "a", "one");
  auto other = store->AddDocument("sessions", "a", "elsewhere");
  auto second = store->AddDocument("levels", "a", "two");
  auto third = store->AddDocument("levels", "b", "three");
  ASSERT_TRUE(first && other && second && third);
  EXPECT_TRUE(store->UpdateDocument(*first, "one, rewritten"));
  EXPECT_TRUE(store->DeleteDocument(*second));
  // The rewritten document keeps its first place, because updating does not add it anew.
  EXPECT_EQ(Folder(*store, "levels"), (std::vector<std::string>{"a=one, rewritten", "b=three"}));
  EXPECT_EQ(Folder(*store, "sessions"), std::vector<std::string>{"a=elsewhere"});
  EXPECT_TRUE(Folder(*store, "nothing").empty());
  // Documents are not values.
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_TRUE(store->Entries().empty());
}

TEST_P(PrefsStoreTest, AMissingDocumentIsNeitherUpdatedNorDeleted) {
  auto id = store->AddDocument("levels", "a", "one");
  ASSERT_TRUE(id);
  ASSERT_TRUE(store->DeleteDocument(*id));
  EXPECT_FALSE(store->UpdateDocument(*id, "again"));
  EXPECT_FALSE(store->DeleteDocument(*id));
  EXPECT_TRUE(Folder(*store, "levels").empty());
}

TEST_P(PrefsStoreTest, DeleteAllRemovesTheDocumentsToo) {
  store->SetInt("a", 1);
  ASSERT_TRUE(store->AddDocument("levels", "a", "one"));
  store->DeleteAll();
  EXPECT_TRUE(Folder(*store, "levels").empty());
  ASSERT_TRUE(store->AddDocument("levels", "b", "two"));
  EXPECT_EQ(Folder(*store, "levels"), std::vector<std::string>{"b=two"});
}

TEST_P(PrefsStoreTest, KeysStartingWithAPrefixComeSorted) {
  // The near misses sort on both sides of the wanted range: "plix_event" is shorter and comes
  // before it, "plix_evenu" comes after it. The keys are also set out of order, so sorted output
  // cannot come from insertion order.
  for (const char* key : {"plix_event_b", "plix_event", "plix_evenu", "other", "plix_event_a", "plix_platform_x"}) {
    store->SetInt(key, 1);
  }
  EXPECT_EQ(store->KeysStartingWith("plix_event_"), (std::vector<std::string>{"plix_event_a", "plix_event_b"}));
  EXPECT_TRUE(store->KeysStartingWith("none").empty());
  EXPECT_EQ(store->KeysStartingWith("").size(), 6u);
}

TEST_P(PrefsStoreTest, TextsUnderAPrefixComeSortedWithOtherTypesAsEmptyTexts) {
  store->SetString("plix_event_b", "two");
  store->SetString("plix_event", "not under the prefix");
  store->SetInt("plix_event_c", 3);
  store->SetString("plix_event_a", "one");
  store->SetString("plix_platform_x", "x");
  using Strings = std::vector<std::pair<std::string, std::string>>;
  // The integer's key is still listed, but with an empty text, so a caller cannot tell it from a
  // stored empty string by this result.
  EXPECT_EQ(store->StringsStartingWith("plix_event_"),
            (Strings{{"plix_event_a", "one"}, {"plix_event_b", "two"}, {"plix_event_c", ""}}));
  EXPECT_TRUE(store->StringsStartingWith("none").empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, PrefsStoreTest, ::testing::Values(StoreKind::Memory, StoreKind::Sqlite),
                         [](const auto& info) { return StoreName(info.param); });

TEST(SqlitePrefsStore, ValuesSurviveReopening) {
  TempDir dir;
  {
    auto store = engine::SqlitePrefsStore::Open(dir.File("prefs.sqlite3"));
    ASSERT_TRUE(store.ok());
    (*store)->SetInt("i", -7);
    (*store)->SetFloat("f", 3.5f);
    (*store)->SetString("s", std::string("with\0nul", 8));
    (*store)->SetInt("gone", 1);
    (*store)->DeleteKey("gone");
  }
  auto store = engine::SqlitePrefsStore::Open(dir.File("prefs.sqlite3"));
  ASSERT_TRUE(store.ok());
  EXPECT_EQ((*store)->GetInt("i"), -7);
  EXPECT_FLOAT_EQ((*store)->GetFloat("f"), 3.5f);
  // The length is given because the text contains a nul, at which a plain C string would end: 4 +
  // 1 + 3 characters are 8.
  EXPECT_EQ((*store)->GetString("s"), std::string("with\0nul", 8));
  EXPECT_FALSE((*store)->HasKey("gone"));
}

TEST(SqlitePrefsStore, DocumentsSurviveReopening) {
  TempDir dir;
  engine::DocumentId kept = 0;
  {
    auto store = engine::SqlitePrefsStore::Open(dir.File("prefs.sqlite3"));
    ASSERT_TRUE(store.ok());
    kept = (*store)->AddDocument("levels", "a", std::string("with\0nul", 8)).value_or(0);
    (*store)->AddDocument("levels", "b", "two");
  }
  auto store = engine::SqlitePrefsStore::Open(dir.File("prefs.sqlite3"));
  ASSERT_TRUE(store.ok());
  // Two characters more than the stored text, for the "a=" that Folder puts in front.
  EXPECT_EQ(Folder(**store, "levels"), (std::vector<std::string>{std::string("a=with\0nul", 10), "b=two"}));
  // An id handed out before the store was closed still names the same document afterwards.
  EXPECT_TRUE((*store)->UpdateDocument(kept, "rewritten"));
  auto later = (*store)->AddDocument("levels", "c", "three");
  ASSERT_TRUE(later);
  // Ids go on rising after a reopening, which keeps the new document last in reading order.
  EXPECT_GT(*later, kept);
  EXPECT_EQ(Folder(**store, "levels"), (std::vector<std::string>{"a=rewritten", "b=two", "c=three"}));
}

// Runs `writes` on the store at `path` in a child process that then dies without closing it, as a
// killed app does; the child's exit status (0 when `writes` ended it or returned).
int WriteInAProcessThatIsKilled(const std::string& path, const std::function<void(IPrefsStore&)>& writes) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    auto store = engine::SqlitePrefsStore::Open(path);
    if (!store) _exit(3);
    writes(**store);
    // _exit ends the process without running destructors, so the store is never closed in the
    // usual way. Returning instead would also let the child carry on with the parent's tests.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit status and gives -1, which no test takes for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SqlitePrefsStore, AKilledProcessLosesNothingItWrote) {
  TempDir dir;
  auto path = dir.File("prefs.sqlite3");
  ASSERT_EQ(WriteInAProcessThatIsKilled(path,
                                        [](IPrefsStore& store) {
                                          for (int i = 0; i < 50; ++i) store.SetInt("count", i);
                                          store.SetString("last", "written");
                                        }),
            0);
  auto store = engine::SqlitePrefsStore::Open(path);
  ASSERT_TRUE(store.ok());
  // The loop runs to 49, so an earlier number would mean that the last writes were lost.
  EXPECT_EQ((*store)->GetInt("count"), 49);
  EXPECT_EQ((*store)->GetString("last"), "written");
}

TEST(SqlitePrefsStore, WritesMadeTogetherAreStoredAllOrNone) {
  TempDir dir;
  auto path = dir.File("prefs.sqlite3");
  ASSERT_EQ(WriteInAProcessThatIsKilled(path,
                                        [](IPrefsStore& store) {
                                          // The first batch completes and must be found later. The
                                          // nested call joins it, and its write can be read back
                                          // before the outer batch has ended.
                                          store.WriteTogether([&] {
                                            store.SetString("event", "stored");
                                            store.WriteTogether([&] { store.SetString("list", "event,"); });
                                            // Seen at once in memory.
                                            if (store.GetString("list") != "event,") _exit(4);
                                          });
                                          store.WriteTogether([&] {
                                            store.SetString("second", "stored");
                                            store.AddDocument("folder", "document", "stored");
                                            // Deletes a key the first batch stored. As this batch
                                            // is never finished, the key must still be there after
                                            // reopening.
                                            store.DeleteKey("event");
                                            // Killed before the batch ends.
                                            _exit(0);
                                          });
                                          // Reached if the second batch returned instead of ending
                                          // the process; the code 5 then fails the check.
                                          _exit(5);
                                        }),
            0);
  auto store = engine::SqlitePrefsStore::Open(path);
  ASSERT_TRUE(store.ok());
  EXPECT_EQ((*store)->GetString("event"), "stored");
  EXPECT_EQ((*store)->GetString("list"), "event,");
  EXPECT_FALSE((*store)->HasKey("second"));
  EXPECT_TRUE(Folder(**store, "folder").empty());
}

TEST(SqlitePrefsStore, AWriteFromAnotherThreadWaitsForTheBatchUnderWay) {
  TempDir dir;
  auto path = dir.File("prefs.sqlite3");
  {
    auto store = engine::SqlitePrefsStore::Open(path);
    ASSERT_TRUE(store.ok());
    // Declared outside the batch because it can be joined only after it: the other thread's write
    // waits for the batch to end, so a join inside would wait forever.
    std::thread other;
    std::atomic<bool> written{false};
    (*store)->WriteTogether([&] {
      (*store)->SetInt("inside", 1);
      other = std::thread([&] {
        (*store)->SetInt("outside", 2);
        written = true;
      });
      // Gives the other thread every chance to write in the middle of the batch.
      for (int i = 0; i < 50 && !written; ++i) std::this_thread::yield();
      EXPECT_FALSE(written.load());
    });
    other.join();
    EXPECT_EQ((*store)->GetInt("outside"), 2);
  }
  auto reopened = engine::SqlitePrefsStore::Open(path);
  ASSERT_TRUE(reopened.ok());
  EXPECT_EQ((*reopened)->GetInt("inside"), 1);
  EXPECT_EQ((*reopened)->GetInt("outside"), 2);
}

TEST(SqlitePrefsStore, UnopenablePathIsAnError) {
  auto store = engine::SqlitePrefsStore::Open("/nonexistent-folder/for/sure/prefs.sqlite3");
  EXPECT_FALSE(store.ok());
  EXPECT_NE(store.error().find("cannot open preferences store"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// A store that cannot be read, or cannot be written

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::LogCapture;

std::string Contents(const std::string& path) { return engine::ReadFileText(path).value_or("<unreadable>"); }

// What stands where the store should be, made by `make` in the folder.
struct UnreadableStore {
  const char* name;
  std::function<void(const TempDir&)> make;
  // The journal files that stood beside it and go aside with it.
  bool withJournals;
};

void PrintTo(const UnreadableStore& store, std::ostream* out) { *out << store.name; }

class UnreadablePrefsStore : public ::testing::TestWithParam<UnreadableStore> {};

TEST_P(UnreadablePrefsStore, IsMovedAsideWithItsJournalsAndAFreshStoreStarts) {
  TempDir dir;
  auto path = dir.File("prefs.sqlite3");
  GetParam().make(dir);
  // Taken before Open, which renames what it finds. A folder has no text to compare, so that case
  // keeps an empty string and skips the comparison below.
  auto before = fs::is_regular_file(path) ? Contents(path) : std::string();
  auto journal = fs::exists(path + "-wal") ? Contents(path + "-wal") : std::string();
  LogCapture log;
  {
    auto store = engine::SqlitePrefsStore::Open(path);
    ASSERT_TRUE(store.ok()) << store.error();
    EXPECT_TRUE((*store)->Entries().empty());
    (*store)->SetInt("after", 1);
  }
  auto errors = log.texts(engine::LogLevel::Error);
  // Exactly one error is expected: the move is reported once and nothing else goes wrong.
  ASSERT_EQ(errors.size(), 1u) << log.Count("");
  EXPECT_NE(errors[0].find("The preferences store " + path + " cannot be read ("), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("); moved to " + path + ".unreadable, starting from a fresh one"), std::string::npos)
      << errors[0];
  // Kept for a person to look at, as it was.
  ASSERT_TRUE(fs::exists(path + ".unreadable"));
  if (fs::is_regular_file(path + ".unreadable")) {
    EXPECT_EQ(Contents(path + ".unreadable"), before);
  }
  if (GetParam().withJournals) {
    EXPECT_EQ(Contents(path + ".unreadable-wal"), journal);
    // For this file the test asks only that it was moved along, not what is in it.
    EXPECT_TRUE(fs::exists(path + ".unreadable-shm"));
  }

  // The next start opens the fresh store without a word.
  log.Clear();
  auto again = engine::SqlitePrefsStore::Open(path);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ((*again)->GetInt("after"), 1);
  EXPECT_TRUE(log.texts(engine::LogLevel::Error).empty());
}

// A store of a few pages, closed so that everything is in the main file.
void MakeStore(const std::string& path, int keys) {
  auto store = engine::SqlitePrefsStore::Open(path);
  ASSERT_TRUE(store.ok());
  (*store)->WriteTogether([&] {
    // 400 values of 100 characters come to 40000 bytes before keys and page overhead, so cutting
    // the file in half surely removes stored pages. The batch makes this one transaction instead
    // of 400.
    for (int i = 0; i < keys; ++i) (*store)->SetString("key" + std::to_string(i), std::string(100, 'v'));
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadablePrefsStore,
    ::testing::Values(
        UnreadableStore{"RandomBytes",
                        [](const TempDir& dir) { testing_support::WriteNoise(dir.File("prefs.sqlite3"), 10000); },
                        false},
        UnreadableStore{"HalfAStore",
                        [](const TempDir& dir) {
                          auto path = dir.File("prefs.sqlite3");
                          MakeStore(path, 400);
                          // The first half keeps SQLite's header, so the file still looks like a
                          // database and the damage lies in the pages that are gone. Random bytes
                          // fail earlier, at the header.
                          fs::resize_file(path, fs::file_size(path) / 2);
                        },
                        false},
        UnreadableStore{"AFolderInItsPlace",
                        [](const TempDir& dir) { fs::create_directories(dir.File("prefs.sqlite3/inside")); }, false},
        UnreadableStore{"RandomBytesWithJournals",
                        [](const TempDir& dir) {
                          testing_support::WriteNoise(dir.File("prefs.sqlite3"), 5000);
                          testing_support::WriteNoise(dir.File("prefs.sqlite3-wal"), 100);
                          testing_support::WriteNoise(dir.File("prefs.sqlite3-shm"), 100);
                        },
                        true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqlitePrefsStore, AStoreMovedAsideTwiceKeepsBothCopies) {
  TempDir dir;
  auto path = dir.File("prefs.sqlite3");
  LogCapture log;
  // The two sizes tell the copies apart afterwards: 3000 bytes in the first, 4000 in the one with
  // "-2".
  for (std::size_t size : {3000u, 4000u}) {
    testing_support::WriteNoise(path, size);
    ASSERT_TRUE(engine::SqlitePrefsStore::Open(path).ok());
    // Clears away the fresh store of this round, so that the next noise file stands alone, without
    // journals belonging to another database.
    fs::remove(path);
    fs::remove(path + "-wal");
    fs::remove(path + "-shm");
  }
  EXPECT_EQ(fs::file_size(path + ".unreadable"), 3000u);
  EXPECT_EQ(fs::file_size(path + ".unreadable-2"), 4000u);
  // The comma belongs to the message and shows that the name ends at "-2".
  EXPECT_TRUE(log.Contains("moved to " + path + ".unreadable-2,"));
}

// Runs `body` as the unprivileged user "nobody" in a child process, so that file permissions hold
// even when the tests run as root; the child's exit status.
int AsAnotherUser(const std::function<int()>& body) {
  ChildProcess child([&](ChildProcess::Side&) {
    // The group has to be changed first, because after setuid the process no longer has the right
    // to change it. 90 is a code the test body does not use, so a failed switch can be recognised.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 90;
    return body();
  });
  return child.Wait();
}

TEST(SqlitePrefsStore, AReadOnlyFolderIsAClearErrorThatChangesNothing) {
  TempDir dir;
  auto folder = dir.File("data");
  fs::create_directories(folder);
  auto path = folder + "/prefs.sqlite3";
  {
    auto store = engine::SqlitePrefsStore::Open(path);
    ASSERT_TRUE(store.ok());
    (*store)->SetString("login", "kept");
  }
  auto before = Contents(path);
  fs::permissions(path,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  // Owned by root and only readable by others: the other user meets a read-only store and folder.
  int status = AsAnotherUser([&] {
    auto store = engine::SqlitePrefsStore::Open(path);
    if (store.ok()) return 1;
    // The comparison with 0 asks for the message to start with this text, not merely to contain
    // it.
    if (store.error().find("cannot open preferences store " + path + ": ") != 0) return 2;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Contents(path), before);
  // A store that may not be written is not treated as an unreadable one: it stays where it is, and
  // no fresh one takes its place.
  EXPECT_FALSE(fs::exists(path + ".unreadable"));
  // Once the cause is gone the store opens as it was.
  auto store = engine::SqlitePrefsStore::Open(path);
  ASSERT_TRUE(store.ok()) << store.error();
  EXPECT_EQ((*store)->GetString("login"), "kept");
}

// A child process that holds the store's write lock until released.
class WriteLockHolder {
 public:
  explicit WriteLockHolder(const std::string& path)
      : child_([path](ChildProcess::Side& side) {
          sqlite3* db = nullptr;
          if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return 3;
          // IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first write,
          // and Ready would be signalled with no lock held.
          if (sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) return 4;
          side.Ready();
          side.WaitForRelease();
          sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
          sqlite3_close(db);
          return 0;
        }) {
    // Waiting here means that the lock is in place when the constructor returns. Tests check
    // held() before they rely on it.
    held_ = child_.WaitUntilReady();
  }
  bool held() const { return held_; }
  // Lets go of the lock and waits until the child has ended.
  int Release() {
    child_.Release();
    return child_.Wait();
  }

 private:
  ChildProcess child_;
  bool held_ = false;
};

// With no waiting time a write to a locked store fails at once, which keeps these tests quick.
constexpr engine::SqlitePrefsStore::Options kNoWaiting{std::chrono::milliseconds{0}};

TEST(SqlitePrefsStore, AWriteToALockedStoreStaysPendingAndIsStoredWhenTheLockGoes) {
  TempDir dir;
  auto path = dir.File("prefs.sqlite3");
  auto opened = engine::SqlitePrefsStore::Open(path, kNoWaiting);
  ASSERT_TRUE(opened.ok());
  std::shared_ptr<engine::SqlitePrefsStore> store = std::move(*opened);
  testing_support::TestWorld t;
  // Installing the store is what lets the world's steps retry its pending writes. The test keeps
  // its own pointer to look at the store directly.
  engine::Prefs::SetStore(store);

  WriteLockHolder other(path);
  ASSERT_TRUE(other.held());
  store->SetString("login", "first");
  store->SetString("login", "newest");
  store->WriteTogether([&] {
    store->SetInt("event", 1);
    store->SetInt("lookup", 1);
  });
  t.Step(3);
  // Reads see the newest values; each key's failure is logged once.
  EXPECT_EQ(store->GetString("login"), "newest");
  EXPECT_EQ(store->GetInt("lookup"), 1);
  // Pending writes are counted by key: the two writes to "login" make one entry, and "event" and
  // "lookup" make the other two.
  EXPECT_EQ(store->PendingWrites(), 3u);
  for (const char* key : {"login", "event", "lookup"}) {
    // Three steps have passed with the lock held, so the retries failed as well, yet the log still
    // has one line per key.
    EXPECT_EQ(t.log().Count(std::string("Preferences write failed for key ") + key + ": "), 1) << key;
  }
  EXPECT_EQ(t.log().texts(engine::LogLevel::Error).size(), 3u);

  ASSERT_EQ(other.Release(), 0);
  // One step after the lock is gone is enough to store what was pending.
  t.Step();
  EXPECT_EQ(store->PendingWrites(), 0u);
  EXPECT_TRUE(t.log().Has("Preferences: the writes kept in memory are stored"));
  auto reopened = engine::SqlitePrefsStore::Open(path);
  ASSERT_TRUE(reopened.ok());
  EXPECT_EQ((*reopened)->GetString("login"), "newest");
  EXPECT_EQ((*reopened)->GetInt("event"), 1);
  EXPECT_EQ((*reopened)->GetInt("lookup"), 1);
  // Takes the test's store out of the facade, which would otherwise hold on to it after the folder
  // is gone.
  engine::Prefs::SetStore(nullptr);
}

TEST(SqlitePrefsStore, ClosingTriesThePendingWritesOnceMore) {
  TempDir dir;
  auto path = dir.File("prefs.sqlite3");
  LogCapture log;
  {
    auto store = engine::SqlitePrefsStore::Open(path, kNoWaiting);
    ASSERT_TRUE(store.ok());
    WriteLockHolder other(path);
    ASSERT_TRUE(other.held());
    (*store)->SetString("login", "account");
    (*store)->DeleteAll();
    (*store)->SetString("login", "account");
    // The lock goes while the store is still open, so the attempt made at closing can succeed. The
    // deletion between the two equal writes must be applied in its place: done last, it would wipe
    // the login.
    ASSERT_EQ(other.Release(), 0);
  }
  EXPECT_FALSE(log.Contains("are lost"));
  auto reopened = engine::SqlitePrefsStore::Open(path);
  ASSERT_TRUE(reopened.ok());
  EXPECT_EQ((*reopened)->GetString("login"), "account");

  // Still locked at the close: what is lost is said.
  {
    auto store = std::move(*reopened);
    WriteLockHolder other(path);
    ASSERT_TRUE(other.held());
    store->SetString("second", "value");
    auto closing = std::move(store);
    // Closes the store here and not at the end of the scope, while the other process still holds
    // the lock, so that the report can be checked.
    closing.reset();
    EXPECT_TRUE(log.Has("Preferences: 1 writes could not be stored before the store closed and are lost"));
    other.Release();
  }
}

TEST(SqlitePrefsStore, AFullDiskIsAnErrorUntilSpaceComesBack) {
  TempDir dir;
  auto path = dir.File("prefs.sqlite3");
  {
    auto store = engine::SqlitePrefsStore::Open(path);
    ASSERT_TRUE(store.ok());
    (*store)->SetString("kept", "before");
  }
  // The child may not grow any file past a few bytes, as on a full disk, then gets the room back.
  ChildProcess child([&](ChildProcess::Side&) {
    // Going over the file size limit raises SIGXFSZ, which ends a process by default. Ignored, it
    // lets the write fail with an error that the store can handle.
    signal(SIGXFSZ, SIG_IGN);
    auto store = engine::SqlitePrefsStore::Open(path);
    if (!store) return 3;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit full = limit;
    // Lowers the soft limit and leaves the hard one, so that the process may raise it again later.
    // The 4096-character value cannot fit below 512 bytes.
    full.rlim_cur = 512;
    setrlimit(RLIMIT_FSIZE, &full);
    LogCapture log;
    (*store)->SetString("written", std::string(4096, 'x'));
    if ((*store)->PendingWrites() != 1) return 4;
    if (log.Count("Preferences write failed for key written: ") != 1) return 5;
    // The value is read from memory although nothing reached the disk.
    if ((*store)->GetString("written").size() != 4096) return 6;
    (*store)->RetryWrites();
    // A failed retry keeps the write pending and adds no second line to the log.
    if ((*store)->PendingWrites() != 1 || log.Count("Preferences write failed") != 1) return 7;
    setrlimit(RLIMIT_FSIZE, &limit);
    (*store)->RetryWrites();
    return (*store)->PendingWrites() == 0 ? 0 : 8;
  });
  EXPECT_EQ(child.Wait(), 0);
  auto store = engine::SqlitePrefsStore::Open(path);
  ASSERT_TRUE(store.ok());
  EXPECT_EQ((*store)->GetString("kept"), "before");
  // Read by the parent through a new store, so the value must have come from the file and not from
  // the child's memory.
  EXPECT_EQ((*store)->GetString("written"), std::string(4096, 'x'));
}

TEST(Prefs, FacadeUsesTheInstalledStore) {
  testing_support::TestWorld t;
  engine::Prefs::SetInt("k", 5);
  // The value is set through the static functions and read from the test world's own store, which
  // shows that both are the same one.
  EXPECT_EQ(t.prefs().GetInt("k"), 5);
}

}  // namespace
