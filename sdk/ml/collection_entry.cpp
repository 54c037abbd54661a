/*
 * Gives a record its identity and its two stored forms: the details save themselves one by one,
 * while the JSON names them only by tag.
 */
#include "sdk/ml/collection_entry.h"

#include "engine/json.h"
#include "engine/random.h"

namespace plix::ml {

CollectionEntry::CollectionEntry() : _entryGUID(engine::Guid::NewGuid()) {}

// Keeps the given GUID, so the record still matches details stored under it; a fresh one would
// break that link.
CollectionEntry::CollectionEntry(std::string entryGUID) : _entryGUID(std::move(entryGUID)) {}

std::vector<std::string_view> CollectionEntry::DetailTags() const {
  std::vector<std::string_view> tags;
  tags.reserve(_details.size());
  for (const auto& detail : _details) tags.push_back(detail->DetailTag());
  return tags;
}

void CollectionEntry::SaveDetails(std::string_view folder) {
  for (const auto& detail : _details) detail->Save(folder);
}

// Tags follow the order in which the details were added. A record without details gives an empty
// array, not a missing member.
std::string CollectionEntry::ToJson() const {
  engine::json::Json tags = engine::json::Json::array();
  for (const auto& detail : _details) tags.push_back(detail->DetailTag());
  engine::json::Json object = engine::json::Json::object();
  object["_entryGUID"] = _entryGUID;
  object["_detailTags"] = std::move(tags);
  return object.dump();
}

}  // namespace plix::ml
