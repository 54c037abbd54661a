#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/core/i_machine_learning_manager.h"
#include "sdk/ml/ml_data_collection.h"
#include "sdk/ml/record_folder.h"

namespace plix::ml {

// A container of player-model records under its key in the preferences store. It always holds at
// least one record once loaded: the first start stores one fresh record. Containers are shared objects
// (made with make_shared), so that a save queued for a later frame can reach them.
class BaseCollectionContainer : public core::ICollectionContainer,
                                public std::enable_shared_from_this<BaseCollectionContainer> {
 public:
  BaseCollectionContainer();

  std::shared_ptr<MLDataCollection> Collection() override { return collection_; }
  void Collection(std::shared_ptr<MLDataCollection> collection) override;
  std::string ContainerKey() const override { return "base-container"; }
  // A record without details; the containers add theirs.
  std::shared_ptr<CollectionEntry> CreateEntry() override { return std::make_shared<CollectionEntry>(); }
  // Loads the stored records and returns their stored length in characters; on the first start stores
  // one fresh record and returns 0.
  int Load() override;
  // Stores the list of records.
  void Save() override;

 protected:
  // The last record; a new one is appended first when there is none.
  std::shared_ptr<CollectionEntry> LastRecord();
  // Appends a new record, or the one given, and returns it; its details are stored, the list is not.
  std::shared_ptr<CollectionEntry> AppendRecord(std::shared_ptr<CollectionEntry> entry = nullptr);
  // Stores the records' details, then the list.
  void SaveRecords(std::initializer_list<CollectionEntry*> records);
  // Runs `change` with every write it makes stored together.
  static void Change(const std::function<void()>& change);

  // The last record with the details this container's records hold, as `parts` finds them; when it
  // lacks one, a new record follows it and is used instead.
  template <class Parts>
  Parts LastWith(std::optional<Parts> (*parts)(const std::shared_ptr<CollectionEntry>&)) {
    if (auto found = parts(LastRecord())) return *found;
    LogIncompleteLast();
    return *parts(AppendRecord());
  }

 private:
  MLDataCollection& Held();
  RecordFolder& Folder();
  void LogIncompleteLast() const;

  std::shared_ptr<MLDataCollection> collection_;
  std::unique_ptr<RecordFolder> folder_;
};

}  // namespace plix::ml
