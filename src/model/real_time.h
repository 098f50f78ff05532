#pragma once
// A configuration object whose state changes on its own (hardware, network): a 32-bit status word
// and a word of raised data bits. Every change is reported to the status sink, which merges it per
// watcher; the object also marks itself and its ancestors real-time dirty, so a service pass finds
// exactly what has to be sent on.
#include <cstdint>

#include "model/status_bits.h"
#include "model/vorn_object.h"

namespace kyt {

class TRealTime : public TVornObject {
 public:
  std::uint32_t StatusWord() const { return statusWord_; }
  std::int16_t ReloadDepth() const { return reloadDepth_; }
  // Status bits set or cleared since the last service pass.
  std::uint32_t ChangedStatus() const { return changedStatus_; }
  // Data bits raised since the last service pass.
  std::uint32_t PendingData() const { return pendingData_; }

  // Sets (or clears) the bits; only bits that really change are reported.
  void SetStatusBits(std::uint32_t bits, bool set);
  void SetStatusBit(int bitNumber, bool set);
  // Makes the status word equal to the value, reporting every bit that was set or cleared.
  void SetStatusWord(std::uint32_t value);
  void RaiseData(std::uint32_t bits);
  // Reports the bits to the status sink again without changing anything (data first, then status).
  void Reannounce(std::uint32_t statusBits, std::uint32_t dataBits);
  void ClearChangedStatus(std::uint32_t bits) { changedStatus_ &= ~bits; }
  void ClearPendingData(std::uint32_t bits) { pendingData_ &= ~bits; }
  bool HasPendingData(std::uint32_t bits) const { return (pendingData_ & bits) != 0; }

  void BeforeDestruction() override;
  void* FieldAddress(TSFieldKind kind, std::int32_t fieldId) override;
  // FK_Status with field id 1 sets the bits of the mask the value points at, field id 0 clears them.
  void SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) override;
  TVornObject* StatusObject() override { return this; }
  void MarkRealtimeDirty() override;
  void RealtimeReloaded() override;
  // Appends a real-time record for this object when it is dirty and has changes, clears its change
  // words, then descends into the branches that hold dirty objects.
  void ServiceRealtime(TSWriter& writer) override;

  // Outside id mode the real-time data travels with the fields; in id mode StoreBody puts it in its
  // fixed place instead, so it is in the stream exactly once.
  void StoreFields(TSWriter& writer) override;
  void LoadFields(TSReader& reader) override;
  void StoreRealtime(TSWriter& writer) override;
  void LoadRealtime(TSReader& reader) override;

 private:
  void ReportStatusChange(std::uint32_t changed);

  std::uint32_t statusWord_ = 0;
  std::int16_t reloadDepth_ = 0;
  std::uint32_t changedStatus_ = 0;
  std::uint32_t pendingData_ = 0;
};

}  // namespace kyt
