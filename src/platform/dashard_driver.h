#pragma once
// The driver library of the DasHard USB DMX interfaces. Everything goes through one command entry
// of the library: a command number, a parameter and a buffer, answered with a signed result.
#include <cstdint>
#include <span>

namespace kyt::platform {

class DasHardDriver {
 public:
  virtual ~DasHardDriver() = default;

  // Calls the library's command entry with the buffer; the library reads or writes at most its
  // size. Safe to call from several threads: the calls are serialised.
  virtual std::int32_t Command(std::int32_t command, std::int32_t parameter, std::span<std::uint8_t> buffer) = 0;
};

}  // namespace kyt::platform
