/*
 * Stores the shop's unlocked and in-use items in one file under the persistent data path. No
 * record is kept in memory: a save goes through Rewrite, which reads the file, applies a change
 * and replaces the file whole. Loading and saving share Load, which tells a missing file from an
 * unreadable one. An unreadable file is moved aside before a new record takes its place, and if
 * that move fails the save is refused.
 */
#include "sdk/economy/plix_shop_saver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/device.h"
#include "engine/files.h"
#include "engine/log.h"

namespace plix::economy {
namespace {

namespace fs = std::filesystem;

// Missing and Unreadable are kept apart because an unreadable file has to be moved aside before
// anything is written under its name.
enum class FileState { Missing, Read, Unreadable };

// save is filled just for Read and error just for Unreadable.
struct Loaded {
  FileState state = FileState::Missing;
  std::optional<ShopSave> save;
  std::string error;
};

engine::Result<std::vector<std::uint8_t>> ReadBytes(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return engine::Error{"it is not a regular file"};
  auto size = fs::file_size(path, ec);
  if (ec) return engine::Error{"its size cannot be read: " + ec.message()};
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > PlixShopSaver::MaxFileSize) {
    return engine::Error{"it holds " + std::to_string(size) + " bytes, more than the " +
                         std::to_string(PlixShopSaver::MaxFileSize) + " a save file may"};
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    return engine::Error{"it cannot be read"};
  }
  return bytes;
}

Loaded Load(const fs::path& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a link with a missing target counts as present;
  // ReadBytes then rejects it and it is treated as unreadable, not missing.
  if (!fs::exists(fs::symlink_status(path, ec))) return {};
  auto bytes = ReadBytes(path);
  if (!bytes) return {FileState::Unreadable, std::nullopt, bytes.error()};
  auto save = ReadShopSave(*bytes);
  if (!save) return {FileState::Unreadable, std::nullopt, save.error()};
  return {FileState::Read, std::move(*save), {}};
}

// Moves an unreadable file to a free name beside it that says so; the error line names both.
engine::Status MoveAside(const fs::path& path, const std::string& reason) {
  auto aside = engine::MoveAside(path);
  if (aside) {
    engine::Log::Error("[Plix Game Economics] The shop save file " + path.string() + " cannot be read (" + reason +
                       "); it is kept as " + aside->string() + " and the shop starts again with nothing unlocked.");
    return {};
  }
  auto message = "[Plix Game Economics] The shop save file " + path.string() + " cannot be read (" + reason +
                 ") and cannot be moved aside: " + aside.error();
  engine::Log::Error(message);
  return engine::Error{message};
}

// The file's record, or a new one when there is no file or it was moved aside.
engine::Result<ShopSave> Current(const fs::path& path) {
  auto loaded = Load(path);
  if (loaded.state == FileState::Read) return std::move(*loaded.save);
  if (loaded.state == FileState::Unreadable) {
    // On failure the error goes up before anything is written, so the unreadable file is not
    // overwritten.
    auto moved = MoveAside(path, loaded.error);
    if (!moved) return engine::Error{moved.error()};
  }
  return ShopSave();
}

engine::Status WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    // write may take fewer bytes than asked: of 100 bytes a first call may take 60, and the next
    // then starts at offset 60 with 40 left. A call interrupted by a signal is repeated.
    auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return engine::Error{std::strerror(errno)};
    }
    written += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before Replace renames the file, or a crash could leave the final
  // name on incomplete contents.
  if (::fsync(fd) != 0) return engine::Error{std::strerror(errno)};
  return {};
}

// Writes a temporary file beside the save file, flushes it to the disk and moves it over the save file.
engine::Status Replace(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  // The temporary file sits in the same directory so that the rename stays within one file system,
  // where it swaps the file in a single step. A leftover from an interrupted save is truncated on
  // open.
  auto temporary = path;
  temporary += ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return engine::Error{"cannot create " + temporary.string() + ": " + std::strerror(errno)};
  auto status = WriteAll(fd, bytes);
  // The descriptor is closed on failure too, but a close error is recorded just when nothing
  // failed earlier, so the first cause is the one reported.
  if (::close(fd) != 0 && status) status = engine::Error{std::strerror(errno)};
  std::error_code ec;
  if (status) {
    fs::rename(temporary, path, ec);
    if (ec) status = engine::Error{"cannot move it over the save file: " + ec.message()};
  }
  if (!status) {
    fs::remove(temporary, ec);
    return engine::Error{"cannot write " + temporary.string() + ": " + status.error()};
  }
  return {};
}

template <class Change>
engine::Status Rewrite(Change change) {
  auto path = PlixShopSaver::FilePath();
  auto save = Current(path);
  // No log line here, because MoveAside has already logged this failure.
  if (!save) return engine::Error{save.error()};
  change(*save);
  auto written = Replace(path, WriteShopSave(*save));
  if (!written) {
    auto message = "[Plix Game Economics] The shop save file is not saved; the previous one stays: " + written.error();
    engine::Log::Error(message);
    return engine::Error{message};
  }
  return {};
}

}  // namespace

std::filesystem::path PlixShopSaver::FilePath() {
  return fs::path(engine::Application::persistentDataPath()) / UnlockedItemsStorageKey;
}

std::optional<ShopSave> PlixShopSaver::LoadUnlockedShopItems() {
  auto path = FilePath();
  auto loaded = Load(path);
  switch (loaded.state) {
    case FileState::Missing:
      engine::Log::Warning("[Plix Game Economics] No shop items found to be loaded!");
      return std::nullopt;
    // The status can be dropped: MoveAside logs its own outcome, and the caller gets no record
    // either way.
    case FileState::Unreadable: (void)MoveAside(path, loaded.error); return std::nullopt;
    case FileState::Read: break;
  }
  engine::Log::Info("Unlocked Shop Items are Loaded");
  return std::move(loaded.save);
}

// isNewItem guards just the unlocked list. Saving item 7 as Common with isNewItem false leaves
// that list alone but still makes 7 the Common item in use and Common the active category.
engine::Status PlixShopSaver::SaveNewShopItem(std::int32_t itemId, ItemRarity itemRarity, bool isNewItem) {
  auto status = Rewrite([&](ShopSave& save) {
    if (isNewItem) save.UnlockedShopItems.GetOrAdd(itemRarity).Add(itemId);
    save.InUseItemIds.Set(itemRarity, itemId);
    save.ActiveItemCategory = itemRarity;
  });
  if (status) engine::Log::Info("Unlocked Shop Item is Saved");
  return status;
}

// Writes -1 as the rarity's in-use id; the unlocked list and the active category stay unchanged.
engine::Status PlixShopSaver::RemoveShopItem(ItemRarity itemRarity) {
  return Rewrite([itemRarity](ShopSave& save) { save.InUseItemIds.Set(itemRarity, -1); });
}

}  // namespace plix::economy
