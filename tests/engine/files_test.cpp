/*
 * Checks that ReadFileText reads regular files up to a size limit and names the error otherwise,
 * and that MoveAside renames a file and its companions without losing earlier copies. Each test
 * works in a temporary folder of its own.
 */
#include "engine/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// One row of the table: how to set up the path, and the error to expect. A null error means that
// the read has to succeed with exactly kCap letters.
struct FileCase {
  const char* name;
  // Makes what stands at the path.
  std::function<void(const std::string& path)> make;
  // The error; none when the text below is read.
  const char* error;
};

// Found by GoogleTest through its argument type, so that a failing case is shown by name.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

// The expected error text below spells out 64, so the two have to change together.
constexpr std::size_t kCap = 64;

class ReadFileTextCase : public ::testing::TestWithParam<FileCase> {};

TEST_P(ReadFileTextCase, ReadsRegularFilesUpToTheCapOnly) {
  TempDir dir;
  auto path = dir.File("file");
  GetParam().make(path);
  auto text = engine::ReadFileText(path, kCap);
  if (GetParam().error) {
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(), GetParam().error);
  } else {
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(*text, std::string(kCap, 'a'));
  }
}

// The first two rows sit on either side of the limit: 64 bytes are read and 65 are refused. The
// last row creates nothing at the path.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFileTextCase,
    ::testing::Values(
        FileCase{"AFileAtTheCap", [](const std::string& path) { std::ofstream(path) << std::string(kCap, 'a'); },
                 nullptr},
        FileCase{"AFileOverTheCap", [](const std::string& path) { std::ofstream(path) << std::string(kCap + 1, 'a'); },
                 "larger than the 64 bytes a file may have"},
        FileCase{"AFolder", [](const std::string& path) { fs::create_directory(path); }, "not a regular file"},
        // Nobody writes to it: reading it would wait for ever.
        FileCase{"AFifo", [](const std::string& path) { mkfifo(path.c_str(), 0600); }, "not a regular file"},
        FileCase{"Nothing", [](const std::string&) {}, "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MoveAside, TakesTheCompanionsAlongAndNeverOverwritesAnEarlierCopy) {
  TempDir dir;
  auto path = dir.File("store.db");
  // The second pass finds the name .unreadable taken by the first, so its copies go to
  // .unreadable-2.
  for (const char* content : {"first", "second"}) {
    std::ofstream(path) << content;
    std::ofstream(path + "-wal") << content << "-wal";
    // No -shm file is ever made; a missing companion is skipped and the move still succeeds.
    auto aside = engine::MoveAside(path, {"-wal", "-shm"});
    ASSERT_TRUE(aside.ok()) << aside.error();
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(path + "-wal"));
  EXPECT_EQ(engine::ReadFileText(path + ".unreadable").value_or(""), "first");
  // The companion's ending comes after the number, which keeps it next to its main file's new
  // name.
  EXPECT_EQ(engine::ReadFileText(path + ".unreadable-wal").value_or(""), "first-wal");
  EXPECT_EQ(engine::ReadFileText(path + ".unreadable-2").value_or(""), "second");
  EXPECT_EQ(engine::ReadFileText(path + ".unreadable-2-wal").value_or(""), "second-wal");
  EXPECT_FALSE(fs::exists(path + ".unreadable-shm"));
}

}  // namespace
