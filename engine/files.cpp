#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "engine/invariant.h"

namespace engine {
namespace {

// Closes the descriptor when it goes.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
  auto result = path;
  result += std::string(suffix);
  return result;
}

bool Taken(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

Result<std::string> ReadFileText(const std::filesystem::path& path, std::size_t maxBytes) {
  // Opened without waiting, so that a FIFO in the file's place cannot hold the caller up.
  Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) return Error{std::generic_category().message(errno)};
  struct stat facts {};
  if (fstat(file.fd, &facts) != 0) return Error{std::generic_category().message(errno)};
  if (!S_ISREG(facts.st_mode)) return Error{"not a regular file"};
  auto tooLarge = [&] { return Error{"larger than the " + invariant::ToString(maxBytes) + " bytes a file may have"}; };
  if (static_cast<std::uint64_t>(facts.st_size) > maxBytes) return tooLarge();

  std::string text;
  text.resize(static_cast<std::size_t>(facts.st_size));
  std::size_t filled = 0;
  while (true) {
    // The file may have grown since it was measured: one byte more than the cap shows it.
    if (filled == text.size()) {
      if (text.size() > maxBytes) return tooLarge();
      text.resize(std::min(maxBytes + 1, std::max<std::size_t>(text.size() * 2, 4096)));
    }
    auto n = read(file.fd, text.data() + filled, text.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{std::generic_category().message(errno)};
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > maxBytes) return tooLarge();
  text.resize(filled);
  return text;
}

Result<std::filesystem::path> MoveAside(const std::filesystem::path& path,
                                        std::initializer_list<std::string_view> companions) {
  auto aside = WithSuffix(path, ".unreadable");
  auto taken = [&](const std::filesystem::path& candidate) {
    if (Taken(candidate)) return true;
    for (auto suffix : companions) {
      if (Taken(WithSuffix(candidate, suffix))) return true;
    }
    return false;
  };
  for (int n = 2; taken(aside); ++n) {
    if (n > 1000) return Error{"no free name to move " + path.string() + " aside"};
    aside = WithSuffix(path, ".unreadable-" + invariant::ToString(n));
  }
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) return Error{"cannot move " + path.string() + " aside: " + ec.message()};
  for (auto suffix : companions) {
    auto companion = WithSuffix(path, suffix);
    if (!Taken(companion)) continue;
    std::filesystem::rename(companion, WithSuffix(aside, suffix), ec);
    if (ec) return Error{"cannot move " + companion.string() + " aside: " + ec.message()};
  }
  return aside;
}

bool CloseOnExec(int descriptor) {
  int flags = ::fcntl(descriptor, F_GETFD);
  return flags >= 0 && ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC) == 0;
}

}  // namespace engine
