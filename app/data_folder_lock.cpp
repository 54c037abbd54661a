#include "app/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "engine/invariant.h"

namespace app {
namespace {

// The process id the holder wrote into the file, for the message; empty when there is none.
std::string HolderOf(int fd) {
  char text[32] = {};
  auto n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return {};
  auto id = engine::invariant::ParseInt64(engine::invariant::Trim(std::string_view(text, static_cast<std::size_t>(n))));
  return id ? " (process " + engine::invariant::ToString(*id) + ")" : std::string();
}

}  // namespace

engine::Result<std::unique_ptr<DataFolderLock>> DataFolderLock::Take(const std::filesystem::path& folder) {
  auto path = folder / FileName;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    return engine::Error{"cannot make the lock file " + path.string() + ": " + std::generic_category().message(errno)};
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    auto holder = error == EWOULDBLOCK ? HolderOf(fd) : std::string();
    close(fd);
    if (error == EWOULDBLOCK) {
      return engine::Error{"the data folder " + folder.string() + " is in use by another court" + holder +
                           "; one court at a time can use a data folder"};
    }
    return engine::Error{"cannot lock " + path.string() + ": " + std::generic_category().message(error)};
  }
  auto id = engine::invariant::ToString(static_cast<std::int64_t>(getpid())) + "\n";
  // The lock holds without the process id too; only a second court's message is poorer then.
  if (ftruncate(fd, 0) == 0) {
    [[maybe_unused]] auto written = pwrite(fd, id.data(), id.size(), 0);
  }
  return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() { close(fd_); }

}  // namespace app
