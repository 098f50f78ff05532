#pragma once
// The next socket number a channel opened without a fixed number tries. One counter serves every
// channel of a link, so that channels opened one after the other get numbers one after the other;
// it moves on after every number handed out and after every number found taken. Used on the
// thread that opens channels only.
#include <cstdint>

#include "console/ipx_address.h"

namespace kyt::console {

class AutomaticSocketNumbers {
 public:
  explicit AutomaticSocketNumbers(std::uint16_t first = kFirstAutomaticSocket) : next_(first) {}

  std::uint16_t Next() const { return next_; }
  // False when the numbers have run out (the next one would pass 0xFFFF).
  bool Advance() {
    if (next_ == 0xFFFF) return false;
    ++next_;
    return true;
  }

 private:
  std::uint16_t next_;
};

}  // namespace kyt::console
