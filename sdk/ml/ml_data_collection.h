#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdk/ml/collection_entry.h"

namespace plix::ml {

// A container's records, oldest first. Records are only ever appended.
class MLDataCollection {
 public:
  std::vector<std::shared_ptr<CollectionEntry>>& Entries() { return _entries; }
  const std::vector<std::shared_ptr<CollectionEntry>>& Entries() const { return _entries; }

  // The last record, or none when there is none.
  std::shared_ptr<CollectionEntry> LastEntry() const { return _entries.empty() ? nullptr : _entries.back(); }
  // Appends the record and stores its details (the container stores its list).
  void AddEntry(std::shared_ptr<CollectionEntry> entry);
  // Stores the details of every record.
  void SaveEntries();

  // Where the records' details are stored: the key of the container that holds the collection. A
  // collection that no container holds keeps its records in memory only.
  const std::string& Folder() const { return folder_; }
  void Folder(std::string folder) { folder_ = std::move(folder); }

 private:
  std::vector<std::shared_ptr<CollectionEntry>> _entries;
  std::string folder_;
};

}  // namespace plix::ml
