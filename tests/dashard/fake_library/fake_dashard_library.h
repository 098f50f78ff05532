#pragma once
// What the fake DasHard driver library records of each call, and its functions for the tests.
#include <cstddef>
#include <cstdint>

struct FakeDasHardCall {
  std::int32_t Generation;  // 1 or 2: which command entry was called
  std::int32_t Command;
  std::int32_t Parameter;
  std::uint8_t FirstSlots[4];  // of a send
};

extern "C" {
// Forgets the calls; `present` has bit i set for each interface i that answers presence, `send`
// is the answer to every send.
using FakeDasHardResetFunction = void (*)(std::uint32_t present, std::int32_t send);
// Copies up to `max` calls, oldest first; answers how many there are.
using FakeDasHardCallsFunction = std::size_t (*)(FakeDasHardCall* out, std::size_t max);
}
