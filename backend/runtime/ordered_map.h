#pragma once

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <thrift/TToString.h>

namespace backend::runtime {

// A map that keeps its entries in the order they were first inserted (or read from the wire). The wire
// structs use it for every map field: readers take the first entry of some maps, so order carries
// meaning. A repeated key replaces the value and keeps the key's first position. Small maps are
// searched in place; larger ones build an index so that a hostile reply cannot make reading quadratic.
template <class K, class V>
class OrderedMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<const K, V>;
  using container = std::vector<value_type>;
  using iterator = typename container::iterator;
  using const_iterator = typename container::const_iterator;
  using size_type = std::size_t;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<std::pair<K, V>> entries) {
    for (auto& [key, value] : entries) (*this)[key] = value;
  }
  OrderedMap(const OrderedMap&) = default;
  OrderedMap(OrderedMap&&) noexcept = default;
  OrderedMap& operator=(const OrderedMap& other) {
    if (this != &other) {
      OrderedMap copy(other);
      swap(copy);
    }
    return *this;
  }
  OrderedMap& operator=(OrderedMap&& other) noexcept {
    entries_ = std::move(other.entries_);
    index_ = std::move(other.index_);
    other.entries_.clear();
    other.index_.clear();
    return *this;
  }

  V& operator[](const K& key) {
    if (auto position = Find(key); position != npos) return entries_[position].second;
    entries_.emplace_back(key, V{});
    if (!index_.empty()) {
      index_.emplace(key, entries_.size() - 1);
    } else if (entries_.size() > kIndexFrom) {
      BuildIndex();
    }
    return entries_.back().second;
  }

  const_iterator find(const K& key) const {
    auto position = Find(key);
    return position == npos ? entries_.end() : entries_.begin() + static_cast<std::ptrdiff_t>(position);
  }
  iterator find(const K& key) {
    auto position = Find(key);
    return position == npos ? entries_.end() : entries_.begin() + static_cast<std::ptrdiff_t>(position);
  }
  bool contains(const K& key) const { return Find(key) != npos; }
  size_type count(const K& key) const { return contains(key) ? 1 : 0; }

  // Removes the entry with this key, keeping the order of the others.
  bool erase(const K& key) {
    auto position = Find(key);
    if (position == npos) return false;
    container rest;
    rest.reserve(entries_.size() - 1);
    for (size_type i = 0; i < entries_.size(); ++i) {
      if (i != position) rest.emplace_back(std::move(entries_[i]));
    }
    entries_ = std::move(rest);
    index_.clear();
    if (entries_.size() > kIndexFrom) BuildIndex();
    return true;
  }

  void clear() noexcept {
    entries_.clear();
    index_.clear();
  }
  void reserve(size_type n) { entries_.reserve(n); }
  size_type size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }

  iterator begin() noexcept { return entries_.begin(); }
  iterator end() noexcept { return entries_.end(); }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }
  const value_type& front() const { return entries_.front(); }

  void swap(OrderedMap& other) noexcept {
    entries_.swap(other.entries_);
    index_.swap(other.index_);
  }
  friend void swap(OrderedMap& a, OrderedMap& b) noexcept { a.swap(b); }

  // Equal when both hold the same entries in the same order.
  friend bool operator==(const OrderedMap& a, const OrderedMap& b) {
    if (a.size() != b.size()) return false;
    for (size_type i = 0; i < a.size(); ++i) {
      if (!(a.entries_[i].first == b.entries_[i].first) || !(a.entries_[i].second == b.entries_[i].second)) {
        return false;
      }
    }
    return true;
  }

 private:
  static constexpr size_type kIndexFrom = 16;
  static constexpr size_type npos = static_cast<size_type>(-1);

  size_type Find(const K& key) const {
    if (!index_.empty()) {
      auto it = index_.find(key);
      return it == index_.end() ? npos : it->second;
    }
    for (size_type i = 0; i < entries_.size(); ++i) {
      if (entries_[i].first == key) return i;
    }
    return npos;
  }

  void BuildIndex() {
    index_.reserve(entries_.size() * 2);
    for (size_type i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  }

  container entries_;
  std::unordered_map<K, size_type> index_;
};

// The generated structs' debugging output (`operator<<`) prints maps through this.
template <class K, class V>
std::string to_string(const OrderedMap<K, V>& map) {
  std::ostringstream out;
  out << "{";
  bool first = true;
  for (const auto& [key, value] : map) {
    if (!first) out << ", ";
    first = false;
    out << ::apache::thrift::to_string(key) << ": " << ::apache::thrift::to_string(value);
  }
  out << "}";
  return out.str();
}

template <class K, class V>
std::ostream& operator<<(std::ostream& out, const OrderedMap<K, V>& map) {
  return out << to_string(map);
}

}  // namespace backend::runtime
