#pragma once

#include <filesystem>
#include <memory>

#include "engine/result.h"

namespace app {

// This process's hold on a data folder: an exclusive lock on the file "court.lock" in it, which the
// kernel lets go when the process ends, however it ends, so a killed run never blocks the next one.
class DataFolderLock {
 public:
  static constexpr const char* FileName = "court.lock";

  // The hold, or why there is none (another process holds the folder, or the file cannot be made).
  static engine::Result<std::unique_ptr<DataFolderLock>> Take(const std::filesystem::path& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace app
