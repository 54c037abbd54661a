#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/result.h"
#include "sdk/economy/item_rarity.h"

namespace plix::economy {

// A list of item ids as the platform's list keeps it: besides the ids, its storage (whose length is the
// capacity: 4 at the first id, then doubled; lists that never held an id share one empty storage) and
// its modification count. Both are written to the shop save file, so they are kept through a read and
// a rewrite.
class IdList {
 public:
  IdList();
  // A list over storage read from a file; `size` is at most the storage's length.
  IdList(std::shared_ptr<std::vector<std::int32_t>> storage, std::int32_t size, std::int32_t version);

  std::span<const std::int32_t> Items() const { return {storage_->data(), static_cast<std::size_t>(size_)}; }
  bool Contains(std::int32_t id) const;
  void Add(std::int32_t id);

  std::int32_t Count() const { return size_; }
  std::int32_t Capacity() const { return static_cast<std::int32_t>(storage_->size()); }
  std::int32_t Version() const { return version_; }
  // The storage itself, shared with the lists that share it.
  const std::shared_ptr<std::vector<std::int32_t>>& Storage() const { return storage_; }

 private:
  std::shared_ptr<std::vector<std::int32_t>> storage_;
  std::int32_t size_ = 0;
  std::int32_t version_ = 0;
};

// A map keyed by rarity as the platform's map keeps it: entries in insertion order, a modification count
// (every store counts, also of an equal value) and its bucket count (a prime that grows with the
// entries), all written to the shop save file.
template <class T>
class RarityMap {
 public:
  using Entry = std::pair<ItemRarity, T>;

  RarityMap() = default;
  // A map read from a file: its stored bucket count and entries, then its stored modification count.
  static engine::Result<RarityMap> Restore(std::int32_t hashSize, std::vector<Entry> entries, std::int32_t version);

  const T* Find(ItemRarity key) const;
  T* Find(ItemRarity key) { return const_cast<T*>(std::as_const(*this).Find(key)); }
  // Stores a value under the key, adding the key when it is missing.
  void Set(ItemRarity key, T value);
  // The value under the key; a missing key is added with a default value first.
  T& GetOrAdd(ItemRarity key);

  const std::vector<Entry>& Entries() const { return entries_; }
  std::int32_t Version() const { return version_; }
  std::int32_t HashSize() const { return hashSize_; }

 private:
  void Insert(ItemRarity key, T value);

  std::vector<Entry> entries_;
  std::int32_t version_ = 0;
  std::int32_t hashSize_ = 0;
};

// The shop's save record: unlocked ids per rarity in unlock order (an id may occur more than once), the
// item in use per rarity (-1 for none) and the rarity whose item was put in use last.
struct ShopSave {
  // Common, Rare and Epic, in that order: each with an empty list and no item in use.
  ShopSave();

  RarityMap<IdList> UnlockedShopItems;
  RarityMap<std::int32_t> InUseItemIds;
  ItemRarity ActiveItemCategory = ItemRarity::Common;
};

// The save file's form: the record as the platform's binary object-graph serialiser writes it, in the
// game's code module "Assembly-CSharp".
std::vector<std::uint8_t> WriteShopSave(const ShopSave& save);
// Reads a save file's bytes; anything that is not a shop save record is an error.
engine::Result<ShopSave> ReadShopSave(std::span<const std::uint8_t> bytes);

}  // namespace plix::economy
