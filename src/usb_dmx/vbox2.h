#pragma once
// The USB DMX box as a DMX adapter: up to four ports, each an output or an input, with line
// termination, a bypass for ports 2 and 4 and, on one model, a MIDI input and output. Two workers
// serve it: "In 0" sends the output universes and fetches the input ones every 30 ms, "General In"
// greets the box and reads its replies (identity, MIDI input). The workers call the device and the
// blocks themselves and hand everything the tree shows to the main thread as deferred requests, so
// they never wait for it.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "connections/dmx_adapter.h"
#include "notify/app_closing.h"
#include "notify/stop_signal.h"
#include "platform/usb_pipe_device.h"
#include "usb_dmx/box_models.h"
#include "usb_dmx/box_wire.h"

namespace kyt {

namespace platform {
class Dispatcher;
}  // namespace platform
class TMidiPortList;
class TVBMidiIn;
class TVBMidiOut;
class TVThread;

class TVbox2 : public TDmxAdapter {
 public:
  static constexpr std::int32_t NoModel = 0;
  // The transfer time-outs: one reply is awaited this long.
  static constexpr std::chrono::milliseconds WriteTimeout{100};
  static constexpr std::chrono::milliseconds ReadTimeout{100};
  static constexpr int HelloAttempts = 5;

  TVbox2();
  ~TVbox2() override;

  // ---- set by the owner before Start ----
  // The known models by USB ids; identity replies are checked against it. The built-in table when
  // not set.
  void SetModels(TBoxModelTable models) { models_ = std::move(models); }
  void SetPortCount(std::uint8_t count);
  std::uint8_t PortCount() const { return portCount_; }
  void SetHasMidi(bool on) { hasMidi_ = on; }
  bool HasMidi() const { return hasMidi_; }
  // The main thread to which MIDI input is handed; none: MIDI input is dropped.
  void SetDispatcher(platform::Dispatcher* dispatcher) { dispatcher_ = dispatcher; }
  // The process-wide MIDI port lists the box's ports join; none: the box owns its ports.
  void SetMidiLists(TMidiPortList* inputs, TMidiPortList* outputs);

  // Where the box is plugged in (bus and port path); a box plugged in again at the same place is
  // the same box.
  const std::string& Location() const { return location_; }
  void SetLocation(std::string location) { location_ = std::move(location); }

  // Gives the box an opened device. A started box first stops its workers and closes the old
  // device, then greets the new one (a box plugged in again).
  void Attach(std::unique_ptr<platform::UsbPipeDevice> device);

  // Creates the areas and the MIDI ports, sends the port configuration and starts the workers.
  void Start() override;
  // The first half of Start, everything but the workers; Start after it only starts the workers.
  void OpenAreas();

  // ---- state ----
  bool Detected() const { return detected_.load(std::memory_order_acquire); }
  bool Valid() const { return valid_.load(std::memory_order_acquire); }
  bool HelloAnswered() const { return helloAnswered_.load(std::memory_order_acquire); }
  bool InfoReceived() const { return infoReceived_.load(std::memory_order_acquire); }
  bool ExtraInfoReceived() const { return extraInfoReceived_.load(std::memory_order_acquire); }
  std::uint8_t Model() const { return model_.load(std::memory_order_acquire); }
  // Whether the workers run; false once the box was pulled out or never answered.
  bool Serving() const { return serving_.load(std::memory_order_acquire); }
  std::uint16_t MidiPackets() const { return midiPackets_.load(std::memory_order_relaxed); }
  // The "In 0" passes so far and the time they worked, their sleeps left out: what a pass costs
  // against its 30 ms period.
  std::uint64_t InPasses() const { return inPasses_.load(std::memory_order_acquire); }
  std::chrono::nanoseconds InPassWork() const { return std::chrono::nanoseconds(inPassWorkNs_.load(std::memory_order_acquire)); }
  std::uint8_t InputLevel(std::size_t port) const { return inputLevel_.at(port).load(std::memory_order_relaxed); }
  bool Termination(std::size_t port) const { return termination_.at(port) != 0; }
  bool Bypass(std::size_t port) const { return bypass_.at(port) != 0; }
  std::uint16_t ManufacturerId() const { return manufacturerId_; }
  std::uint16_t ProductId() const { return productId_; }
  std::uint16_t Revision() const { return revision_; }
  std::uint16_t BoxNumber() const { return boxNumber_; }
  std::uint8_t HelloByte() const { return helloByte_; }
  const std::array<std::uint32_t, 2>& Serial() const { return serial_; }
  const box_wire::ExtraIdentity& ExtraIdentity() const { return extraIdentity_; }
  TVBMidiOut* MidiOut() const { return midiOut_; }
  TVBMidiIn* MidiIn() const { return midiIn_; }

  // ---- settings (main thread) ----
  // Port p counts from 1. Termination of an output is kept off.
  void SetTermination(int port, bool on);
  // Port 2 or 4: both ports of the pair share the flag; switching it on switches the port off.
  void SetBypass(int port, bool on);
  // Sends the MIDI bytes to the box's MIDI output while the box is detected.
  bool SendMidi(std::span<const std::uint8_t> bytes);
  // Told by the MIDI input port when it opens or closes: only an open input is polled.
  void SetMidiInputOpen(bool open) { midiInputOpen_.store(open, std::memory_order_release); }

  // "VornBox#" and the box number.
  std::string IdentityText() const;
  // "VornBox <name>" once identified, else "Uninitialized VornBox"; then ", Detected" or
  // ", Not detected".
  std::string GetCaption() override;
  std::string GetIdText() override { return IdentityText(); }
  void SetEnabled(bool on) override;
  bool HasSetupFrame() override { return true; }
  TFrameClass PropertyFrameClass() override { return TFrameClass::UsbBox; }

  void* FieldAddress(TSFieldKind kind, std::int32_t fieldId) override;
  void SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) override;
  void HandleDeferred(std::int32_t code, std::int32_t argument) override;
  void LoadSettings(platform::RegistryKey& key) override;
  void SaveSettings(platform::RegistryKey& key) override;
  void StoreFields(TSWriter& writer) override;
  void LoadFields(TSReader& reader) override;
  void BeforeDestruction() override;

 private:
  struct TPendingReplies;

  // ---- main thread ----
  void StartWorkers();
  void StopWorkers();
  void CreateMidiPorts();
  // A MIDI port of the box named after it, in the list or else under the box.
  template <class Port>
  Port* NewMidiPort(const char* suffix, TMidiPortList* list);
  void RemoveMidiPorts();
  bool EnableHook(TDmxBlock& block, bool asking);
  void SendPortConfiguration();
  void ApplyPendingReplies();
  void DeliverMidiInput(std::span<const std::uint8_t> bytes);
  void Changed();

  // ---- workers ----
  void InPass();
  void GeneralInPass();
  bool HelloExchange();
  void ReadReply();
  void HandleReply(std::span<const std::uint8_t> reply);
  void SendDmxOut(std::size_t port);
  void FetchInput(std::size_t port);
  bool ReadInputBatch(std::size_t port);
  void ReportDetected(bool on);
  // Closes the device once and ends both workers' service.
  void StopServing();

  // ---- both ----
  bool Write(std::span<const std::uint8_t> bytes);
  platform::UsbTransfer Read(platform::UsbInPipe pipe, std::span<std::uint8_t> buffer);
  void CloseDevice();

  // Set before the workers start; replaced only while they are stopped.
  std::unique_ptr<platform::UsbPipeDevice> device_;
  std::atomic<bool> deviceClosed_{false};
  std::unique_ptr<TAppClosing> servingEnded_;  // both workers end once it is set; made with them
  std::unique_ptr<TVThread> inWorker_;
  std::unique_ptr<TVThread> generalWorker_;
  TStopSignal stop_;
  bool greeted_ = false;  // General In only
  bool started_ = false;

  TBoxModelTable models_;
  std::string location_;
  std::uint8_t portCount_ = 0;
  bool hasMidi_ = false;
  platform::Dispatcher* dispatcher_ = nullptr;
  TMidiPortList* midiInputs_ = nullptr;
  TMidiPortList* midiOutputs_ = nullptr;
  TVBMidiOut* midiOut_ = nullptr;  // in the output list, or a sub-object of the box
  TVBMidiIn* midiIn_ = nullptr;    // in the input list, or a sub-object of the box
  // Lives as long as the box; MIDI input posted to the main thread finds the box through it.
  std::shared_ptr<TVbox2*> mainThreadToken_;

  // Main thread only: field storage (FK_Bool is one byte).
  std::array<std::uint8_t, box_wire::PortLimit> termination_{};
  std::array<std::uint8_t, box_wire::PortLimit> bypass_{};
  std::uint16_t manufacturerId_ = 0;
  std::uint16_t productId_ = 0;
  std::uint16_t revision_ = 0;
  std::uint16_t boxNumber_ = 0;
  std::uint8_t helloByte_ = 0;
  std::uint16_t helloWord_ = 0;
  std::uint8_t helloExtraByte_ = 0;
  std::array<std::uint32_t, 2> serial_{};
  box_wire::ExtraIdentity extraIdentity_{};

  // Shared with the workers.
  std::atomic<bool> serving_{false};
  std::atomic<bool> detected_{false};
  std::atomic<bool> valid_{false};
  std::atomic<bool> helloAnswered_{false};
  std::atomic<bool> infoReceived_{false};
  std::atomic<bool> extraInfoReceived_{false};
  std::atomic<std::uint8_t> model_{NoModel};
  std::atomic<bool> midiInputOpen_{false};
  std::atomic<std::uint16_t> midiPackets_{0};
  std::atomic<std::uint64_t> inPasses_{0};
  std::atomic<std::int64_t> inPassWorkNs_{0};
  std::array<std::atomic<std::uint8_t>, box_wire::PortLimit> inputLevel_{};
  std::unique_ptr<TPendingReplies> pending_;  // guarded by pendingMutex_
  std::mutex pendingMutex_;

  // Workers only.
  box_wire::InputSlots inputSlots_{};
  box_wire::DmxOutRecordsBuffer dmxOut_{};
  std::array<std::uint8_t, box_wire::InputBatchSize> batch_{};
  bool outputActive_ = false;
};

}  // namespace kyt
