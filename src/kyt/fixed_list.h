#pragma once
// A list of at most Capacity elements held in place: decoding a datagram into it allocates
// nothing. It offers the part of std::vector's interface the wire structs need; growing past the
// capacity throws std::length_error.
#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <stdexcept>

namespace kyt {

template <class T, std::size_t Capacity>
class FixedList {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  FixedList() = default;
  FixedList(std::initializer_list<T> items) { assign(items.begin(), items.end()); }

  template <class Iterator>
  void assign(Iterator first, Iterator last) {
    const auto count = static_cast<std::size_t>(std::distance(first, last));
    if (count > Capacity) throw std::length_error("FixedList: more elements than its capacity");
    std::copy(first, last, items_.begin());
    size_ = count;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  static constexpr std::size_t capacity() { return Capacity; }

  T& operator[](std::size_t index) { return items_[index]; }
  const T& operator[](std::size_t index) const { return items_[index]; }

  iterator begin() { return items_.data(); }
  iterator end() { return items_.data() + size_; }
  const_iterator begin() const { return items_.data(); }
  const_iterator end() const { return items_.data() + size_; }

  void push_back(const T& item) {
    if (size_ == Capacity) throw std::length_error("FixedList: full");
    items_[size_++] = item;
  }

  // New elements are value-initialised, as std::vector makes them.
  void resize(std::size_t count) {
    if (count > Capacity) throw std::length_error("FixedList: more elements than its capacity");
    std::fill(items_.begin() + static_cast<std::ptrdiff_t>(std::min(size_, count)),
              items_.begin() + static_cast<std::ptrdiff_t>(count), T{});
    size_ = count;
  }

  void clear() { size_ = 0; }

  friend bool operator==(const FixedList& a, const FixedList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::array<T, Capacity> items_{};
  std::size_t size_ = 0;
};

}  // namespace kyt
