/*
 * Fills a KytName in place, from UTF-8 text cut to kKytMaxNameLength characters or from Latin-1
 * wire bytes.
 */
#include "kyt/kyt_name.h"

#include <algorithm>

#include "kyt/latin1.h"

namespace kyt {

void KytName::Assign(std::string_view text) {
  const std::size_t length = Utf8PrefixBytes(text, kKytMaxNameLength);
  std::copy_n(text.begin(), length, bytes_.begin());
  size_ = static_cast<std::uint8_t>(length);
}

KytName KytName::FromLatin1(std::span<const std::uint8_t> bytes) {
  KytName name;
  // At most 31 Latin-1 bytes widen to at most 62 UTF-8 bytes, which fits both bytes_ and the
  // one-byte size_.
  name.size_ = static_cast<std::uint8_t>(Latin1ToUtf8(bytes.first(std::min(bytes.size(), kKytMaxNameLength)), name.bytes_.data()));
  return name;
}

}  // namespace kyt
