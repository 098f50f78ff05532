// Applying field and real-time records received from elsewhere. The bytes come from the network, so
// every record is read through the bounds-checked reader and its stated end is checked before use: a
// record that cannot be applied is skipped by its end position, and one whose end cannot be trusted
// ends the loop.
#include <exception>

#include "model/announce.h"
#include "model/object_stream.h"
#include "network_object/vornnet_object.h"

namespace kyt {
namespace {

// Absolute end position, type id, an unused word, the target's unique id.
constexpr std::size_t RecordHeaderSize = 16;

struct RecordHeader {
  std::uint32_t End = 0;
  std::int32_t TypeId = 0;
  std::uint32_t TargetId = 0;
};

RecordHeader ReadRecordHeader(TSReader& reader) {
  RecordHeader header;
  header.End = reader.ReadValue<std::uint32_t>();
  header.TypeId = reader.ReadValue<std::int32_t>();
  reader.ReadValue<std::uint32_t>();
  header.TargetId = reader.ReadValue<std::uint32_t>();
  return header;
}

enum class RecordKind { Fields, Realtime };

// The body is read through its own reader that ends with the record, so that a target reading more
// than its record holds fails instead of consuming the next record.
void ApplyRecord(std::span<const std::uint8_t> record, std::size_t bodyStart, TVornObject& target, RecordKind kind) {
  TSReader reader(record);
  reader.SetWithIds(true);
  reader.Seek(bodyStart);
  try {
    if (kind == RecordKind::Fields) {
      target.LoadFields(reader);
      Announce(vnDataChanged, &target, FK_Undefined);
    } else {
      target.LoadRealtime(reader);
      target.RealtimeReloaded();
      const auto* realtime = dynamic_cast<const TRealTime*>(&target);
      if (realtime && realtime->HasPendingData(AllDataChanged)) Announce(vnStatusChanged, &target);
    }
  } catch (const std::exception&) {
    // A record that fails half-way is skipped like one without a target.
  }
}

void ApplyRecords(TVornnetObject& receiver, std::span<const std::uint8_t> stream, RecordKind kind) {
  TSReader reader(stream);
  while (reader.Remaining() > RecordHeaderSize) {
    const RecordHeader header = ReadRecordHeader(reader);
    const std::size_t bodyStart = reader.Position();
    // An end before the body or past the stream cannot be trusted, and nothing behind it either.
    if (header.End < bodyStart || header.End > stream.size()) return;
    if (receiver.HasTypeInChain(header.TypeId)) {
      if (TVornObject* target = receiver.FindByUniqueId(header.TargetId, 0))
        ApplyRecord(stream.first(header.End), bodyStart, *target, kind);
    }
    reader.Seek(header.End);
  }
}

}  // namespace

void TVornnetObject::ApplyFieldRecords(std::span<const std::uint8_t> stream) {
  ApplyRecords(*this, stream, RecordKind::Fields);
}

void TVornnetObject::ApplyRealtimeRecords(std::span<const std::uint8_t> stream) {
  ApplyRecords(*this, stream, RecordKind::Realtime);
}

}  // namespace kyt
