// A stand-in for the DasHard driver library, loaded by the tests through the real loader. It
// exports the command entry of both library generations, records every call, and answers as the
// test sets it up through the FakeDasHard* functions.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "fake_dashard_library.h"

namespace {

std::mutex mutex;
std::vector<FakeDasHardCall> calls;
std::uint32_t presentMask = 1;
std::int32_t sendResult = 0;

std::int32_t Answer(std::int32_t generation, std::int32_t command, std::int32_t parameter, void* buffer) {
  std::lock_guard lock(mutex);
  FakeDasHardCall call{generation, command, parameter, {}};
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  const std::int32_t kind = command % 100;
  const std::int32_t index = command / 100;
  if (kind == 4) std::memcpy(call.FirstSlots, bytes, sizeof call.FirstSlots);
  calls.push_back(call);
  if (kind == 4) return sendResult;
  if (kind == 5) return (presentMask >> index) & 1 ? 1023 : 0;
  if (command == 2) return *static_cast<const std::uint32_t*>(buffer) == 0 ? 0 : -1;
  return -1;
}

}  // namespace

extern "C" {

std::int32_t DasHardCommand(std::int32_t command, std::int32_t parameter, void* buffer) {
  return Answer(1, command, parameter, buffer);
}

std::int32_t DasHardCommand2(std::int32_t command, std::int32_t parameter, void* buffer) {
  return Answer(2, command, parameter, buffer);
}

void FakeDasHardReset(std::uint32_t present, std::int32_t send) {
  std::lock_guard lock(mutex);
  calls.clear();
  presentMask = present;
  sendResult = send;
}

std::size_t FakeDasHardCalls(FakeDasHardCall* out, std::size_t max) {
  std::lock_guard lock(mutex);
  const std::size_t n = std::min(max, calls.size());
  std::copy_n(calls.begin(), n, out);
  return calls.size();
}

}  // extern "C"
