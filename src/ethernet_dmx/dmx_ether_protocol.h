#pragma once
// The base of the Ethernet DMX protocols (the pool, ShowNet, Pathport): an adapter that opens its
// UDP sockets on a network it is given, receives DMX into the blocks of its Out area and sends the
// blocks it is handed. A protocol whose sockets cannot be opened says so in its name.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "connections/dmx_adapter.h"
#include "platform/udp_socket.h"

namespace kyt {

// Where the protocols open their sockets.
struct TEtherNetwork {
  platform::UdpSocketFactory* Sockets = nullptr;  // must outlive the sockets made from it
  // The interface to bind multicast and to take the broadcast address from; none: the system's choice.
  std::optional<platform::Ipv4Address> Interface;
  // The time the protocol's blocks and presence are stamped with; none: the clock of its owner chain.
  const platform::Clock* Clock = nullptr;
};

// Field ids (FK_Text) of a protocol.
inline constexpr int EtherField_InputIp = 1;
inline constexpr int EtherField_OutputIp = 2;

inline constexpr const char* InitializationFailedSuffix = ", initialization failed";

class TDmxEtherProtocol : public TDmxAdapter {
 public:
  using DatagramHandler = std::function<void(std::span<const std::uint8_t> datagram, platform::UdpEndpoint source)>;

  void Start() override {}

  // The sockets take it at the next Open; the clock at once.
  void SetNetwork(const TEtherNetwork& network);
  const TEtherNetwork& Network() const { return network_; }
  // Creates and binds the protocol's sockets when they are not open yet; when that fails, the
  // protocol's name says so. The base has no sockets.
  virtual void Open() {}
  // Whether opening the sockets failed.
  bool InitializationFailed() const { return initializationFailed_; }
  // The broadcast address of the network's interface (without one named, of the first interface
  // that is not loopback); the limited broadcast address 255.255.255.255 when it has none.
  platform::Ipv4Address DefaultBroadcast() const;

  // Told after every datagram the protocol's sockets received has been handled, with its sender.
  std::function<void(platform::UdpEndpoint source)> OnDatagram;

  // Bind addresses kept for protocols that use them (dotted IPv4 texts).
  const std::string& InputIp() const { return inputIp_; }
  const std::string& OutputIp() const { return outputIp_; }
  void SetInputIp(const std::string& text) { inputIp_ = text; }
  void SetOutputIp(const std::string& text) { outputIp_ = text; }

  // The picture of the type id; without one, picture 1 while the protocol is not detected.
  std::int32_t GetImageIndex(std::int32_t a, std::int32_t b) override;
  void* FieldAddress(TSFieldKind kind, std::int32_t fieldId) override;
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;
  void StoreFields(TSWriter& writer) override;
  void LoadFields(TSReader& reader) override;

 protected:
  // A socket bound to the port on every local address, with address reuse, broadcast allowed,
  // multicast on the network's interface and the groups joined. None when any of that fails:
  // the object is then named baseName + ", initialization failed".
  std::unique_ptr<platform::UdpSocket> OpenSocket(std::string_view baseName, std::uint16_t port,
                                                  std::span<const platform::Ipv4Address> groups,
                                                  DatagramHandler handler);

 private:
  // Reads what waits on the socket, a bounded number of datagrams per turn of the event loop.
  void ReceivePending(platform::UdpSocket& socket, const DatagramHandler& handler);

  TEtherNetwork network_;
  bool initializationFailed_ = false;
  std::string inputIp_;
  std::string outputIp_;
};

// A protocol that addresses slots in one flat space: a block's Universe is the flat address of its
// first slot, from 0 to 32255, and universe u starts at address u × 512.
class TFlatSlotProtocol : public TDmxEtherProtocol {
 public:
  static constexpr std::int32_t HighestAddress = 32255;

  bool UniverseRange(std::int32_t direction, std::int32_t value, std::int32_t& lowest, std::int32_t& highest,
                     std::int32_t& otherDirection) override;
  std::int32_t UniverseAddress(std::int32_t direction, std::int32_t universe) override;
};

}  // namespace kyt
