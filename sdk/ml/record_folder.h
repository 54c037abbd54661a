#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs.h"
#include "sdk/ml/ml_data_collection.h"

namespace plix::ml {

// How one container's records are stored. The texts are those of the records' stored form: the list,
// an object whose "_entries" hold each record's GUID and detail tags, under the container key, and each
// detail under its own "ml-detail-" key. The store keeps them as documents in the folder named after the
// container key: one document per record of the list and one per detail. A change rewrites the changed
// record's details, and a new record adds one list document, so nothing is rewritten as the records
// accumulate. A store that still holds the texts under their own keys is read once and moved into the
// folder.
class RecordFolder {
 public:
  struct Loaded {
    std::shared_ptr<MLDataCollection> collection;
    // The stored form's length: every key and text of the container, in characters.
    int size = 0;
  };

  explicit RecordFolder(std::string containerKey);

  // The stored records; none when the container has none stored. A record or detail that cannot be read
  // is logged and its text kept aside; a detail starts again from its initial values.
  std::optional<Loaded> Load();
  // Adds the records that the stored list does not hold yet; stores the whole list again when the
  // collection is not the one it stored.
  void SaveList(MLDataCollection& collection);

  // The container's stored form, key to text, as the store holds it (nothing when it holds none).
  static std::map<std::string, std::string> StoredTexts(const engine::IPrefsStore& store,
                                                        std::string_view containerKey);

 private:
  std::optional<Loaded> LoadDocuments();
  std::optional<Loaded> LoadKeyedTexts();
  void Listed(const std::shared_ptr<MLDataCollection>& collection);

  std::string key_;
  // The collection whose records the stored list holds, and their list documents in order.
  const MLDataCollection* listed_ = nullptr;
  std::vector<engine::DocumentId> list_;
};

}  // namespace plix::ml
