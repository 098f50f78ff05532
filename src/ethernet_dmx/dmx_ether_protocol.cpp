/*
 * Gives the Ethernet DMX protocols their shared socket handling and settings, and defines the
 * flat-slot addressing some of them use. SetNetwork stores the socket factory, interface and
 * clock. OpenSocket later creates a socket from that factory and hooks ReceivePending as its ready
 * handler, which drains a bounded batch of datagrams into the protocol's handler and then into
 * OnDatagram. A failed open leaves a flag and a renamed object, not an exception. The two bind
 * address texts travel with the object through FieldAddress, StoreFields and LoadFields.
 */
#include "ethernet_dmx/dmx_ether_protocol.h"

#include "dmx/dmx_block.h"
#include "model/object_stream.h"

namespace kyt {
namespace {

// Datagrams handled per ready call of a socket; the rest wait for the next turn of the event loop,
// so that a flood can never hold the window's thread.
constexpr int DatagramsPerTurn = 64;
constexpr std::int32_t UndetectedPicture = 1;

}  // namespace

void TDmxEtherProtocol::ReceivePending(platform::UdpSocket& socket, const DatagramHandler& handler) {
  platform::UdpSocket::ReceiveBuffer buffer;
  for (int turn = 0; turn < DatagramsPerTurn; ++turn) {
    const auto received = socket.Receive(buffer);
    // Receive answers nothing once the socket is empty, which ends the batch before the limit.
    if (!received) return;
    handler(std::span<const std::uint8_t>(buffer.data(), received->Length), received->Source);
    // OnDatagram fires only after the handler has consumed the datagram, and only when it has been
    // set.
    if (OnDatagram) OnDatagram(received->Source);
  }
}

void TDmxEtherProtocol::SetNetwork(const TEtherNetwork& network) {
  network_ = network;
  // A null clock keeps the clock the protocol already uses; the factory and interface reach the
  // sockets only at their next Open.
  if (network.Clock) SetClock(network.Clock);
}

std::unique_ptr<platform::UdpSocket> TDmxEtherProtocol::OpenSocket(std::string_view baseName, std::uint16_t port,
                                                                   std::span<const platform::Ipv4Address> groups,
                                                                   DatagramHandler handler) {
  std::unique_ptr<platform::UdpSocket> socket = network_.Sockets ? network_.Sockets->CreateUdpSocket() : nullptr;
  // The && chain stops at the first failing step, so a null socket is never dereferenced.
  bool ok = socket && socket->SetMulticastInterface(network_.Interface) &&
            socket->Bind(platform::Ipv4Address::Any(), port) && socket->SetBroadcast(true);
  // Once ok is false the remaining groups are not joined.
  for (const platform::Ipv4Address group : groups) ok = ok && socket->JoinMulticastGroup(group);
  if (!ok) {
    initializationFailed_ = true;
    SetName(std::string(baseName) + InitializationFailedSuffix);
    return nullptr;
  }
  platform::UdpSocket* raw = socket.get();
  // The handler captures the raw pointer so that ownership stays with the returned unique_ptr.
  socket->SetDatagramReadyHandler([this, raw, handler = std::move(handler)] { ReceivePending(*raw, handler); });
  return socket;
}

platform::Ipv4Address TDmxEtherProtocol::DefaultBroadcast() const {
  if (!network_.Sockets) return platform::Ipv4Address::LimitedBroadcast();
  for (const platform::InterfaceAddress& entry : network_.Sockets->InterfaceAddresses()) {
    // With an interface named, only the entry with that address counts; otherwise each
    // non-loopback entry does, and a chosen entry without a broadcast address is passed over so
    // the search goes on to the next.
    const bool chosen = network_.Interface ? entry.Address == *network_.Interface : !entry.Loopback;
    if (chosen && entry.Broadcast) return *entry.Broadcast;
  }
  return platform::Ipv4Address::LimitedBroadcast();
}

std::int32_t TDmxEtherProtocol::GetImageIndex(std::int32_t a, std::int32_t b) {
  const std::int32_t index = TDmxAdapter::GetImageIndex(a, b);
  // A negative index from the base means no picture for the type id; a disabled protocol then
  // shows picture 1 instead.
  return index < 0 && !IsEnabled() ? UndetectedPicture : index;
}

void* TDmxEtherProtocol::FieldAddress(TSFieldKind kind, std::int32_t fieldId) {
  if (kind == FK_Text && fieldId == EtherField_InputIp) return &inputIp_;
  if (kind == FK_Text && fieldId == EtherField_OutputIp) return &outputIp_;
  return TDmxAdapter::FieldAddress(kind, fieldId);
}

int TDmxEtherProtocol::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  int last = 0;
  AddParamDef(list, last, FK_Text, 0, "Name", 120);
  AddParamDefNext(list, last, FK_Text, EtherField_InputIp, "Input IP", 120);
  // last is the index of the final definition, so the count is last + 1, here two columns.
  return last + 1;
}

void TDmxEtherProtocol::StoreFields(TSWriter& writer) {
  TDmxAdapter::StoreFields(writer);
  writer.WriteStr(inputIp_);
  writer.WriteStr(outputIp_);
}

void TDmxEtherProtocol::LoadFields(TSReader& reader) {
  TDmxAdapter::LoadFields(reader);
  // Reads in the order StoreFields writes: base fields, then the input address, then the output
  // address.
  inputIp_ = reader.ReadStr();
  outputIp_ = reader.ReadStr();
}

bool TFlatSlotProtocol::UniverseRange(std::int32_t direction, std::int32_t value, std::int32_t& lowest,
                                      std::int32_t& highest, std::int32_t& otherDirection) {
  lowest = 0;
  highest = HighestAddress;
  // Flipping the low bit maps direction 0 to 1 and 1 to 0.
  otherDirection = direction ^ 1;
  // Accepts 0 through 32255; 32256, for instance, is refused, though the range is still filled in.
  return value >= lowest && value <= highest;
}

std::int32_t TFlatSlotProtocol::UniverseAddress(std::int32_t, std::int32_t universe) {
  // Universe 3, for example, starts at flat address 3 × 512 = 1536.
  return universe * static_cast<std::int32_t>(TDmxBlock::SlotCount);
}

}  // namespace kyt
