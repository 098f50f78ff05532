#pragma once
// What a DMX block asks of the object that owns its area (a connection): whether its In and Out
// blocks of the same index exclude each other, and switching a block of either area off.
#include <cstdint>

namespace kyt {

class TDmxAreaOwner {
 public:
  // When this is not 0, enabling a block first disables the block with the same index in the
  // other direction's area.
  virtual std::uint8_t ExclusiveDirection() const = 0;
  virtual void SetInBlockEnabled(std::int32_t index, bool on) = 0;
  virtual void SetOutBlockEnabled(std::int32_t index, bool on) = 0;

 protected:
  ~TDmxAreaOwner() = default;
};

}  // namespace kyt
