/*
 * Creates the Ethernet outputs object, loads it from the user's file when one is given, links the
 * pool protocol to the node collection and sends the outputs an owner tick every second. Whenever
 * the wrappers change, the pool is linked again and the file is rewritten. The destructor stops
 * the tick, drops that callback and saves once more before releasing the pool link.
 */
#include "ui/main_window/window_outputs.h"

#include "ethernet_dmx/dmx_ether_outputs.h"
#include "ethernet_dmx/ether_output_protocol.h"
#include "ethernet_dmx/ether_type_ids.h"
#include "ethernet_dmx/outputs_file.h"
#include "ethernet_dmx/vorn_pool_protocol.h"
#include "kyt/kyt_pool_link.h"
#include "platform/timer.h"

namespace kyt {
namespace {

constexpr std::int64_t OwnerTickMs = 1000;

}  // namespace

TWindowOutputs::TWindowOutputs(TKytBoxes& boxes, const TEtherNetwork& network, platform::TimerFactory& timers,
                               std::optional<std::filesystem::path> file, Report report)
    : outputs_(Create<TDmxEtherOutputs>()),
      file_(std::move(file)),
      report_(std::move(report)),
      poolLink_(std::make_unique<TKytPoolLink>(boxes, timers)),
      tick_(timers.CreateTimer()) {
  outputs_->SetNetwork(network);
  bool found = false;
  if (file_) {
    // A load error is reported, and the outputs go on with what they hold.
    if (const std::string error = LoadOutputsFile(*outputs_, *file_, found); !error.empty())
      report_("Ethernet outputs not loaded: " + error);
  }
  // The first time, the system's own protocol is there to be seen.
  if (!found) outputs_->AddProtocol(VornPoolProtocolTypeId);
  LinkPool();
  outputs_->OnWrappersChanged = [this] {
    LinkPool();
    Save();
  };
  tick_->SetIntervalMs(OwnerTickMs);
  tick_->SetCallback([this] {
    TObjectMessage tick{vmOwnerTick};
    outputs_->Dispatch(tick);
  });
  tick_->Start();
}

TWindowOutputs::~TWindowOutputs() {
  tick_->Stop();
  // Cleared before the last Save, so a wrapper change during teardown neither relinks the pool nor
  // saves a second time.
  outputs_->OnWrappersChanged = nullptr;
  Save();
  poolLink_.reset();
}

void TWindowOutputs::Open() {
  TObjectMessage open{vmOpenProtocols, vmOpenProtocolsCode};
  outputs_->Dispatch(open);
  for (std::int32_t i = 0; i < outputs_->WrapperCount(); ++i) {
    const TEtherOutputProtocol* wrapper = outputs_->Wrapper(i);
    // Only wrappers whose input object exists and failed to initialize are reported, each by its
    // input's name.
    if (wrapper && wrapper->InputObject() && wrapper->InputObject()->InitializationFailed())
      report_(wrapper->InputObject()->GetName());
  }
}

void TWindowOutputs::Save() {
  if (!file_) return;
  if (const std::string error = SaveOutputsFile(*outputs_, *file_); !error.empty())
    report_("Ethernet outputs not saved: " + error);
}

void TWindowOutputs::LinkPool() {
  // With no pool wrapper left, the cast gives null and Link receives null.
  poolLink_->Link(dynamic_cast<TVornPoolProtocol*>(outputs_->ProtocolOfType(VornPoolProtocolTypeId)));
}

}  // namespace kyt
