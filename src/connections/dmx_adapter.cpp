/*
 * Switches each universe of a DMX adapter between its In and Out areas and keeps the adapter's
 * attachment and state picture up to date. On every owner tick that Dispatch receives while the
 * service is on, ServiceStep runs the test pattern of each Out block and then sets the state
 * image. AdapterStatePicture reads that image from a 5×5 table using the states of the two areas.
 * GetStateIndex reports that image ahead of the receiving, online and detected fallbacks. The
 * attachment is freed when it is replaced, in BeforeDestruction and in the destructor.
 */
#include "connections/dmx_adapter.h"

#include <array>
#include <utility>

#include "dmx/dmx_area.h"

namespace kyt {
namespace {

constexpr int AreaStates = 5;
// Indices into the user interface's state picture list, by [Out state][In state].
constexpr std::array<std::array<std::uint8_t, AreaStates>, AreaStates> StatePictures = {{
    {24, 45, 48, 46, 47},
    {34, 25, 33, 26, 32},
    {44, 40, 43, 41, 42},
    {31, 27, 30, 28, 29},
    {39, 35, 38, 36, 37},
}};

// Example: with no Out area and an In area at activity level 1, the states are (0, 2), so the
// picture is row 0, column 2 of the table.
int AreaState(const TDmxArea* area) { return area ? area->ActivityLevel() + 1 : 0; }

}  // namespace

std::uint8_t AdapterStatePicture(int outState, int inState) {
  const bool inRange = outState >= 0 && outState < AreaStates && inState >= 0 && inState < AreaStates;
  // Every entry in the table is nonzero, so this function never returns 0.
  return inRange ? StatePictures[outState][inState] : StatePictures[0][0];
}

TDmxAdapter::TDmxAdapter() = default;

TDmxAdapter::~TDmxAdapter() { TSobject::Free(attachment_); }

std::int32_t TDmxAdapter::BlockDirection(std::int32_t index) {
  // The In area is checked first, so if both areas had the block enabled, this would answer bdIn.
  if (InArea() && InArea()->BlockEnabled(index)) return bdIn;
  if (OutArea() && OutArea()->BlockEnabled(index)) return bdOut;
  return bdNone;
}

void TDmxAdapter::SetBlockDirection(std::int32_t index, std::int32_t direction) {
  // The block that gives way is disabled first, so that enabling the other never meets it enabled.
  TDmxArea* in = InArea();
  TDmxArea* out = OutArea();
  switch (direction) {
    case bdNone:
      if (in) in->SetBlockEnabled(index, false);
      if (out) out->SetBlockEnabled(index, false);
      break;
    case bdIn:
      if (out) out->SetBlockEnabled(index, false);
      if (in) in->SetBlockEnabled(index, true);
      break;
    case bdOut:
      if (in) in->SetBlockEnabled(index, false);
      if (out) out->SetBlockEnabled(index, true);
      break;
    default:
      break;
  }
}

void TDmxAdapter::ServiceStep() {
  if (TDmxArea* out = OutArea()) {
    // The time is read once, so every Out block steps its pattern against the same moment.
    const double now = NowDays();
    for (std::int32_t i = 0; i < out->BlockCount(); ++i) out->Block(i)->TestPatternStep(now);
  }
  SetStateImage(AdapterStatePicture(AreaState(OutArea()), AreaState(InArea())));
}

void TDmxAdapter::SetAttachment(TVornObject* attachment) {
  // Without this check, setting the current attachment again would free the object that is being
  // stored.
  if (attachment == attachment_) return;
  // The new pointer is stored before the old object is freed, so attachment_ never points at a
  // freed object.
  TSobject::Free(std::exchange(attachment_, attachment));
}

std::string TDmxAdapter::GetCaption() {
  return TConnection::GetCaption() + (IsEnabled() ? ", Detected!" : ", Not detected");
}

std::int32_t TDmxAdapter::GetStateIndex() {
  // Not detected takes precedence over any picture already set.
  if (!IsEnabled()) return 4;
  if (StateImage() != 0) return StateImage();
  if (Receiving()) return 3;
  if (Online()) return 2;
  return 1;
}

void TDmxAdapter::Dispatch(TObjectMessage& message) {
  TConnection::Dispatch(message);
  // The base class handles the message first; only owner ticks run the service step, and they do
  // not while serviceOff_ is set.
  if (message.Msg == vmOwnerTick && !serviceOff_) ServiceStep();
}

void TDmxAdapter::BeforeDestruction() {
  // The exchange leaves attachment_ null, so the destructor does not hand the same object to Free
  // a second time.
  TSobject::Free(std::exchange(attachment_, nullptr));
  TConnection::BeforeDestruction();
}

}  // namespace kyt
