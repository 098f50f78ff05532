#pragma once
// Puts streams sent in chunks back together. Bounded: at most MaxStreams streams and MaxBytes
// bytes are held open; a new stream that would pass either limit first drops the oldest open ones.
// Chunks past the declared count, and a continuation chunk of an unknown stream, are refused. Used
// by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "console/console_payloads.h"

namespace kyt::console {

struct StreamLimits {
  std::size_t MaxStreams = 16;
  std::size_t MaxBytes = 16 * 1024 * 1024;
};

struct CompletedStream {
  std::uint16_t StreamId = 0;
  std::uint32_t ObjectId = 0;
  std::vector<std::uint8_t> Data;
};

class StreamReassembly {
 public:
  enum class Outcome { Added, Completed, Refused, Unknown };

  explicit StreamReassembly(StreamLimits limits = {}) : limits_(limits) {}

  // Adds a chunk; on Completed, `completed` holds the whole stream and it is no longer open.
  Outcome Add(const StreamChunk& chunk, std::optional<CompletedStream>& completed);
  // Drops every open stream.
  void Clear();

  std::size_t OpenStreams() const { return streams_.size(); }
  std::size_t HeldBytes() const { return heldBytes_; }
  std::uint64_t DroppedStreams() const { return droppedStreams_; }

 private:
  struct OpenStream {
    std::uint64_t Age = 0;  // order of arrival: smaller is older
    std::uint32_t ObjectId = 0;
    std::optional<std::size_t> ExpectedCount;  // known once the last chunk came
    std::map<std::uint16_t, std::vector<std::uint8_t>> Chunks;
  };

  void MakeRoomFor(std::size_t bytes);
  void DropOldest();
  void Drop(std::map<std::uint16_t, OpenStream>::iterator stream);

  StreamLimits limits_;
  std::map<std::uint16_t, OpenStream> streams_;
  std::size_t heldBytes_ = 0;
  std::uint64_t nextAge_ = 0;
  std::uint64_t droppedStreams_ = 0;
};

}  // namespace kyt::console
