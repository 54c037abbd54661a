/*
 * Holds a container's records in memory and stores them through a record folder named by the
 * container's key. Load either takes over the stored records or creates the first one; after that,
 * subclasses append and change records and call SaveRecords. The collection and the folder are
 * prepared on first use by Held and Folder.
 */
#include "sdk/ml/base_collection_container.h"

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/prefs.h"

namespace plix::ml {

BaseCollectionContainer::BaseCollectionContainer() : collection_(std::make_shared<MLDataCollection>()) {}

void BaseCollectionContainer::Collection(std::shared_ptr<MLDataCollection> collection) {
  collection_ = std::move(collection);
  if (collection_) collection_->Folder(ContainerKey());
}

int BaseCollectionContainer::Load() {
  if (auto loaded = Folder().Load()) {
    collection_ = std::move(loaded->collection);
    return loaded->size;
  }
  // Calls the virtual setter, so a subclass also sees the new collection, still empty at this
  // point.
  Collection(std::make_shared<MLDataCollection>());
  Change([this] {
    collection_->AddEntry(CreateEntry());
    Save();
  });
  return 0;
}

void BaseCollectionContainer::Save() { Folder().SaveList(Held()); }

std::shared_ptr<CollectionEntry> BaseCollectionContainer::LastRecord() {
  if (auto last = Held().LastEntry()) return last;
  return AppendRecord();
}

std::shared_ptr<CollectionEntry> BaseCollectionContainer::AppendRecord(std::shared_ptr<CollectionEntry> entry) {
  if (!entry) entry = CreateEntry();
  Held().AddEntry(entry);
  return entry;
}

void BaseCollectionContainer::SaveRecords(std::initializer_list<CollectionEntry*> records) {
  Change([&] {
    // Details go first, so the list is written only after the documents its records refer to.
    for (auto* record : records) record->SaveDetails(Held().Folder());
    Save();
  });
}

void BaseCollectionContainer::Change(const std::function<void()>& change) { engine::Prefs::WriteTogether(change); }

void BaseCollectionContainer::LogIncompleteLast() const {
  engine::Log::Error(fmt::format(
      "[ML] The last record of {} lacks details that the container's records hold; a new record follows it.",
      ContainerKey()));
}

MLDataCollection& BaseCollectionContainer::Held() {
  if (!collection_) collection_ = std::make_shared<MLDataCollection>();
  // The folder name is set here and not in the constructor, where the virtual ContainerKey would
  // not yet reach the subclass.
  if (collection_->Folder().empty()) collection_->Folder(ContainerKey());
  return *collection_;
}

RecordFolder& BaseCollectionContainer::Folder() {
  if (!folder_) folder_ = std::make_unique<RecordFolder>(ContainerKey());
  return *folder_;
}

}  // namespace plix::ml
