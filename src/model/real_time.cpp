/*
 * Keeps a real-time object's status word and its pending data bits. Each real change is reported
 * to the installed status sink and raises the realtime-dirty flag. A service pass then writes one
 * record for each dirty target that has changes and resets both change words. Outside id mode, the
 * same two words also travel with the object's fields.
 */
#include "model/real_time.h"

#include <cstring>

#include "model/object_stream.h"
#include "model/status_sink.h"

namespace kyt {
namespace {

// One real-time record: the absolute stream position just behind the record (so a reader can skip a
// record it cannot apply), the target's unique id, then the target's real-time data.
void WriteRealtimeRecord(TSWriter& writer, TVornObject& target) {
  // The first word is written before the record's end is known. It is overwritten once the data is
  // in, and the final seek puts the writer back at the end so the next record follows this one.
  const std::size_t start = writer.Position();
  writer.WriteValue<std::uint32_t>(static_cast<std::uint32_t>(start));  // placeholder
  writer.WriteValue<std::uint32_t>(target.UniqueId());
  target.StoreRealtime(writer);
  const std::size_t end = writer.Position();
  writer.Flush();
  writer.Seek(start);
  writer.WriteValue<std::uint32_t>(static_cast<std::uint32_t>(end));
  writer.Seek(end);
}

}  // namespace

void TRealTime::SetStatusBits(std::uint32_t bits, bool set) {
  // Only bits that actually flip are reported. With word 0b0101, setting 0b0011 reports 0b0010,
  // and clearing 0b0011 reports 0b0001.
  const std::uint32_t changed = set ? bits & ~statusWord_ : bits & statusWord_;
  if (set) {
    statusWord_ |= bits;
  } else {
    statusWord_ &= ~bits;
  }
  ReportStatusChange(changed);
}

void TRealTime::SetStatusBit(int bitNumber, bool set) {
  // Numbers outside 0..31 are ignored, because shifting a 32-bit value by 32 or more is undefined.
  if (bitNumber < 0 || bitNumber > 31) return;
  SetStatusBits(std::uint32_t{1} << bitNumber, set);
}

void TRealTime::SetStatusWord(std::uint32_t value) {
  // Setting value and then clearing its complement leaves the word equal to value. For word 0b0110
  // and value 0b0011, the set reports 0b0001 and the clear reports 0b0100.
  ++reloadDepth_;
  SetStatusBits(value, true);
  SetStatusBits(~value, false);
  --reloadDepth_;
}

void TRealTime::ReportStatusChange(std::uint32_t changed) {
  // An empty change neither marks the object dirty nor reaches the sink.
  if (changed == 0) return;
  changedStatus_ |= changed;
  RaiseFlags(ofRealtimeDirty);
  if (TStatusSink* sink = StatusSink()) sink->StatusBitsChanged(this, changed);
}

void TRealTime::RaiseData(std::uint32_t bits) {
  // Data bits accumulate until a service pass. The sink hears exactly the bits passed in, while
  // the dirty flag follows everything still pending.
  pendingData_ |= bits;
  if (pendingData_ != 0) RaiseFlags(ofRealtimeDirty);
  if (TStatusSink* sink = StatusSink()) sink->DataBitsChanged(this, bits);
}

void TRealTime::Reannounce(std::uint32_t statusBits, std::uint32_t dataBits) {
  TStatusSink* sink = StatusSink();
  if (!sink) return;
  if (dataBits != 0) sink->DataBitsChanged(this, dataBits);
  if (statusBits != 0) sink->StatusBitsChanged(this, statusBits);
}

void TRealTime::BeforeDestruction() {
  // The sink hears of the object before the base teardown runs.
  if (TStatusSink* sink = StatusSink()) sink->ObjectGone(this);
  TVornObject::BeforeDestruction();
}

void* TRealTime::FieldAddress(TSFieldKind kind, std::int32_t fieldId) {
  if (kind == FK_Status) return &statusWord_;
  return TVornObject::FieldAddress(kind, fieldId);
}

void TRealTime::SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) {
  // Only FK_Status with field id 0 or 1 is handled here; every other field goes to the base class.
  if (kind != FK_Status || (fieldId != 0 && fieldId != 1)) {
    TVornObject::SetField(kind, fieldId, broadcast, value);
    return;
  }
  // A null value is ignored. memcpy reads the 32-bit mask without assuming any alignment of the
  // pointer.
  if (!value) return;
  std::uint32_t mask = 0;
  std::memcpy(&mask, value, sizeof mask);
  SetStatusBits(mask, fieldId == 1);
}

void TRealTime::MarkRealtimeDirty() {
  TVornObject::MarkRealtimeDirty();
  // Marking the object dirty also reports that all of its data changed.
  RaiseData(AllDataChanged);
}

// Reports whatever data is still pending after a reload.
void TRealTime::RealtimeReloaded() { RaiseData(pendingData_); }

void TRealTime::ServiceRealtime(TSWriter& writer) {
  TVornObject* target = NotifyTarget();
  // The flag is tested and cleared on the notify target, which may be another object, and the
  // record carries that target's id and data. The change words are reset even when no record was
  // written.
  if (target->HasFlag(ofRealtimeDirty)) {
    target->ClearFlags(ofRealtimeDirty);
    if (changedStatus_ != 0 || pendingData_ != 0) WriteRealtimeRecord(writer, *target);
  }
  pendingData_ = 0;
  changedStatus_ = 0;
  TVornObject::ServiceRealtime(writer);
}

void TRealTime::StoreFields(TSWriter& writer) {
  TVornObject::StoreFields(writer);
  // In id mode the real-time data is not written here.
  if (!writer.WithIds()) StoreRealtime(writer);
}

void TRealTime::LoadFields(TSReader& reader) {
  TVornObject::LoadFields(reader);
  if (reader.WithIds()) return;
  LoadRealtime(reader);
  // Once the data is loaded, the pending bits are announced to the sink.
  RaiseData(pendingData_);
}

void TRealTime::StoreRealtime(TSWriter& writer) {
  writer.WriteValue<std::uint32_t>(statusWord_);
  writer.WriteValue<std::uint32_t>(pendingData_);
}

void TRealTime::LoadRealtime(TSReader& reader) {
  // Going through SetStatusWord reports every bit in which the loaded word differs from the
  // current one.
  SetStatusWord(reader.ReadValue<std::uint32_t>());
  pendingData_ = reader.ReadValue<std::uint32_t>();
}

}  // namespace kyt
