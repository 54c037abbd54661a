#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::json {

// The members of a JSON object in the order they were first set (or read), as the JSON type's object
// store. Small objects are searched in place; from `kIndexFrom` members on a hash index keeps look-ups
// and inserts constant-time, so a document with many members parses in linear time. A repeated key
// replaces the value and keeps its first position. Keys are texts.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class OrderedObject {
 public:
  using key_type = Key;
  using mapped_type = T;
  using value_type = std::pair<const Key, T>;
  using allocator_type = Allocator;
  using Container = std::vector<value_type, Allocator>;
  using iterator = typename Container::iterator;
  using const_iterator = typename Container::const_iterator;
  using size_type = typename Container::size_type;
  using difference_type = typename Container::difference_type;
  using key_compare = std::equal_to<>;

  static constexpr size_type kIndexFrom = 16;

  OrderedObject() = default;
  explicit OrderedObject(const Allocator& allocator) : entries_(allocator) {}
  template <class It>
  OrderedObject(It first, It last, const Allocator& allocator = Allocator()) : entries_(allocator) {
    insert(first, last);
  }
  OrderedObject(std::initializer_list<value_type> init, const Allocator& allocator = Allocator())
      : entries_(allocator) {
    insert(init.begin(), init.end());
  }

  iterator begin() noexcept { return entries_.begin(); }
  iterator end() noexcept { return entries_.end(); }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }
  const_iterator cbegin() const noexcept { return entries_.cbegin(); }
  const_iterator cend() const noexcept { return entries_.cend(); }
  size_type size() const noexcept { return entries_.size(); }
  size_type max_size() const noexcept { return entries_.max_size(); }
  bool empty() const noexcept { return entries_.empty(); }

  void clear() noexcept {
    entries_.clear();
    index_.clear();
  }

  template <class K>
  iterator find(const K& key) {
    return begin() + static_cast<difference_type>(Position(key));
  }
  template <class K>
  const_iterator find(const K& key) const {
    return begin() + static_cast<difference_type>(Position(key));
  }
  template <class K>
  size_type count(const K& key) const {
    return Position(key) == size() ? 0 : 1;
  }

  template <class K, class... Args>
  std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
    if (auto at = Position(key); at != size()) return {begin() + static_cast<difference_type>(at), false};
    if (size() == entries_.capacity()) Grow();
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                          std::forward_as_tuple(std::forward<Args>(args)...));
    Indexed(size() - 1);
    return {std::prev(end()), true};
  }

  template <class K>
  T& operator[](K&& key) {
    return emplace(std::forward<K>(key), T{}).first->second;
  }

  std::pair<iterator, bool> insert(const value_type& value) { return emplace(value.first, value.second); }
  std::pair<iterator, bool> insert(value_type&& value) { return emplace(value.first, std::move(value.second)); }
  template <class It>
  void insert(It first, It last) {
    for (; first != last; ++first) emplace(first->first, first->second);
  }

  template <class K>
  requires std::is_convertible_v<const K&, std::string_view> size_type erase(const K& key) {
    auto at = Position(key);
    if (at == size()) return 0;
    erase(begin() + static_cast<difference_type>(at));
    return 1;
  }
  iterator erase(iterator position) { return erase(position, std::next(position)); }
  // Keys are const, so the members after the erased ones are built anew in a new store.
  iterator erase(iterator first, iterator last) {
    auto offset = first - begin();
    if (first == last) return first;
    Container rest(entries_.get_allocator());
    rest.reserve(size() - static_cast<size_type>(last - first));
    for (auto it = begin(); it != end(); ++it) {
      if (it < first || it >= last) rest.emplace_back(std::move(*it));
    }
    entries_ = std::move(rest);
    index_.clear();
    if (size() >= kIndexFrom) {
      for (size_type i = 0; i < size(); ++i) Indexed(i);
    }
    return begin() + offset;
  }

  friend bool operator==(const OrderedObject& a, const OrderedObject& b) { return a.entries_ == b.entries_; }
  friend auto operator<=>(const OrderedObject& a, const OrderedObject& b) { return a.entries_ <=> b.entries_; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };

  // The member's position, or size() when there is none.
  template <class K>
  size_type Position(const K& key) const {
    std::string_view wanted(key);
    if (!index_.empty()) {
      auto it = index_.find(wanted);
      return it == index_.end() ? size() : it->second;
    }
    for (size_type i = 0; i < size(); ++i) {
      if (std::string_view(entries_[i].first) == wanted) return i;
    }
    return size();
  }

  // Makes room for more members. The vector would copy each member when it grows (a member's key is
  // const, so a member cannot be moved whole), nested documents included; here only the keys are
  // copied and the values moved.
  void Grow() {
    Container grown(entries_.get_allocator());
    grown.reserve(std::max<size_type>(4, 2 * size()));
    for (auto& entry : entries_) {
      grown.emplace_back(std::piecewise_construct, std::forward_as_tuple(entry.first),
                         std::forward_as_tuple(std::move(entry.second)));
    }
    entries_ = std::move(grown);
  }

  // Records the member at `position` in the index, building the index once the object is large.
  void Indexed(size_type position) {
    if (index_.empty()) {
      if (size() < kIndexFrom) return;
      index_.reserve(size() * 2);
      for (size_type i = 0; i < position; ++i) index_.emplace(entries_[i].first, i);
    }
    index_.emplace(entries_[position].first, position);
  }

  Container entries_;
  std::unordered_map<Key, size_type, Hash, std::equal_to<>> index_;
};

}  // namespace engine::json
