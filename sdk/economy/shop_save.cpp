/*
 * Converts the shop's save record to and from a binary object graph, and keeps the lists and maps
 * whose capacities and counters that format stores. Writing goes through GraphWriter: ObjectIds
 * hands out the numbers, Layouts describes the classes, and a queue of closures puts objects out
 * in the order they were first met. Reading lets nrbf parse the bytes into a graph, then
 * GraphReader descends from the root, checks kinds and classes, and rebuilds the record. Inside
 * the reader a failure is thrown as Invalid, which ReadShopSave turns into an error result. Values
 * must be written in the order their layout declares them.
 */
#include "sdk/economy/shop_save.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "engine/nrbf.h"

namespace plix::economy {
namespace {

namespace nrbf = engine::nrbf;

// The bucket counts the platform's map takes, from the smallest; a stored count above the last is refused.
constexpr std::int32_t kPrimes[] = {3,   7,   11,  17,  23,  29,  37,  47,  59,  71,  89,  107,
                                    131, 163, 197, 239, 293, 353, 431, 521, 631, 761, 919, 1103};
constexpr std::int32_t kFirstListCapacity = 4;

// The smallest listed prime that is not below the argument: 0 gives 3, 6 gives 7, 8 gives 11.
// Above 1103 the last prime comes back, so the result can then be smaller than what was asked for.
std::int32_t Prime(std::int32_t atLeast) {
  for (auto prime : kPrimes) {
    if (prime >= atLeast) return prime;
  }
  return kPrimes[std::size(kPrimes) - 1];
}

// Modification counts wrap around, as the platform's do.
std::int32_t Next(std::int32_t count) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u); }

// One vector for the whole process. GraphWriter tells storages apart by address, so lists that
// still hold this one refer to a single array in the file. It must stay empty: its capacity of 0
// makes IdList::Add allocate new storage before writing.
const std::shared_ptr<std::vector<std::int32_t>>& EmptyStorage() {
  static const auto empty = std::make_shared<std::vector<std::int32_t>>();
  return empty;
}

// ---------------------------------------------------------------------------------------------
// Type names

constexpr std::string_view kLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kCoreLibrary = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
constexpr std::string_view kShopSaveClass = "PlixExternals.PlixGameEconomics.ShopSave";
constexpr std::string_view kRarityClass = "PlixExternals.PlixGameEconomics.PlixShopScreen+ItemRarity";
constexpr std::string_view kInt32Class = "System.Int32";

// One type argument in its own brackets, together with its library. Generic puts a second pair
// around the whole set, hence the doubled brackets in List`1[[System.Int32, mscorlib, ...]].
std::string Argument(std::string_view type, std::string_view library) { return fmt::format("[{}, {}]", type, library); }

std::string Generic(std::string_view name, std::initializer_list<std::string> arguments) {
  return fmt::format("System.Collections.Generic.{}[{}]", name, fmt::join(arguments, ","));
}

// Members are initialised in the order declared, so intList has to stay above listMap and
// listPair, which embed it.
struct TypeNames {
  std::string intList = Generic("List`1", {Argument(kInt32Class, kCoreLibrary)});
  std::string listMap = Generic("Dictionary`2", {Argument(kRarityClass, kLibrary), Argument(intList, kCoreLibrary)});
  std::string intMap = Generic("Dictionary`2", {Argument(kRarityClass, kLibrary), Argument(kInt32Class, kCoreLibrary)});
  std::string listPair = Generic("KeyValuePair`2", {Argument(kRarityClass, kLibrary), Argument(intList, kCoreLibrary)});
  std::string intPair =
      Generic("KeyValuePair`2", {Argument(kRarityClass, kLibrary), Argument(kInt32Class, kCoreLibrary)});
  std::string comparer = Generic("EnumEqualityComparer`1", {Argument(kRarityClass, kLibrary)});
};

const TypeNames& Names() {
  static const TypeNames names;
  return names;
}

// ---------------------------------------------------------------------------------------------
// Writing

struct Layouts {
  // Takes the library's id because the root and the rarity are declared in the game's library; the
  // remaining layouts carry no library. The order of members in each layout is the order in which
  // GraphWriter must write their values.
  explicit Layouts(std::int32_t library) {
    using nrbf::MemberType;
    const auto& names = Names();
    auto rarity = MemberType::Class(std::string(kRarityClass), library);
    shopSave = {std::string(kShopSaveClass),
                {{"UnlockedShopItems", MemberType::SystemClass(names.listMap)},
                 {"InUseItemIds", MemberType::SystemClass(names.intMap)},
                 {"ActiveItemCategory", rarity}},
                library};
    // The local `rarity` is the member type used inside other layouts, so the layout field of the
    // same name needs `this->`.
    this->rarity = {std::string(kRarityClass), {{"value__", MemberType::Int32()}}, library};
    listMap = Map(names.listMap, names.listPair);
    intMap = Map(names.intMap, names.intPair);
    listPair = {names.listPair, {{"key", rarity}, {"value", MemberType::SystemClass(names.intList)}}, std::nullopt};
    intPair = {names.intPair, {{"key", rarity}, {"value", MemberType::Int32()}}, std::nullopt};
    intList = {
        names.intList,
        {{"_items", MemberType::Int32Array()}, {"_size", MemberType::Int32()}, {"_version", MemberType::Int32()}},
        std::nullopt};
    comparer = {names.comparer, {}, std::nullopt};
  }

  // Both maps have the same four members and differ in their own name and in the pair type, whose
  // array form is the pair's name followed by "[]".
  static nrbf::ClassLayout Map(const std::string& name, const std::string& pair) {
    using nrbf::MemberType;
    return {name,
            {{"Version", MemberType::Int32()},
             {"Comparer", MemberType::SystemClass(Names().comparer)},
             {"HashSize", MemberType::Int32()},
             {"KeyValuePairs", MemberType::SystemClass(pair + "[]")}},
            std::nullopt};
  }

  nrbf::ClassLayout shopSave, rarity, listMap, intMap, listPair, intPair, intList, comparer;
};

// The objects of the graph, as the serialiser tells them apart.
enum class Kind { Root, Library, Map, Comparer, Pairs, List, Storage };
using ObjectKey = std::pair<Kind, const void*>;

// Gives object ids as the platform's serialiser does: one counter serves libraries, inline values and
// every look-up of a referenced object, whether it is new or met again, except a look-up of the object
// looked up just before.
class ObjectIds {
 public:
  // isNew is true just for the look-up that created the id; the writer uses it to queue an
  // object's body a single time.
  struct Id {
    std::int32_t id;
    bool isNew;
  };

  // Traced on a new save: root 1, library 2, the two maps 3 and 4, the active rarity -5. The first
  // map then takes 6 for the comparer and 7 for its pairs. The second map meets the comparer
  // again: the look-up uses up 8 but returns 6, so its pairs become 9.
  Id Reference(ObjectKey key) {
    // A repeat of the latest look-up costs no number. Three lists over the same empty storage,
    // written one after another, therefore advance the counter once for that storage.
    if (previous_ && previous_->first == key) return {previous_->second, false};
    auto candidate = next_++;
    // emplace leaves an entry that already exists untouched, so a known key keeps its first id
    // while the candidate is lost, leaving a gap in the numbering.
    auto [it, inserted] = ids_.emplace(key, candidate);
    previous_ = std::make_pair(key, it->second);
    return {it->second, inserted};
  }

  // Inline values draw on the same counter but take the negative number, so they cannot clash with
  // a referenced object. The remembered look-up is left as it is.
  std::int32_t Inline() { return -(next_++); }

 private:
  std::int32_t next_ = 1;
  std::optional<std::pair<ObjectKey, std::int32_t>> previous_;
  // The address alone would not identify an object: a map and its pairs array share the map's
  // address, and the library and the comparer both use null. The Kind in the key separates them.
  std::map<ObjectKey, std::int32_t> ids_;
};

// Writes the root first, then every referenced object once, breadth first, in the order first met.
class GraphWriter {
 public:
  // The queued closures refer to `save` and its members, so it must stay alive and unchanged until
  // this returns. A writer serves one save, since its ids and their counter would carry over into
  // a second.
  std::vector<std::uint8_t> Write(const ShopSave& save) {
    auto root = ids_.Reference({Kind::Root, &save}).id;
    writer_.Header(root);
    // Looked up after the root, which fixes the ids at 1 and 2, and before the layouts, which are
    // built with this id. The layouts are then left in place, as queued closures hold references
    // to them.
    auto library = ids_.Reference({Kind::Library, nullptr}).id;
    writer_.Library(library, kLibrary);
    layouts_.emplace(library);
    pending_.push_back([this, root, &save] { WriteRoot(root, save); });
    while (!pending_.empty()) {
      auto next = std::move(pending_.front());
      pending_.pop_front();
      next();
    }
    writer_.End();
    return writer_.Take();
  }

 private:
  // Writes the reference at once and puts the body at the end of the queue, which gives the
  // breadth-first order. An object met again gets the reference alone.
  void Refer(ObjectKey key, std::function<void(std::int32_t)> write) {
    auto [id, isNew] = ids_.Reference(key);
    writer_.MemberReference(id);
    if (isNew) pending_.push_back([write = std::move(write), id] { write(id); });
  }

  void WriteRoot(std::int32_t id, const ShopSave& save) {
    writer_.Class(id, layouts_->shopSave);
    // These are references to members of the save, not local copies, so the closures below can
    // still use them after this method has returned.
    const auto& lists = save.UnlockedShopItems;
    const auto& inUse = save.InUseItemIds;
    Refer({Kind::Map, &lists}, [this, &lists](std::int32_t mapId) {
      WriteMap(mapId, lists, layouts_->listMap, layouts_->listPair, [this](const IdList& list) {
        Refer({Kind::List, &list}, [this, &list](auto listId) { WriteList(listId, list); });
      });
    });
    Refer({Kind::Map, &inUse}, [this, &inUse](std::int32_t mapId) {
      WriteMap(mapId, inUse, layouts_->intMap, layouts_->intPair, [this](std::int32_t value) { writer_.Int32(value); });
    });
    WriteRarity(save.ActiveItemCategory);
  }

  template <class T, class WriteValue>
  void WriteMap(std::int32_t id, const RarityMap<T>& map, const nrbf::ClassLayout& layout,
                const nrbf::ClassLayout& pairLayout, WriteValue writeValue) {
    writer_.Class(id, layout);
    writer_.Int32(map.Version());
    // The null key makes both maps share one comparer. Its layout has no members, so the class
    // record is its whole body.
    Refer({Kind::Comparer, nullptr},
          [this](std::int32_t comparerId) { writer_.Class(comparerId, layouts_->comparer); });
    writer_.Int32(map.HashSize());
    // Runs after WriteMap has returned, so writeValue is captured by copy, whereas the map and the
    // pair layout outlive the queue and are captured by reference.
    Refer({Kind::Pairs, &map}, [this, &map, &pairLayout, writeValue](std::int32_t pairsId) {
      writer_.BinaryArray(pairsId, static_cast<std::int32_t>(map.Entries().size()),
                          nrbf::MemberType::SystemClass(pairLayout.name));
      // Each pair is written in place as an inline object: its class, then the key, itself an
      // inline object, then the value. For the list map that value is a reference, and the list's
      // body follows later.
      for (const auto& [key, value] : map.Entries()) {
        writer_.Class(ids_.Inline(), pairLayout);
        WriteRarity(key);
        writeValue(value);
      }
    });
  }

  void WriteList(std::int32_t id, const IdList& list) {
    writer_.Class(id, layouts_->intList);
    const auto* storage = list.Storage().get();
    // The whole storage goes out, with the unused slots at its end, because its length is the
    // capacity. A list that was given the id 7 alone writes the array 7, 0, 0, 0, then size 1 and
    // modification count 1.
    Refer({Kind::Storage, storage}, [this, storage](std::int32_t arrayId) { writer_.Int32Array(arrayId, *storage); });
    writer_.Int32(list.Count());
    writer_.Int32(list.Version());
  }

  void WriteRarity(ItemRarity rarity) {
    writer_.Class(ids_.Inline(), layouts_->rarity);
    writer_.Int32(static_cast<std::int32_t>(rarity));
  }

  nrbf::Writer writer_;
  ObjectIds ids_;
  std::optional<Layouts> layouts_;
  std::deque<std::function<void()>> pending_;
};

// ---------------------------------------------------------------------------------------------
// Reading

struct Invalid {
  std::string message;
};

[[noreturn]] void Fail(const std::string& message) { throw Invalid{message}; }

// Brings a type name to the form used for comparison, leaving library names out of it. A name that
// cannot be converted ends the read.
std::string Normalised(std::string_view typeName) {
  auto name = nrbf::TypeNameWithoutAssemblies(typeName);
  if (!name) Fail(name.error());
  return *name;
}

// Walks the graph from the root, checking every object's kind and class; a reference back to an object
// that is being read is a cycle.
class GraphReader {
 public:
  // The expected generic names pass through the same conversion as the stored ones, so both sides
  // are compared in one form. The graph is held by reference and must outlive the reader.
  explicit GraphReader(const nrbf::Graph& graph) : graph_(graph) {
    const auto& names = Names();
    listMap_ = Normalised(names.listMap);
    intMap_ = Normalised(names.intMap);
    listPair_ = Normalised(names.listPair);
    intPair_ = Normalised(names.intPair);
    intList_ = Normalised(names.intList);
  }

  ShopSave Read() {
    return Within(graph_.rootId, [this](std::int32_t id) {
      const auto& root = ClassOf(id, kShopSaveClass, "the root");
      // The constructor's three entries are replaced along with their maps, so the result holds
      // just the rarities the file lists, in the file's order.
      ShopSave save;
      save.UnlockedShopItems = Map<IdList>(Member(root, "UnlockedShopItems"), listMap_, listPair_, "UnlockedShopItems",
                                           [this](const nrbf::Value& value) { return List(value); });
      save.InUseItemIds = Map<std::int32_t>(Member(root, "InUseItemIds"), intMap_, intPair_, "InUseItemIds",
                                            [](const nrbf::Value& value) { return Number(value, "an item in use"); });
      save.ActiveItemCategory = Rarity(Member(root, "ActiveItemCategory"), "the active category");
      return save;
    });
  }

 private:
  template <class F>
  std::invoke_result_t<F&, std::int32_t> Within(std::int32_t id, F read) {
    // path_ holds the objects being read at this moment, not those already finished. Two lists may
    // thus refer to one array, while a list whose array id is its own id is refused. The search is
    // short: root, map, pairs, pair, list and array make six levels at most.
    if (std::find(path_.begin(), path_.end(), id) != path_.end())
      Fail(fmt::format("object {} refers back to itself", id));
    path_.push_back(id);
    auto result = read(id);
    // Skipped when `read` throws, which leaves the path unfinished; that is acceptable because a
    // failure ends the use of this reader.
    path_.pop_back();
    return result;
  }

  static std::int32_t IdOf(const nrbf::Value& value, std::string_view what) {
    const auto* reference = std::get_if<nrbf::Reference>(&value);
    if (!reference) Fail(fmt::format("{} is a number where an object belongs", what));
    return reference->id;
  }

  static std::int32_t Number(const nrbf::Value& value, std::string_view what) {
    const auto* number = std::get_if<std::int32_t>(&value);
    if (!number) Fail(fmt::format("{} is an object where a number belongs", what));
    return *number;
  }

  const nrbf::ClassObject& ClassOf(std::int32_t id, std::string_view normalisedType, std::string_view what) {
    // std::get_if gives null for a null pointer as well as for another kind of object, so one test
    // covers both.
    const auto* object = std::get_if<nrbf::ClassObject>(graph_.Find(id));
    if (!object || NormalisedName(*object->layout) != normalisedType) {
      Fail(fmt::format("{} (object {}) is not a {}", what, id, normalisedType));
    }
    return *object;
  }

  // Objects of one class share its layout: its name is normalised once, however many objects have it,
  // so that the read stays linear in the file's size.
  const std::string& NormalisedName(const nrbf::ClassLayout& layout) {
    // Keyed by the layout's address, which holds as long as the graph is not changed during the
    // read. The returned reference survives later insertions, as std::map does not move its
    // elements.
    auto it = normalisedNames_.find(&layout);
    if (it == normalisedNames_.end()) it = normalisedNames_.emplace(&layout, Normalised(layout.name)).first;
    return it->second;
  }

  const nrbf::ArrayObject& ArrayOf(std::int32_t id, std::string_view what) const {
    const auto* array = std::get_if<nrbf::ArrayObject>(graph_.Find(id));
    if (!array) Fail(fmt::format("{} (object {}) is not an array", what, id));
    return *array;
  }

  // Members are fetched by name, so reading does not depend on the order in which the file
  // declares them.
  static const nrbf::Value& Member(const nrbf::ClassObject& object, std::string_view name) {
    const auto* value = object.Find(name);
    if (!value) Fail(fmt::format("{} has no member {}", object.layout->name, name));
    return *value;
  }

  // A rarity is stored as an object wrapping one number. The range is checked before the cast, so
  // the enum values that leave here lie between 0 and Epic.
  ItemRarity Rarity(const nrbf::Value& value, std::string_view what) {
    return Within(IdOf(value, what), [this, what](std::int32_t id) {
      auto number = Number(Member(ClassOf(id, kRarityClass, what), "value__"), what);
      if (number < 0 || number > static_cast<std::int32_t>(ItemRarity::Epic)) {
        Fail(fmt::format("{} {} is not a rarity", what, number));
      }
      return static_cast<ItemRarity>(number);
    });
  }

  template <class T, class ReadValue>
  RarityMap<T> Map(const nrbf::Value& value, std::string_view mapType, std::string_view pairType, std::string_view what,
                   ReadValue readValue) {
    return Within(IdOf(value, what), [&](std::int32_t id) {
      const auto& map = ClassOf(id, mapType, what);
      auto version = Number(Member(map, "Version"), "a map's modification count");
      auto hashSize = Number(Member(map, "HashSize"), "a map's bucket count");
      // The pairs array and each pair in it enter the path too, so a key or value that points back
      // to one of them is caught as a cycle.
      auto entries = Within(IdOf(Member(map, "KeyValuePairs"), what), [&](std::int32_t pairsId) {
        std::vector<typename RarityMap<T>::Entry> read;
        for (const auto& element : ArrayOf(pairsId, what).elements) {
          read.push_back(Within(IdOf(element, what), [&](std::int32_t pairId) {
            const auto& pair = ClassOf(pairId, pairType, what);
            return std::make_pair(Rarity(Member(pair, "key"), "a key"), readValue(Member(pair, "value")));
          }));
        }
        return read;
      });
      // Restore refuses duplicate keys and bucket counts out of range; its message is prefixed
      // with the name of the map at fault.
      auto restored = RarityMap<T>::Restore(hashSize, std::move(entries), version);
      if (!restored) Fail(fmt::format("{}: {}", what, restored.error()));
      return std::move(*restored);
    });
  }

  IdList List(const nrbf::Value& value) {
    return Within(IdOf(value, "a list"), [this](std::int32_t id) {
      const auto& list = ClassOf(id, intList_, "a list");
      auto itemsId = IdOf(Member(list, "_items"), "a list's ids");
      auto size = Number(Member(list, "_size"), "a list's size");
      auto version = Number(Member(list, "_version"), "a list's modification count");
      auto storage = Within(itemsId, [this](std::int32_t arrayId) { return Storage(arrayId); });
      // A size below the storage's length is normal and means spare capacity. A larger one would
      // let IdList::Items reach past the end of the vector.
      if (size < 0 || static_cast<std::size_t>(size) > storage->size()) {
        Fail(fmt::format("a list's size {} is beyond its {} stored ids", size, storage->size()));
      }
      return IdList(std::move(storage), size, version);
    });
  }

  // Lists that share an array in the file share their storage.
  std::shared_ptr<std::vector<std::int32_t>> Storage(std::int32_t arrayId) {
    // Returning the same vector keeps the sharing: on a rewrite the lists again refer to one
    // array, and IdList::Add sees from the use count that it must copy first.
    if (auto it = storages_.find(arrayId); it != storages_.end()) return it->second;
    const auto& array = ArrayOf(arrayId, "a list's ids");
    auto storage = std::make_shared<std::vector<std::int32_t>>();
    storage->reserve(array.elements.size());
    for (const auto& element : array.elements) storage->push_back(Number(element, "a list's id"));
    storages_.emplace(arrayId, storage);
    return storage;
  }

  const nrbf::Graph& graph_;
  std::string listMap_, intMap_, listPair_, intPair_, intList_;
  std::vector<std::int32_t> path_;
  std::map<std::int32_t, std::shared_ptr<std::vector<std::int32_t>>> storages_;
  std::map<const nrbf::ClassLayout*, std::string> normalisedNames_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// IdList

IdList::IdList() : storage_(EmptyStorage()) {}

IdList::IdList(std::shared_ptr<std::vector<std::int32_t>> storage, std::int32_t size, std::int32_t version)
    : storage_(std::move(storage)), size_(size), version_(version) {}

// Searches the ids in use, so the zeros in spare slots do not count as ids.
bool IdList::Contains(std::int32_t id) const {
  auto items = Items();
  return std::find(items.begin(), items.end(), id) != items.end();
}

// Duplicates are accepted and counted like other ids. Adding a fifth id to a full storage of 4
// allocates 8 zeroed slots, copies the four ids, writes slot 4 and leaves a size of 5.
void IdList::Add(std::int32_t id) {
  if (size_ == Capacity()) {
    auto grown = std::make_shared<std::vector<std::int32_t>>(size_ == 0 ? kFirstListCapacity : size_ * 2, 0);
    std::copy(storage_->begin(), storage_->begin() + size_, grown->begin());
    // The new storage belongs to this list alone, so this branch needs no further copy; lists that
    // shared the old one keep it unchanged.
    storage_ = std::move(grown);
  } else if (storage_.use_count() > 1) {
    // Storage shared with another list is copied before it is written.
    storage_ = std::make_shared<std::vector<std::int32_t>>(*storage_);
  }
  (*storage_)[static_cast<std::size_t>(size_)] = id;
  ++size_;
  version_ = Next(version_);
}

// ---------------------------------------------------------------------------------------------
// RarityMap

template <class T>
engine::Result<RarityMap<T>> RarityMap<T>::Restore(std::int32_t hashSize, std::vector<Entry> entries,
                                                   std::int32_t version) {
  // The upper bound is the largest listed prime, so the rounding below cannot return less than the
  // stored count.
  if (hashSize <= 0 || hashSize > kPrimes[std::size(kPrimes) - 1]) {
    return engine::Error{fmt::format("the bucket count {} is out of range", hashSize)};
  }
  RarityMap map;
  // A prime from the list is kept, and other counts are rounded up: 3 stays 3, 8 becomes 11.
  map.hashSize_ = Prime(hashSize);
  for (auto& [key, value] : entries) {
    // Find returns the first match, so a second entry with the same key could never be reached.
    if (map.Find(key)) return engine::Error{"the rarity " + engine::EnumName(key) + " occurs twice"};
    map.Insert(key, std::move(value));
  }
  // Insert does not touch the modification count, so the stored one can be taken over exactly; Set
  // would have counted each entry.
  map.version_ = version;
  return map;
}

// The pointer is good until the next insertion, which may move the entries to new memory.
template <class T>
const T* RarityMap<T>::Find(ItemRarity key) const {
  for (const auto& [entryKey, value] : entries_) {
    if (entryKey == key) return &value;
  }
  return nullptr;
}

// Expects a key that is not in the map yet and leaves the modification count to its callers. The
// first entry sets 3 buckets; an entry added when all 3 are taken raises them to Prime(6), which
// is 7.
template <class T>
void RarityMap<T>::Insert(ItemRarity key, T value) {
  auto count = static_cast<std::int32_t>(entries_.size());
  if (hashSize_ == 0) {
    hashSize_ = Prime(0);
  } else if (count == hashSize_) {
    hashSize_ = Prime(2 * count);
  }
  entries_.emplace_back(key, std::move(value));
}

// Replacing and adding each raise the modification count by one; replacing keeps the entry's place
// in the order and the bucket count.
template <class T>
void RarityMap<T>::Set(ItemRarity key, T value) {
  if (auto* existing = Find(key)) {
    *existing = std::move(value);
  } else {
    Insert(key, std::move(value));
  }
  version_ = Next(version_);
}

// Only adding a key is counted; a change made through the returned reference leaves the map's
// modification count as it was. The reference is good until the next insertion.
template <class T>
T& RarityMap<T>::GetOrAdd(ItemRarity key) {
  if (auto* existing = Find(key)) return *existing;
  Insert(key, T{});
  version_ = Next(version_);
  return entries_.back().second;
}

// The member definitions live in this source file, so other sources can link against these two
// maps; a further value type needs its own line here.
template class RarityMap<IdList>;
template class RarityMap<std::int32_t>;

// ---------------------------------------------------------------------------------------------
// ShopSave

ShopSave::ShopSave() {
  // Goes through Set, so both maps of a new record start with 3 buckets and a modification count
  // of 3, and the lists share the one empty storage.
  for (auto rarity : {ItemRarity::Common, ItemRarity::Rare, ItemRarity::Epic}) {
    UnlockedShopItems.Set(rarity, IdList());
    InUseItemIds.Set(rarity, -1);
  }
}

std::vector<std::uint8_t> WriteShopSave(const ShopSave& save) { return GraphWriter().Write(save); }

// The record owns its data, so neither the bytes nor the local graph is needed once this returns.
// Exceptions other than Invalid pass through to the caller.
engine::Result<ShopSave> ReadShopSave(std::span<const std::uint8_t> bytes) {
  auto graph = nrbf::Read(bytes);
  if (!graph) return engine::Error{graph.error()};
  try {
    return GraphReader(*graph).Read();
  } catch (const Invalid& invalid) {
    return engine::Error{invalid.message};
  }
}

}  // namespace plix::economy
