/*
 * Holds each open stream in a map keyed by stream id, its chunks in a map keyed by index, and a
 * running total of held bytes. Add opens a stream on chunk 0 and learns the count from the last
 * chunk. Once every index below that count is held, it hands back the joined data. MakeRoomFor,
 * DropOldest and Drop keep the byte total and the dropped count in step with the map.
 */
#include "console/stream_reassembly.h"

#include <algorithm>

namespace kyt::console {

StreamReassembly::Outcome StreamReassembly::Add(const StreamChunk& chunk, std::optional<CompletedStream>& completed) {
  completed.reset();
  if (chunk.Data.size() > kChunkDataSize) return Outcome::Refused;
  // A one-chunk stream is returned at once without being stored; an open stream with the same id
  // is left as it was.
  if (chunk.Index == 0 && chunk.Last) {
    completed = CompletedStream{chunk.StreamId, chunk.ObjectId, chunk.Data};
    return Outcome::Completed;
  }
  auto found = streams_.find(chunk.StreamId);
  if (found == streams_.end()) {
    if (chunk.Index != 0) return Outcome::Unknown;
    // A stream id used again starts afresh; so does one whose earlier stream was dropped.
    MakeRoomFor(chunk.Data.size());
    found = streams_.emplace(chunk.StreamId, OpenStream{nextAge_++, chunk.ObjectId, std::nullopt, {}}).first;
  }
  OpenStream& stream = found->second;
  if (stream.ExpectedCount && chunk.Index >= *stream.ExpectedCount) return Outcome::Refused;
  if (chunk.Last) {
    // The last chunk declares the count; chunks already held past it make the stream unusable.
    const std::size_t expected = std::size_t{chunk.Index} + 1;
    // Index 3 marked last means 4 chunks. If chunk 4 is already held it would lie past the end, so
    // the stream is dropped.
    if (!stream.Chunks.empty() && stream.Chunks.rbegin()->first >= expected) {
      Drop(found);
      return Outcome::Refused;
    }
    stream.ExpectedCount = expected;
  }
  if (heldBytes_ + chunk.Data.size() > limits_.MaxBytes) {
    // This stream alone would pass the limit: it cannot be held.
    Drop(found);
    return Outcome::Refused;
  }
  // A duplicate index keeps its first data and adds no bytes.
  const auto [slot, added] = stream.Chunks.emplace(chunk.Index, chunk.Data);
  if (added) heldBytes_ += slot->second.size();
  // Indices are below the count and unique, so a size equal to ExpectedCount means indices
  // 0..count-1 are all held.
  if (!stream.ExpectedCount || stream.Chunks.size() != *stream.ExpectedCount) return Outcome::Added;

  CompletedStream whole{chunk.StreamId, stream.ObjectId, {}};
  // The map orders chunks by index, so the data joins in stream order.
  for (const auto& [index, data] : stream.Chunks) whole.Data.insert(whole.Data.end(), data.begin(), data.end());
  heldBytes_ -= whole.Data.size();
  streams_.erase(found);
  completed = std::move(whole);
  return Outcome::Completed;
}

void StreamReassembly::Clear() {
  streams_.clear();
  heldBytes_ = 0;
}

void StreamReassembly::MakeRoomFor(std::size_t bytes) {
  // Drops the oldest streams until a new one fits both limits; an empty table always ends the
  // loop.
  while (!streams_.empty() && (streams_.size() >= limits_.MaxStreams || heldBytes_ + bytes > limits_.MaxBytes))
    DropOldest();
}

void StreamReassembly::DropOldest() {
  const auto oldest = std::min_element(streams_.begin(), streams_.end(),
                                       [](const auto& a, const auto& b) { return a.second.Age < b.second.Age; });
  Drop(oldest);
}

void StreamReassembly::Drop(std::map<std::uint16_t, OpenStream>::iterator stream) {
  for (const auto& [index, data] : stream->second.Chunks) heldBytes_ -= data.size();
  streams_.erase(stream);
  ++droppedStreams_;
}

}  // namespace kyt::console
