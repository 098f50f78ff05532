#include "dashard/dashard_usb.h"

#include <array>

#include "dmx/dmx_area.h"
#include "notify/vthread.h"
#include "platform/clock.h"
#include "platform/dashard_driver.h"
#include "platform/dispatcher.h"

namespace kyt {

bool DasHardInterfacePresent(platform::DasHardDriver& driver, std::uint8_t index) {
  std::array<std::uint8_t, 1> answer{};
  return driver.Command(DasHardCommandNumber(index, DasHardPresenceCommand), 1, answer) == DasHardPresentAnswer;
}

TDasHardUSB::TDasHardUSB() = default;

TDasHardUSB::~TDasHardUSB() = default;

void TDasHardUSB::Start() {
  CreateInArea(1, 1);
  // The block's direction never changes the interface: there is nothing to configure.
  if (TDmxBlock* block = InArea()->Block(0)) block->OnEnableChange = [](TDmxBlock&, bool) { return true; };
  if (!services_.Driver || !services_.MainThread || worker_) return;
  // The worker starts whether or not the interface is detected yet: it is what detects it.
  worker_ = std::make_unique<TVThread>(TVThread::Settings{
      .ThreadName = "In 0", .Work = [this] { TVThread::Current()->SleepFor(OutputPass()); }});
}

TDasHardUSB::PassInput TDasHardUSB::ReadPassInput() {
  PassInput input;
  const TDmxBlock* block = InArea() ? InArea()->Block(0) : nullptr;
  input.Send = block && block->Enabled();
  input.Detected = IsEnabled();
  if (input.Send && input.Detected) input.Slots = block->Data();
  return input;
}

void TDasHardUSB::ReportDetected(bool detected) {
  TVThread::SendToMainThread(*services_.MainThread, [this, detected] { SetEnabled(detected); });
}

std::chrono::milliseconds TDasHardUSB::OutputPass() {
  if (!services_.Driver || !services_.MainThread) return IdlePeriod;
  PassInput input;
  // Called off when the worker is being stopped: the input stays empty and the pass idles.
  TVThread::SendToMainThread(*services_.MainThread, [this, &input] { input = ReadPassInput(); });
  if (!input.Send) return IdlePeriod;
  platform::DasHardDriver& driver = *services_.Driver;
  // The main thread hears only of a change: each report is a blocking trip there.
  if (!input.Detected) {
    if (DasHardInterfacePresent(driver, interfaceIndex_)) ReportDetected(true);
    return IdlePeriod;
  }
  const std::int64_t start = services_.Clock ? services_.Clock->NowMs() : 0;
  const std::int32_t send = DasHardCommandNumber(interfaceIndex_, DasHardSendCommand);
  bool detected = driver.Command(send, TDmxBlock::SlotCount, input.Slots) >= 0;
  // A refused send is answer enough; only a taken one is followed by the presence check.
  if (detected) detected = DasHardInterfacePresent(driver, interfaceIndex_);
  if (!detected) ReportDetected(false);
  const std::int64_t took = services_.Clock ? services_.Clock->NowMs() - start : 0;
  return took < FramePeriod.count() ? FramePeriod - std::chrono::milliseconds(took) : SlowSendPause;
}

void TDasHardUSB::Dispatch(TObjectMessage& message) {
  if (message.Msg == vmOwnerTick) return;
  TDmxAdapter::Dispatch(message);
}

void TDasHardUSB::BeforeDestruction() {
  // The worker goes first: it reads the block and reports to this object until it has stopped.
  worker_.reset();
  TDmxAdapter::BeforeDestruction();
}

}  // namespace kyt
