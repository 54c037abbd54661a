#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/result.h"

namespace engine {

// The most a file read whole may hold: designer assets, the remote values file, the notification
// state and scripts are all far smaller.
inline constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

// The whole content of the regular file at `path`. Anything else (a folder, a FIFO, a device), a file
// larger than `maxBytes` or one that cannot be opened is an error with the reason.
Result<std::string> ReadFileText(const std::filesystem::path& path, std::size_t maxBytes = kMaxFileBytes);

// Moves what stands at `path` (a file that cannot be read, or a folder in its place) aside as
// "<path>.unreadable" ("<path>.unreadable-2" and on when that is taken), so that a person can look at
// it and a fresh one can take its place. Each companion "<path><suffix>" that exists goes with it as
// "<new path><suffix>". The new path, or why it could not be moved.
Result<std::filesystem::path> MoveAside(const std::filesystem::path& path,
                                        std::initializer_list<std::string_view> companions = {});

// Marks the descriptor close-on-exec, so that no program this process starts inherits it; for
// descriptors a library opened without the flag. False when the descriptor is none.
bool CloseOnExec(int descriptor);

}  // namespace engine
