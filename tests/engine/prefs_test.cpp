#include "engine/prefs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/test_world.h"

namespace {

using engine::IPrefsStore;
using testing_support::TempDir;

enum class StoreKind { Memory, Sqlite };

const char* StoreName(StoreKind kind) { return kind == StoreKind::Memory ? "Memory" : "Sqlite"; }
void PrintTo(StoreKind kind, std::ostream* out) { *out << StoreName(kind); }

class PrefsStoreTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    if (GetParam() == StoreKind::Memory) {
      store = std::make_unique<engine::MemoryPrefsStore>();
    } else {
      auto opened = engine::SqlitePrefsStore::Open(dir.File("prefs.sqlite3"));
      ASSERT_TRUE(opened.ok()) << opened.error();
      store = std::move(*opened);
    }
  }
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
  EXPECT_EQ(store->GetInt("key", -1), -1);
  EXPECT_EQ(store->GetString("key"), "text");
}

TEST_P(PrefsStoreTest, DeleteKeyAndDeleteAll) {
  store->SetInt("a", 1);
  store->SetInt("b", 2);
  store->DeleteKey("a");
  store->DeleteKey("never-there");
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_TRUE(store->HasKey("b"));
  store->DeleteAll();
  EXPECT_TRUE(store->Entries().empty());
}

// The folder's documents as "key=text", in the order read.
std::vector<std::string> Folder(const IPrefsStore& store, std::string_view folder) {
  std::vector<std::string> documents;
  store.ReadFolder(folder, [&documents](const engine::Document& document) {
    documents.push_back(std::string(document.key) + "=" + std::string(document.text));
  });
  return documents;
}

TEST_P(PrefsStoreTest, DocumentsAreReadBackPerFolderInTheOrderAdded) {
  auto first = store->AddDocument("levels", "a", "one");
  auto other = store->AddDocument("sessions", "a", "elsewhere");
  auto second = store->AddDocument("levels", "a", "two");
  auto third = store->AddDocument("levels", "b", "three");
  ASSERT_TRUE(first && other && second && third);
  EXPECT_TRUE(store->UpdateDocument(*first, "one, rewritten"));
  EXPECT_TRUE(store->DeleteDocument(*second));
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
  EXPECT_EQ(Folder(**store, "levels"), (std::vector<std::string>{std::string("a=with\0nul", 10), "b=two"}));
  EXPECT_TRUE((*store)->UpdateDocument(kept, "rewritten"));
  auto later = (*store)->AddDocument("levels", "c", "three");
  ASSERT_TRUE(later);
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
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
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
  EXPECT_EQ((*store)->GetInt("count"), 49);
  EXPECT_EQ((*store)->GetString("last"), "written");
}

TEST(SqlitePrefsStore, WritesMadeTogetherAreStoredAllOrNone) {
  TempDir dir;
  auto path = dir.File("prefs.sqlite3");
  ASSERT_EQ(WriteInAProcessThatIsKilled(path,
                                        [](IPrefsStore& store) {
                                          store.WriteTogether([&] {
                                            store.SetString("event", "stored");
                                            store.WriteTogether([&] { store.SetString("list", "event,"); });
                                            // Seen at once in memory.
                                            if (store.GetString("list") != "event,") _exit(4);
                                          });
                                          store.WriteTogether([&] {
                                            store.SetString("second", "stored");
                                            store.AddDocument("folder", "document", "stored");
                                            store.DeleteKey("event");
                                            // Killed before the batch ends.
                                            _exit(0);
                                          });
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

TEST(Prefs, FacadeUsesTheInstalledStore) {
  testing_support::TestWorld t;
  engine::Prefs::SetInt("k", 5);
  EXPECT_EQ(t.prefs().GetInt("k"), 5);
}

}  // namespace
