/*
 * Drives one USB DMX box from two worker threads while the main thread owns its settings and the
 * tree. Attach stores an opened device, and Start creates the areas and MIDI ports before starting
 * the workers. "In 0" writes the enabled blocks of InArea to the box and fills the enabled blocks
 * of OutArea from fetched input. "General In" greets the box and reads its replies. Workers share
 * only atomics and the mutex-guarded pending replies with the main thread, and they post deferred
 * requests that HandleDeferred applies there. StopWorkers always runs before the device is closed
 * or replaced.
 */
#include "usb_dmx/vbox2.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dmx/dmx_area.h"
#include "dmx/dmx_block.h"
#include "midi/midi_port_lists.h"
#include "notify/deferred.h"
#include "notify/vthread.h"
#include "platform/dispatcher.h"
#include "usb_dmx/usb_dmx_type_ids.h"
#include "usb_dmx/vb_midi_ports.h"

namespace kyt {
namespace {

using namespace std::chrono_literals;

// General In pauses 10 ms between passes; In 0 has no pause of its own because InPass does its own
// sleeping on stop_.
constexpr std::int32_t GeneralInPauseMs = 10;
constexpr std::int32_t NoPause = -1;
constexpr auto IdlePause = 50ms;
constexpr auto PassPeriod = 30ms;
constexpr auto ShortPause = 10ms;
// Below this input level a repeated universe still counts as received.
constexpr std::uint8_t RefreshLevel = 5;
// Model numbers from the identity reply's model table; they decide which input pipes
// ReadInputBatch reads.
constexpr std::uint8_t ModelFourPorts = 2;
constexpr std::uint8_t ModelTwoPorts = 3;

// The block count is capped at PortLimit so indexing the fixed per-port arrays stays in range; a
// missing area serves 0 ports.
std::size_t ServedPorts(const TDmxArea* area) {
  return area ? std::min<std::size_t>(static_cast<std::size_t>(area->BlockCount()), box_wire::PortLimit) : 0;
}

}  // namespace

// Replies the General In worker read, waiting for the main thread to take them over.
struct TVbox2::TPendingReplies {
  // Each slot keeps only the latest reply of its kind; ApplyPendingReplies swaps the whole set out
  // and leaves it empty.
  std::optional<box_wire::THelloReply> Hello;
  std::optional<box_wire::TIdentityReply> Identity;
  std::optional<box_wire::ExtraIdentity> Extra;
};

// MIDI tasks posted to the main thread hold only a weak_ptr to this token, so once
// BeforeDestruction resets it they do nothing.
TVbox2::TVbox2()
    : models_{BuiltInBoxModels(), {}},
      mainThreadToken_(std::make_shared<TVbox2*>(this)),
      pending_(std::make_unique<TPendingReplies>()) {}

// Both calls also run in BeforeDestruction; repeating them is harmless because the workers are
// already reset and CloseDevice closes only once.
TVbox2::~TVbox2() {
  StopWorkers();
  CloseDevice();
}

void TVbox2::SetPortCount(std::uint8_t count) {
  // Counts above PortLimit are cut down, so every per-port loop stays within the arrays.
  portCount_ = static_cast<std::uint8_t>(std::min<std::size_t>(count, box_wire::PortLimit));
}

void TVbox2::SetMidiLists(TMidiPortList* inputs, TMidiPortList* outputs) {
  midiInputs_ = inputs;
  midiOutputs_ = outputs;
}

// ---- start and stop (main thread) ----

void TVbox2::Attach(std::unique_ptr<platform::UsbPipeDevice> device) {
  // The workers use device_ without a lock, so they are stopped before it is replaced; clearing
  // the flag lets Write and Read accept the new device.
  StopWorkers();
  CloseDevice();
  device_ = std::move(device);
  deviceClosed_.store(false, std::memory_order_release);
  if (!started_) return;
  // A started box is enabled only if a device came; the new device then gets the port
  // configuration and fresh workers, which greet it again.
  SetEnabled(device_ != nullptr);
  SendPortConfiguration();
  StartWorkers();
}

void TVbox2::Start() {
  // A second Start skips OpenAreas, so the areas and MIDI ports are made once.
  if (!started_) OpenAreas();
  StartWorkers();
}

void TVbox2::OpenAreas() {
  started_ = true;
  SetEnabled(device_ != nullptr);
  CreateOutArea(portCount_, 0);
  CreateInArea(portCount_, 1);
  // Any enable change in either area rechecks bypass and termination and resends the
  // configuration.
  const auto hook = [this](TDmxBlock& block, bool asking) { return EnableHook(block, asking); };
  InArea()->SetEnableChangeHandler(hook);
  OutArea()->SetEnableChangeHandler(hook);
  SetServiceOff(true);
  SendPortConfiguration();
  if (hasMidi_ && !midiOut_) CreateMidiPorts();
}

void TVbox2::StartWorkers() {
  // Workers already running are joined first: they read the flag replaced below.
  StopWorkers();
  // A device closed by StopServing stays unserved until Attach brings another one.
  if (!device_ || deviceClosed_.load(std::memory_order_acquire)) return;
  stop_.Reset();
  // Clearing greeted_ makes the new General In worker greet the box on its first pass.
  greeted_ = false;
  serving_.store(true, std::memory_order_release);
  // A worker that stops serving ends both through this flag; it never touches the thread objects,
  // which the main thread may be replacing at that moment.
  servingEnded_ = std::make_unique<TAppClosing>();
  generalWorker_ = std::make_unique<TVThread>(
      TVThread::Settings{"General In", GeneralInPauseMs, [this] { GeneralInPass(); }, {}, nullptr, servingEnded_.get()});
  inWorker_ = std::make_unique<TVThread>(
      TVThread::Settings{"In 0", NoPause, [this] { InPass(); }, {}, nullptr, servingEnded_.get()});
}

void TVbox2::StopWorkers() {
  // stop_ is set before the threads are terminated, so a sleeping In 0 pass or a hello retry loop
  // ends early.
  stop_.Set();
  if (generalWorker_) generalWorker_->Terminate();
  if (inWorker_) inWorker_->Terminate();
  generalWorker_.reset();
  inWorker_.reset();
  serving_.store(false, std::memory_order_release);
}

void TVbox2::CreateMidiPorts() {
  midiOut_ = NewMidiPort<TVBMidiOut>(" Midi Out", midiOutputs_);
  SetMidiOutPort(midiOut_);
  midiIn_ = NewMidiPort<TVBMidiIn>(" Midi In", midiInputs_);
  SetMidiInPort(midiIn_);
}

template <class Port>
Port* TVbox2::NewMidiPort(const char* suffix, TMidiPortList* list) {
  Port* port = Create<Port>();
  port->SetBox(this);
  port->SetEnabled(IsEnabled());
  // For box number 3 the names are "VornBox#3 Midi Out" and "VornBox#3 Midi In".
  port->SetName(IdentityText() + suffix);
  // The port joins the shared list when one is given, else goes under the box itself.
  TVornObject* owner = list ? static_cast<TVornObject*>(list) : this;
  owner->EnsureSubObjects();
  owner->AddSub(port, true);
  return port;
}

void TVbox2::RemoveMidiPorts() {
  // The box lets go of its ports first; each is then deleted through whichever owner holds it.
  SetMidiOutPort(nullptr);
  SetMidiInPort(nullptr);
  for (TVornObject* port : {static_cast<TVornObject*>(midiOut_), static_cast<TVornObject*>(midiIn_)}) {
    if (port && port->Owner()) port->Owner()->DeleteSub(port, true);
  }
  midiOut_ = nullptr;
  midiIn_ = nullptr;
}

void TVbox2::BeforeDestruction() {
  // After the token is reset, MIDI input still queued on the main thread finds no box.
  StopWorkers();
  mainThreadToken_.reset();
  RemoveMidiPorts();
  CloseDevice();
  TDmxAdapter::BeforeDestruction();
}

// ---- settings (main thread) ----

void TVbox2::SetEnabled(bool on) {
  // detected_ is what the workers read; the base class flag is the main thread's copy.
  detected_.store(on, std::memory_order_release);
  TDmxAdapter::SetEnabled(on);
}

void TVbox2::SetTermination(int port, bool on) {
  // Ports count from 1, so port 1 is index 0. A port whose block direction is bdIn always stores
  // 0, so asking for termination there keeps it off.
  const int index = port - 1;
  if (index < 0 || index >= portCount_) return;
  const std::uint8_t value = on && BlockDirection(index) != bdIn ? 1 : 0;
  if (termination_[static_cast<std::size_t>(index)] == value) return;
  termination_[static_cast<std::size_t>(index)] = value;
  FieldChanged(FK_Bool, BoxField_Termination1 + index, false);
  SendPortConfiguration();
}

void TVbox2::SetBypass(int port, bool on) {
  // Port 2 sets slots 0 and 1, and port 4 sets slots 2 and 3. Switching bypass on sets the port's
  // block (index 1 or 3) to bdNone.
  if (port != 2 && port != 4) return;
  const std::size_t first = port == 2 ? 0 : 2;
  const std::uint8_t value = on ? 1 : 0;
  if (bypass_[first] == value) return;
  bypass_[first] = bypass_[first + 1] = value;
  if (on) SetBlockDirection(port - 1, bdNone);
  FieldChanged(FK_Bool, port == 2 ? BoxField_BypassFrom1 : BoxField_BypassFrom3, false);
  SendPortConfiguration();
}

// Whatever block changed, all ports are rechecked. A port in use (not bdNone) at index 1 or 3
// clears its pair's bypass, and an input port loses termination. The configuration is resent even
// when nothing changed.
bool TVbox2::EnableHook(TDmxBlock&, bool) {
  bool changed = false;
  for (std::size_t i = 0; i < portCount_; ++i) {
    const std::int32_t direction = BlockDirection(static_cast<std::int32_t>(i));
    if (direction == bdNone) continue;
    if ((i == 1 || i == 3) && bypass_[i] != 0) {
      bypass_[i - 1] = bypass_[i] = 0;
      changed = true;
    }
    if (direction == bdIn && termination_[i] != 0) {
      termination_[i] = 0;
      changed = true;
    }
  }
  if (changed) FieldChanged(FK_Undefined, 0, false);
  SendPortConfiguration();
  return true;
}

void TVbox2::SendPortConfiguration() {
  // A status query goes out before the configuration; either write succeeding marks the box
  // enabled.
  if (!device_ || portCount_ == 0) return;
  if (Write(box_wire::StatusQueryCommand())) SetEnabled(true);
  std::vector<box_wire::TPortSetting> ports(portCount_);
  for (std::size_t i = 0; i < ports.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    ports[i] = {InArea() && InArea()->BlockEnabled(index), OutArea() && OutArea()->BlockEnabled(index),
                termination_[i] != 0, bypass_[i] != 0};
  }
  // PortConfigurationCommand may yield no command, and then only the status query has been sent.
  const auto command = box_wire::PortConfigurationCommand(ports);
  if (command && Write(*command)) SetEnabled(true);
}

bool TVbox2::SendMidi(std::span<const std::uint8_t> bytes) {
  if (!IsEnabled()) return false;
  // 600 bytes go out as writes of 255, 255 and 90. Every piece is tried even after one fails, and
  // the result is false if any piece failed.
  constexpr std::size_t Piece = 255;
  bool sent = true;
  for (std::size_t offset = 0; offset < bytes.size(); offset += Piece)
    sent = Write(box_wire::MidiOutCommand(bytes.subspan(offset, std::min(Piece, bytes.size() - offset)))) && sent;
  return sent;
}

void TVbox2::Changed() {
  if (OnChange) OnChange(*this);
}

// ---- what the workers learned, on the main thread ----

void TVbox2::HandleDeferred(std::int32_t code, std::int32_t argument) {
  // The port sits in the low byte (0-based) and the switch in the high byte: 0x0102 means port 3
  // on.
  const int port = (argument & 0xFF) + 1;
  const bool on = (argument >> 8 & 0xFF) != 0;
  switch (code) {
    case BoxDeferredTermination:
      SetTermination(port, on);
      break;
    case BoxDeferredBypass:
      SetBypass(port, on);
      break;
    case BoxDeferredDetected:
      // The latest state: a later report may already have changed it again.
      TDmxAdapter::SetEnabled(Detected());
      break;
    case BoxDeferredReplies:
      ApplyPendingReplies();
      break;
    default:
      TDmxAdapter::HandleDeferred(code, argument);
      break;
  }
}

void TVbox2::ApplyPendingReplies() {
  // The replies are swapped out under the lock and applied outside it, so a worker waits only for
  // the swap.
  TPendingReplies replies;
  {
    std::lock_guard lock(pendingMutex_);
    std::swap(replies, *pending_);
  }
  if (replies.Hello) {
    helloByte_ = replies.Hello->HelloByte;
    helloWord_ = replies.Hello->Word;
    helloExtraByte_ = replies.Hello->Byte;
  }
  if (replies.Identity) {
    manufacturerId_ = replies.Identity->ManufacturerId;
    productId_ = replies.Identity->ProductId;
    revision_ = replies.Identity->Revision;
    serial_ = replies.Identity->Serial;
    boxNumber_ = replies.Identity->BoxNumber();
    SetName(replies.Identity->Name);
  }
  if (replies.Extra) extraIdentity_ = *replies.Extra;
  FieldChanged(FK_Undefined, 0, false);
}

void TVbox2::DeliverMidiInput(std::span<const std::uint8_t> bytes) {
  // Runs on the main thread through the dispatcher; input arriving without a MIDI input port is
  // dropped.
  if (midiIn_) midiIn_->AssembleBytes(bytes);
}

// ---- the workers ----

void TVbox2::ReportDetected(bool on) {
  // Only a change of state is posted; the main thread then reads whatever state is latest.
  if (detected_.exchange(on, std::memory_order_acq_rel) != on) PostDeferred(this, BoxDeferredDetected, on ? 1 : 0);
}

void TVbox2::StopServing() {
  // Runs on a worker. servingEnded_ ends both TVThreads, and stop_ cuts short a sleeping In 0
  // pass.
  serving_.store(false, std::memory_order_release);
  CloseDevice();
  servingEnded_->Set();
  stop_.Set();
}

void TVbox2::InPass() {
  const auto start = std::chrono::steady_clock::now();
  outputActive_ = false;
  TDmxArea* in = InArea();
  TDmxArea* out = OutArea();
  if (Detected()) {
    for (std::size_t i = 0; i < ServedPorts(in); ++i) {
      if (!in->BlockEnabled(static_cast<std::int32_t>(i))) continue;
      outputActive_ = true;
      SendDmxOut(i);
    }
  }
  // Fetching input is what keeps reporting detection while the box serves inputs.
  for (std::size_t i = 0; i < ServedPorts(out); ++i) {
    if (!out->BlockEnabled(static_cast<std::int32_t>(i))) continue;
    outputActive_ = true;
    FetchInput(i);
  }
  for (std::size_t i = 0; i < ServedPorts(out); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    if (out->BlockEnabled(index)) out->Block(index)->WriteRange(inputSlots_[i], 0, InputLevel(i) < RefreshLevel);
  }
  const auto worked = std::chrono::steady_clock::now() - start;
  // The work time and pass count give InPassWork divided by InPasses, the average cost of a pass.
  inPassWorkNs_.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(worked).count(), std::memory_order_acq_rel);
  inPasses_.fetch_add(1, std::memory_order_acq_rel);
  if (!outputActive_) {
    stop_.SleepFor(IdlePause);
    return;
  }
  // With 12 ms of work the pass sleeps 18 ms; with 30 ms or more it sleeps 10 ms.
  const auto spent = std::lround(std::chrono::duration<double, std::milli>(worked).count());
  stop_.SleepFor(spent < PassPeriod.count() ? PassPeriod - std::chrono::milliseconds(spent) : ShortPause);
}

void TVbox2::SendDmxOut(std::size_t port) {
  box_wire::DmxOutCommand(static_cast<std::uint8_t>(port), InArea()->Block(static_cast<std::int32_t>(port))->Data(),
                          dmxOut_);
  Write(dmxOut_);
}

void TVbox2::FetchInput(std::size_t port) {
  // A failed request or read reports the box gone, while a port without input reports it present.
  const bool fetched =
      Write(box_wire::InputRequestCommand(static_cast<std::uint8_t>(port))) && ReadInputBatch(port);
  ReportDetected(fetched);
}

bool TVbox2::ReadInputBatch(std::size_t port) {
  platform::UsbInPipe pipe = platform::UsbInPipe::InputA;
  const std::uint8_t model = Model();
  // On model 2, ports 0 and 1 read pipe A and ports 2 and 3 read pipe B. On model 3, port 0 reads
  // A and port 1 reads B.
  if (model == ModelFourPorts && port < 4) {
    pipe = port < 2 ? platform::UsbInPipe::InputA : platform::UsbInPipe::InputB;
  } else if (model == ModelTwoPorts && port < 2) {
    pipe = port == 0 ? platform::UsbInPipe::InputA : platform::UsbInPipe::InputB;
  } else {
    return true;  // this model has no input on the port
  }
  platform::UsbTransfer read = Read(pipe, batch_);
  if (!read.Done()) return false;
  std::size_t filled = read.Length;
  // A batch out of step loses its first record and takes one more; a batch's worth of records at
  // most, so a box that never gets in step cannot hold the worker here.
  constexpr std::size_t R = box_wire::RecordSize;
  // Each drop shifts the batch down one record and reads one record into the freed tail; a failed
  // top-up read leaves the batch one record shorter.
  for (std::size_t dropped = 0; dropped < box_wire::InputBatchRecords && read.Length >= R && filled >= R &&
                                box_wire::OutOfStep(std::span(batch_).first(filled));
       ++dropped) {
    std::memmove(batch_.data(), batch_.data() + R, filled - R);
    filled -= R;
    read = Read(pipe, std::span(batch_).subspan(filled, R));
    if (read.Done()) filled += read.Length;
  }
  // ApplyInputBatch's result becomes the port's input level, which InputLevel reads for
  // RefreshLevel.
  inputLevel_[port].store(box_wire::ApplyInputBatch(std::span(batch_).first(filled), inputSlots_),
                          std::memory_order_relaxed);
  return true;
}

void TVbox2::GeneralInPass() {
  // Only the first pass after StartWorkers greets. No answer marks the box invalid and undetected
  // and ends both workers.
  if (!greeted_) {
    greeted_ = true;
    if (!HelloExchange()) {
      valid_.store(false, std::memory_order_release);
      ReportDetected(false);
      StopServing();
      return;
    }
  }
  // A box that answered hello but is no longer detected is taken as unplugged, and its service
  // ends.
  if (!Detected()) {
    if (HelloAnswered()) StopServing();
    return;
  }
  ReadReply();
  // The box is polled for MIDI only while the MIDI input port is open; a successful poll write
  // reports it detected.
  if (midiInputOpen_.load(std::memory_order_acquire)) {
    if (Write(box_wire::MidiPollCommand())) ReportDetected(true);
    ReadReply();
  }
}

bool TVbox2::HelloExchange() {
  helloAnswered_.store(false, std::memory_order_release);
  // At most 5 hellos, each followed by one read; the loop stops early on an answer, on stop_, or
  // after a failed write once the device is closed.
  for (int attempt = 0; attempt < HelloAttempts && !HelloAnswered() && !stop_.IsSet(); ++attempt) {
    if (!Write(box_wire::HelloCommand()) && deviceClosed_.load(std::memory_order_acquire)) break;
    // The reply is awaited for the read's time-out at most.
    ReadReply();
  }
  return HelloAnswered();
}

void TVbox2::ReadReply() {
  std::array<std::uint8_t, box_wire::RecordSize> reply{};
  const platform::UsbTransfer read = Read(platform::UsbInPipe::Replies, reply);
  // Only completed reads are parsed; Gone from the replies pipe reports the box undetected.
  if (read.Status == platform::UsbTransferStatus::Gone) ReportDetected(false);
  if (read.Done()) HandleReply(std::span(reply).first(read.Length));
}

void TVbox2::HandleReply(std::span<const std::uint8_t> bytes) {
  box_wire::TReply reply = box_wire::ParseReply(bytes);
  switch (reply.Type) {
    case box_wire::TReply::Kind::None:
      return;
    case box_wire::TReply::Kind::Midi:
      midiPackets_.fetch_add(1, std::memory_order_relaxed);
      if (dispatcher_ && !reply.Midi.empty()) {
        dispatcher_->Post([token = std::weak_ptr<TVbox2*>(mainThreadToken_), bytes = std::move(reply.Midi)] {
          if (const auto box = token.lock()) (*box)->DeliverMidiInput(bytes);
        });
      }
      return;
    case box_wire::TReply::Kind::Hello: {
      std::lock_guard lock(pendingMutex_);
      pending_->Hello = reply.Hello;
      helloAnswered_.store(true, std::memory_order_release);
      break;
    }
    case box_wire::TReply::Kind::Identity: {
      box_wire::TIdentityReply& identity = reply.Identity;
      // The model comes from the manufacturer and product pair, and validity from the product
      // alone. An unknown product keeps its ids but loses its name and serial.
      const TBoxModel* known = models_.Find(identity.ManufacturerId, identity.ProductId);
      const bool valid = models_.KnowsProduct(identity.ProductId);
      if (!valid) {
        identity.Name.clear();
        identity.Serial = {};
      }
      std::lock_guard lock(pendingMutex_);
      pending_->Identity = identity;
      model_.store(known ? known->Model : NoModel, std::memory_order_release);
      valid_.store(valid, std::memory_order_release);
      infoReceived_.store(true, std::memory_order_release);
      break;
    }
    case box_wire::TReply::Kind::MoreIdentity: {
      std::lock_guard lock(pendingMutex_);
      pending_->Extra = reply.Extra;
      extraInfoReceived_.store(true, std::memory_order_release);
      break;
    }
  }
  // Every reply except None and Midi posts one request; the main thread applies whatever is
  // pending when it runs.
  PostDeferred(this, BoxDeferredReplies, 0);
}

// ---- the device, from any thread ----

bool TVbox2::Write(std::span<const std::uint8_t> bytes) {
  // A short transfer counts as failed: every byte must be written.
  if (!device_ || deviceClosed_.load(std::memory_order_acquire)) return false;
  const platform::UsbTransfer sent = device_->Write(bytes, WriteTimeout);
  return sent.Done() && sent.Length == bytes.size();
}

platform::UsbTransfer TVbox2::Read(platform::UsbInPipe pipe, std::span<std::uint8_t> buffer) {
  // A missing or closed device reads as Gone with no bytes, which ReadReply turns into undetected.
  if (!device_ || deviceClosed_.load(std::memory_order_acquire)) return {platform::UsbTransferStatus::Gone, 0};
  return device_->Read(pipe, buffer, ReadTimeout);
}

void TVbox2::CloseDevice() {
  // Either worker or the main thread may get here; the device is closed by the first only.
  if (device_ && !deviceClosed_.exchange(true, std::memory_order_acq_rel)) device_->Close();
}

// ---- appearance ----

std::string TVbox2::IdentityText() const { return "VornBox#" + std::to_string(boxNumber_); }

std::string TVbox2::GetCaption() {
  std::string caption = Valid() ? "VornBox " + GetName() : "Uninitialized VornBox";
  return caption + (IsEnabled() ? ", Detected" : ", Not detected");
}

}  // namespace kyt
