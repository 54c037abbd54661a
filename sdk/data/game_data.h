#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "engine/event.h"
#include "engine/json.h"
#include "engine/prefs.h"
#include "sdk/core/delegate.h"
#include "sdk/data/record_services.h"

namespace plix::data {

// The texts a request reports to the result listeners.
namespace game_data_messages {
inline constexpr std::string_view Loaded = "INFO: Data Loaded Succesfully";
inline constexpr std::string_view Missing = "ERROR: Data does not exist";
inline constexpr std::string_view UpToDate = "data is already up to date";
}  // namespace game_data_messages

// Writes the record's JSON under `key`, replacing what was there.
template <class T>
void StoreRecord(std::string_view key, const T& record) {
  engine::Prefs::SetString(key, engine::json::Serialize(record));
}

// Reads the JSON under `key` into `record`; false, with an error line saying why (never with the stored
// text, which may hold ids), when it is not JSON or not a document of the record.
bool ReadStoredRecord(std::string_view key, const std::string& text,
                      const std::function<engine::Status(const engine::json::Json&)>& read);

// One stored record of the SDK: JSON in the preferences store under its key, and an object in memory.
// A request loads the record when the holder is dirty (result listeners first, then data listeners)
// and otherwise republishes the record in memory (data listeners first). Everything is synchronous.
// A writer changes `Data()`, then calls `SaveData()` and `RequestData()`.
template <class T>
class GameData {
 public:
  // Receives the record in memory, which may be none.
  using OnDataLoadedCallback = core::Delegate<void(const std::shared_ptr<T>& data)>;
  // `type` is the record type; `message` one of the three texts above.
  using ResultCallback = core::Delegate<void(std::type_index type, bool result, const std::string& message)>;

  explicit GameData(std::string storageKey) : storageKey_(std::move(storageKey)) {}
  GameData(const GameData&) = delete;
  GameData& operator=(const GameData&) = delete;

  const std::string& StorageKey() const { return storageKey_; }
  const std::shared_ptr<T>& Data() const { return data_; }
  void Data(std::shared_ptr<T> data) { data_ = std::move(data); }
  bool Dirty() const { return dirty_; }
  void Dirty(bool dirty) { dirty_ = dirty; }
  bool WaitingForResponse() const { return waitingForResponse_; }
  void WaitingForResponse(bool waiting) { waitingForResponse_ = waiting; }
  // Server time in Unix milliseconds at the start of the last load; 0 before the first.
  std::int64_t LastUpdate() const { return lastUpdate_; }

  // Back to fresh: the next request loads again. Keeps the record, the listeners and `LastUpdate`.
  void ResetData() {
    dirty_ = true;
    waitingForResponse_ = false;
  }

  void SubscribeDataLoadedListener(const OnDataLoadedCallback& callback) { core::Add(dataListeners_, callback); }
  void UnsubscribeDataLoadedListener(const OnDataLoadedCallback& callback) { core::Remove(dataListeners_, callback); }
  void SubscribeResultCallbackListener(const ResultCallback& callback) { core::Add(resultListeners_, callback); }
  std::size_t DataListenerCount() const { return dataListeners_.Count(); }
  void UnsubscribeResultCallbackListener(const ResultCallback& callback) { core::Remove(resultListeners_, callback); }

  void RequestData() {
    if (dirty_) {
      if (waitingForResponse_) return;
      waitingForResponse_ = true;
      LoadData();
      return;
    }
    PublishData();
    PublishResult(true, game_data_messages::UpToDate);
  }

  // Stores the record in memory; changes no flag and calls no listener.
  void SaveData() {
    if (data_) StoreRecord(storageKey_, *data_);
  }

 private:
  void LoadData() {
    dirty_ = false;
    waitingForResponse_ = false;
    lastUpdate_ = ServerNow();
    if (!engine::Prefs::HasKey(storageKey_)) {
      PublishResult(false, game_data_messages::Missing);
      return;
    }
    // A stored text that cannot be read counts as missing, so that the data module stores the default.
    auto record = std::make_shared<T>();
    bool read =
        ReadStoredRecord(storageKey_, engine::Prefs::GetString(storageKey_),
                         [&record](const engine::json::Json& json) { return engine::json::FromJson(json, *record); });
    if (!read) {
      PublishResult(false, game_data_messages::Missing);
      return;
    }
    data_ = std::move(record);
    PublishResult(true, game_data_messages::Loaded);
    PublishData();
  }

  void PublishData() {
    if (dataListeners_.HasSubscribers()) dataListeners_.Invoke(data_);
  }

  void PublishResult(bool result, std::string_view message) {
    if (resultListeners_.HasSubscribers()) resultListeners_.Invoke(typeid(T), result, std::string(message));
  }

  std::string storageKey_;
  std::shared_ptr<T> data_;
  bool dirty_ = true;
  bool waitingForResponse_ = false;
  typename OnDataLoadedCallback::Event dataListeners_;
  typename ResultCallback::Event resultListeners_;
  std::int64_t lastUpdate_ = 0;
};

// Persists a change as every writer of a record does: changes the record in memory, stores it and
// requests it, which republishes it to the data listeners. False, changing nothing, when there is no
// holder or it has no record.
template <class T, class Change>
bool ChangeAndSave(const std::shared_ptr<GameData<T>>& holder, Change&& change) {
  if (!holder || !holder->Data()) return false;
  change(*holder->Data());
  holder->SaveData();
  holder->RequestData();
  return true;
}

}  // namespace plix::data
