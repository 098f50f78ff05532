#pragma once
// A node name as status replies carry it, held in place so that decoding a reply allocates
// nothing: UTF-8 text of at most kKytMaxNameLength characters (the wire's limit). Longer text is
// cut to that many characters when assigned, counted as the wire encoder counts them, so a name
// encodes to the same bytes whether it was cut here or by the encoder.
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace kyt {

inline constexpr std::size_t kKytMaxNameLength = 31;

class KytName {
 public:
  KytName() = default;
  // Implicit, so that a reply's name is set like a string: reply.Name = "Stage".
  KytName(std::string_view text) { Assign(text); }
  KytName& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  // Each wire byte is the character of the same code point; at most kKytMaxNameLength of them.
  static KytName FromLatin1(std::span<const std::uint8_t> bytes);

  std::string_view View() const { return {bytes_.data(), size_}; }
  std::string ToString() const { return std::string(View()); }
  bool empty() const { return size_ == 0; }

  friend bool operator==(const KytName& a, const KytName& b) { return a.View() == b.View(); }
  friend bool operator==(const KytName& a, std::string_view b) { return a.View() == b; }
  friend std::ostream& operator<<(std::ostream& out, const KytName& name) { return out << name.View(); }

 private:
  void Assign(std::string_view text);

  // Room for the longest UTF-8 character (4 bytes) in every place.
  std::array<char, kKytMaxNameLength * 4> bytes_{};
  std::uint8_t size_ = 0;
};

}  // namespace kyt
