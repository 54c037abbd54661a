/*
 * Stores record details under the collection's folder; null records are not added, and without a
 * folder nothing is stored.
 */
#include "sdk/ml/ml_data_collection.h"

namespace plix::ml {

void MLDataCollection::AddEntry(std::shared_ptr<CollectionEntry> entry) {
  if (!entry) return;
  _entries.push_back(entry);
  if (!folder_.empty()) entry->SaveDetails(folder_);
}

void MLDataCollection::SaveEntries() {
  if (folder_.empty()) return;
  for (const auto& entry : _entries) entry->SaveDetails(folder_);
}

}  // namespace plix::ml
