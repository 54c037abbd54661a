/*
 * Loads and saves one container's records as documents in a store folder. Load reads the folder
 * first and, when it holds no list document, falls back to the texts stored under their own keys
 * and moves them into the folder. Either way it leaves listed_ and list_ describing what the
 * stored list holds, and SaveList compares a collection with them to add only the records that are
 * new. StoredTexts goes the other way and rebuilds the keyed texts from the folder's documents.
 */
#include "sdk/ml/record_folder.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/random.h"
#include "sdk/ml/record_keys.h"

namespace plix::ml {
namespace {

using engine::Document;
using engine::DocumentId;

// The text around the records in the keyed form. The folder does not store it, but the size and
// StoredTexts count and rebuild it.
constexpr std::string_view ListStart = "{\"_entries\":[";
constexpr std::string_view ListEnd = "]}";

// One record as the container's list holds it.
struct ListedRecord {
  std::string _entryGUID;
  std::vector<std::string> _detailTags;
  static constexpr auto JsonFields() {
    using engine::json::Field;
    // The quoted names are the keys in stored texts; changing one makes existing records
    // unreadable by it.
    return std::make_tuple(Field("_entryGUID", &ListedRecord::_entryGUID),
                           Field("_detailTags", &ListedRecord::_detailTags));
  }
};

// Needed only for the keyed form, where one text holds the whole list; in the folder each list
// document is a single ListedRecord.
struct ListedCollection {
  std::vector<ListedRecord> _entries;
  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("_entries", &ListedCollection::_entries));
  }
};

// Lengths count characters as the platform's strings do: UTF-16 code units.
std::size_t Characters(std::string_view text) {
  // For example, a text of one ASCII letter, one two-byte letter and one four-byte emoji has 7
  // bytes and counts 1 + 1 + 2 = 4.
  std::size_t count = 0;
  // Every byte that starts a character, and once more for those beyond the basic plane (a surrogate
  // pair).
  for (unsigned char c : text) count += static_cast<std::size_t>((c & 0xC0) != 0x80) + (c >= 0xF0);
  return count;
}

// The 1 is the hyphen between GUID and tag. A 36-character GUID with a 4-character tag gives 10 +
// 36 + 1 + 4 = 51.
std::size_t DetailKeyCharacters(std::string_view guid, std::string_view tag) {
  return DetailKeyPrefix.size() + Characters(guid) + 1 + Characters(tag);
}

int Clamped(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, std::numeric_limits<int>::max())); }

// FNV-1a over the pieces of a text, so a detail key is hashed without being built.
class KeyHash {
 public:
  // The state carries over between calls, so adding a key in pieces gives the same value as adding
  // it whole. Bytes are taken as unsigned so that those above 0x7F are not sign-extended, and the
  // product wraps at 64 bits.
  KeyHash& Add(std::string_view piece) {
    for (unsigned char c : piece) value_ = (value_ ^ c) * 1099511628211ULL;
    return *this;
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 14695981039346656037ULL;
};

// The pieces and their order must match DetailKey, or no stored detail would be found by its hash.
std::uint64_t DetailKeyHash(std::string_view guid, std::string_view tag) {
  return KeyHash().Add(DetailKeyPrefix).Add(guid).Add("-").Add(tag).value();
}

// Settles a hash match, since different keys can share a hash. The length is compared first, which
// keeps the read at the hyphen's position within the key.
bool IsDetailKey(std::string_view key, std::string_view guid, std::string_view tag) {
  if (key.size() != DetailKeyPrefix.size() + guid.size() + 1 + tag.size()) return false;
  if (!key.starts_with(DetailKeyPrefix)) return false;
  key.remove_prefix(DetailKeyPrefix.size());
  return key.substr(0, guid.size()) == guid && key[guid.size()] == '-' && key.substr(guid.size() + 1) == tag;
}

// Why a text could not be read, without quoting it.
std::string Reason(const engine::Status& status) {
  // Relies on the wording of the JSON reader's error; other errors are passed on as they are.
  if (status.error().starts_with("malformed JSON")) return "it is not JSON";
  return status.error();
}

// Keeps an unreadable text under a key of its own next to `key`; returns that key.
std::string KeepAside(std::string_view key, std::string_view text) {
  // Earlier kept texts are not overwritten: the first goes under ".unreadable", the next under
  // ".unreadable-2", then "-3", until a free key is found.
  auto& store = engine::Prefs::Store();
  std::string aside = std::string(key) + ".unreadable";
  for (int n = 2; store.HasKey(aside); ++n) aside = std::string(key) + ".unreadable-" + std::to_string(n);
  store.SetString(aside, text);
  return aside;
}

// An empty GUID is replaced by a new one, as records without a GUID would otherwise share their
// detail keys.
std::shared_ptr<CollectionEntry> NewRecord(std::string guid) {
  return std::make_shared<CollectionEntry>(guid.empty() ? engine::Guid::NewGuid() : std::move(guid));
}

}  // namespace

RecordFolder::RecordFolder(std::string containerKey) : key_(std::move(containerKey)) {}

std::optional<RecordFolder::Loaded> RecordFolder::Load() {
  if (auto loaded = LoadDocuments()) return loaded;
  return LoadKeyedTexts();
}

std::optional<RecordFolder::Loaded> RecordFolder::LoadDocuments() {
  auto& store = engine::Prefs::Store();
  auto collection = std::make_shared<MLDataCollection>();
  collection->Folder(key_);
  auto& entries = collection->Entries();

  // Each detail a record lists, found by its key's hash.
  struct Slot {
    // Points into a record that the collection owns, so slots are valid while the collection
    // lives.
    CollectionEntry* entry;
    std::size_t index;
    std::size_t textCharacters = 0;
    bool found = false;
  };
  std::vector<Slot> slots;
  // Pairs of key hash and position in slots, sorted after the first pass for binary search.
  std::vector<std::pair<std::uint64_t, std::size_t>> slotsByKey;
  // What cannot be read is mended once reading is over: the store is not written while a folder is read.
  struct Unreadable {
    DocumentId id;
    std::string key;
    std::string text;
    std::string reason;
    // Null when the unreadable text is a record of the list, which decides below how it is mended.
    MLDataDetail* detail = nullptr;
  };
  std::vector<Unreadable> unreadable;
  std::size_t listCharacters = 0;
  bool listed = false;

  // The first pass takes only the list documents, which carry the container key itself. Details
  // wait for a second pass because their keys can be matched only once all the GUIDs and tags are
  // known.
  store.ReadFolder(key_, [&](const Document& document) {
    if (document.key != key_) return;
    // Set before the text is read, so a folder whose list records are all unreadable still counts
    // as stored and Load does not turn to the keyed texts.
    listed = true;
    ListedRecord record;
    if (auto status = engine::json::ReadRecordText(document.text, record); !status) {
      unreadable.push_back({document.id, key_, std::string(document.text), Reason(status)});
      return;
    }
    auto entry = NewRecord(std::move(record._entryGUID));
    entry->document_ = document.id;
    for (const auto& tag : record._detailTags) {
      auto detail = MLDataDetail::Create(tag);
      detail->EntryGUID(entry->EntryGUID());
      // Both sizes are taken before the push that follows them, so they are the positions the new
      // slot and the new detail will have.
      slotsByKey.emplace_back(DetailKeyHash(entry->EntryGUID(), detail->DetailTag()), slots.size());
      slots.push_back({entry.get(), entry->_details.size()});
      entry->_details.push_back(std::move(detail));
    }
    listCharacters += Characters(document.text);
    entries.push_back(std::move(entry));
  });
  if (!listed) return std::nullopt;

  std::sort(slotsByKey.begin(), slotsByKey.end());
  store.ReadFolder(key_, [&](const Document& document) {
    if (document.key == key_) return;
    auto hash = KeyHash().Add(document.key).value();
    // The comparison looks at the hash alone, so the range holds every slot with that hash and the
    // zero beside it plays no part.
    auto range = std::equal_range(slotsByKey.begin(), slotsByKey.end(), std::pair{hash, std::size_t{0}},
                                  [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = range.first; it != range.second; ++it) {
      auto& slot = slots[it->second];
      auto& detail = *slot.entry->_details[slot.index];
      if (!IsDetailKey(document.key, slot.entry->EntryGUID(), detail.DetailTag())) continue;
      // Set even when the text then fails to read: the document exists and is mended through the
      // unreadable list, not stored again as a missing detail.
      slot.found = true;
      slot.textCharacters = Characters(document.text);
      detail.document_ = document.id;
      if (auto status = detail.Read(document.text); !status) {
        unreadable.push_back(
            {document.id, std::string(document.key), std::string(document.text), Reason(status), &detail});
      } else {
        detail.CheckRanges(document.key);
      }
    }
  });

  // Adds up the length the list would have as one text, with a comma between records. Two records
  // of 50 characters under a 17-character key give 17 + 13 + 100 + 2 + 1 = 133.
  std::size_t size = Characters(key_) + ListStart.size() + listCharacters + ListEnd.size();
  if (entries.size() > 1) size += entries.size() - 1;
  store.WriteTogether([&] {
    for (const auto& bad : unreadable) {
      // The text is kept aside before its document is overwritten or deleted.
      auto aside = KeepAside(bad.key, bad.text);
      if (bad.detail) {
        engine::Log::Error(fmt::format(
            "[ML] The detail {} cannot be read ({}); its text is kept under {} and the detail starts again from "
            "its initial values.",
            bad.key, bad.reason, aside));
        store.UpdateDocument(bad.id, bad.detail->ToJson());
      } else {
        engine::Log::Error(fmt::format("[ML] A record of {} cannot be read ({}); its text is kept under {}.", key_,
                                       bad.reason, aside));
        // Dropped from the list, so the next load does not meet the same text again.
        store.DeleteDocument(bad.id);
      }
    }
    for (const auto& slot : slots) {
      auto& detail = *slot.entry->_details[slot.index];
      // Details that were not found add their key but no text.
      size += DetailKeyCharacters(slot.entry->EntryGUID(), detail.DetailTag()) + slot.textCharacters;
      if (slot.found) continue;
      engine::Log::Error(
          fmt::format("[ML] The detail {} is missing; it starts again from its initial values.", detail.StorageKey()));
      detail.Save(key_);
    }
  });
  // Comes after the mending, once the records carry the ids of their list documents.
  Listed(collection);
  return Loaded{collection, Clamped(size)};
}

// Reads the keyed texts and moves them into the folder. A list that cannot be read is kept aside
// and its key removed, so the next load finds no container instead of failing again.
std::optional<RecordFolder::Loaded> RecordFolder::LoadKeyedTexts() {
  auto& store = engine::Prefs::Store();
  if (!store.HasKey(key_)) return std::nullopt;
  auto text = store.GetString(key_);
  ListedCollection stored;
  if (auto status = engine::json::ReadRecordText(text, stored); !status) {
    std::string aside;
    store.WriteTogether([&] {
      aside = KeepAside(key_, text);
      store.DeleteKey(key_);
    });
    engine::Log::Error(fmt::format(
        "[ML] The stored container {} is not a collection ({}); its text is kept under {} and the container starts "
        "afresh.",
        key_, Reason(status), aside));
    return std::nullopt;
  }

  auto collection = std::make_shared<MLDataCollection>();
  collection->Folder(key_);
  std::size_t size = Characters(key_) + Characters(text);
  // Each detail with the text it is moved with: the stored one when it could be read.
  std::vector<std::pair<MLDataDetail*, std::string>> moved;
  std::vector<std::string> readKeys;
  for (auto& record : stored._entries) {
    auto entry = NewRecord(std::move(record._entryGUID));
    for (const auto& tag : record._detailTags) {
      auto detail = MLDataDetail::Create(tag);
      detail->EntryGUID(entry->EntryGUID());
      auto key = detail->StorageKey();
      auto detailText = store.GetString(key);
      size += Characters(key) + Characters(detailText);
      // HasKey tells a missing detail from one stored as an empty text.
      if (!store.HasKey(key)) {
        engine::Log::Error(fmt::format("[ML] The detail {} is missing; it starts again from its initial values.", key));
        detailText = detail->ToJson();
      } else if (auto status = detail->Read(detailText); !status) {
        auto aside = KeepAside(key, detailText);
        engine::Log::Error(fmt::format(
            "[ML] The detail {} cannot be read ({}); its text is kept under {} and the detail starts again from "
            "its initial values.",
            key, Reason(status), aside));
        // The folder receives this readable text, while the stored one remains under its aside
        // key.
        detailText = detail->ToJson();
      } else {
        detail->CheckRanges(key);
      }
      readKeys.push_back(std::move(key));
      moved.emplace_back(detail.get(), std::move(detailText));
      entry->_details.push_back(std::move(detail));
    }
    collection->Entries().push_back(std::move(entry));
  }

  // Moved into the folder all at once, with the details' texts as they were stored.
  listed_ = collection.get();
  // With listed_ set to this collection and an empty list_, SaveList below treats it as the same
  // list: it adds a list document for each record and does not save the details, which were just
  // added with their stored texts.
  list_.clear();
  store.WriteTogether([&] {
    for (auto& [detail, detailText] : moved) {
      if (auto id = store.AddDocument(key_, detail->StorageKey(), detailText)) detail->document_ = *id;
    }
    SaveList(*collection);
    for (const auto& key : readKeys) store.DeleteKey(key);
    store.DeleteKey(key_);
  });
  return Loaded{collection, Clamped(size)};
}

void RecordFolder::SaveList(MLDataCollection& collection) {
  auto& store = engine::Prefs::Store();
  const auto& entries = collection.Entries();
  // The list is the same when the collection is, it has not shrunk, and the last listed record
  // still has its document at that position. The address alone is not enough, since a new
  // collection may reuse a freed one's. With 3 ids and 5 records, record 2 is checked and records
  // 3 and 4 are added.
  bool sameList = listed_ == &collection && list_.size() <= entries.size() &&
                  (list_.empty() || entries[list_.size() - 1]->document_ == list_.back());
  store.WriteTogether([&] {
    if (!sameList) {
      for (auto id : list_) store.DeleteDocument(id);
      list_.clear();
      listed_ = &collection;
    }
    for (auto i = list_.size(); i < entries.size(); ++i) {
      auto& entry = *entries[i];
      // A record new to this container brings its details along.
      if (!sameList) entry.SaveDetails(key_);
      // The container key as document key marks it as part of the list. Stopping at the first
      // failure keeps list_ a prefix of the records, in the same order, which the check above
      // depends on.
      auto id = store.AddDocument(key_, key_, entry.ToJson());
      // Tried again at the next save.
      if (!id) return;
      entry.document_ = *id;
      list_.push_back(*id);
    }
  });
}

// Expects each record to have its list document already, so that position i in list_ belongs to
// record i.
void RecordFolder::Listed(const std::shared_ptr<MLDataCollection>& collection) {
  listed_ = collection.get();
  list_.clear();
  list_.reserve(collection->Entries().size());
  for (const auto& entry : collection->Entries()) list_.push_back(entry->document_);
}

std::map<std::string, std::string> RecordFolder::StoredTexts(const engine::IPrefsStore& store,
                                                             std::string_view containerKey) {
  std::map<std::string, std::string> texts;
  std::string list;
  bool listed = false;
  store.ReadFolder(containerKey, [&](const Document& document) {
    if (document.key != containerKey) {
      texts[std::string(document.key)] = document.text;
      return;
    }
    // Records are joined unparsed, in the order the folder yields them, so unreadable ones are
    // included too.
    list.append(listed ? "," : "").append(document.text);
    listed = true;
  });
  if (listed) texts[std::string(containerKey)] = std::string(ListStart) + list + std::string(ListEnd);
  return texts;
}

}  // namespace plix::ml
