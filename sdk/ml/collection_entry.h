#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/prefs.h"
#include "sdk/ml/ml_data_detail.h"

namespace plix::ml {

// One player-model record: a GUID (lower-case, 8-4-4-4-12) and at most one detail of each kind, in the
// order they were added.
class CollectionEntry {
 public:
  // A new record with a fresh GUID.
  CollectionEntry();
  // A stored record.
  explicit CollectionEntry(std::string entryGUID);

  const std::string& EntryGUID() const { return _entryGUID; }
  const std::vector<std::shared_ptr<MLDataDetail>>& Details() const { return _details; }
  // The details' tags, in the order added.
  std::vector<std::string_view> DetailTags() const;

  // Adds the detail unless the record holds one of exactly its class; returns it, or none when refused.
  template <class T>
  std::shared_ptr<T> AddDetail(std::shared_ptr<T> detail) {
    if (!detail) return nullptr;
    for (const auto& held : _details) {
      if (typeid(*held) == typeid(*detail)) return nullptr;
    }
    detail->EntryGUID(_entryGUID);
    _details.push_back(detail);
    return detail;
  }

  // The first detail of exactly class T, or none.
  template <class T>
  std::shared_ptr<T> GetDetail() const {
    for (const auto& held : _details) {
      if (typeid(*held) == typeid(T)) return std::static_pointer_cast<T>(held);
    }
    return nullptr;
  }

  // Stores every detail, in order, among the documents of `folder`.
  void SaveDetails(std::string_view folder);

  // The record as its container's list holds it: the GUID and the details' tags.
  std::string ToJson() const;

 private:
  friend class RecordFolder;

  std::vector<std::shared_ptr<MLDataDetail>> _details;
  std::string _entryGUID;
  // The document of the record in its container's list; 0 until the list holds it.
  engine::DocumentId document_ = 0;
};

}  // namespace plix::ml
