#pragma once
// The collection of every KYT node on the network. It listens on the node group for status replies
// and on the announcement group for uninitialised nodes, creates or refreshes one child per node,
// polls the nodes entered by address once a second, and sends the nodes' commands.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "connections/dmx_adapter.h"
#include "kyt/kyt_box.h"
#include "kyt/mac_index.h"
#include "kyt/node_events.h"
#include "kyt/sender_budget.h"
#include "platform/read_pacer.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"

namespace kyt::platform {
class SettingsStore;
}

namespace kyt {

class TNodeDialogs;

inline constexpr std::int32_t KytBoxesTypeId = 604;
inline constexpr const char* KytBoxesName = "Ethernet Vornboxes";
inline constexpr const char* KytBoxesFailedName = "Ethernet Vornboxes, initialization failed";
inline constexpr const char* DefinitionsFileName = "VornBoxes.def";
inline constexpr const char* DefinitionsSection = "WanBoxes";
// How many nodes heard on the network are listed unless told otherwise.
inline constexpr std::size_t DefaultMaxDiscoveredNodes = 4096;
// How long the programs let replies gather after a read before reading again: a steady stream of
// thousands of replies a second is then read in batches, a few hundred wake-ups a second.
inline constexpr std::chrono::milliseconds KytReadPacing{5};

// How a node was heard: the three kinds of FindOrCreateNode.
enum TNodeSource { nsTwoPortReply = 0, nsEightPortReply = 1, nsAnnouncement = 2 };

// What the collection needs from the platform to go on the network.
struct TKytNetwork {
  platform::UdpSocketFactory* Sockets = nullptr;
  platform::TimerFactory* Timers = nullptr;
  std::optional<platform::Ipv4Address> Interface;  // multicast interface; none: the system's choice
  // After a read, the next one waits this long unless the read stopped at its limit; 0: every
  // datagram is read as soon as it is there.
  std::chrono::milliseconds ReadPacing{0};
};

class TKytBoxes : public TDmxAdapter {
 public:
  explicit TKytBoxes(bool withDummies = false);
  ~TKytBoxes() override;

  // Opens both sockets and starts the poll timer; failures show in the name.
  void Start(const TKytNetwork& network);
  void Start() override {}
  bool Started() const { return commandSocket_ != nullptr; }
  // Moves both node sockets to another interface (none: the system's choice). The nodes stay
  // listed and carry on as their replies arrive on the new interface. Answers whether the sockets
  // opened there; when they did not, the collection's name says so, as after a failed start.
  bool SwitchInterface(std::optional<platform::Ipv4Address> interface);
  std::optional<platform::Ipv4Address> Interface() const { return network_.Interface; }

  TCustomKytBox* FindOrCreateNode(TNodeSource kind, std::string_view name, const MacAddress& mac,
                                  platform::Ipv4Address ip, bool create);
  TCustomKytBox* FindByMac(const MacAddress& mac) const;
  TCustomKytBox* FindPredefinedByIp(platform::Ipv4Address ip) const;

  // Handles one datagram received on the command port or the announcement port. A reply that
  // repeats, byte for byte and from the same sender, the last one applied to its node while
  // applying it again would change nothing only marks the node seen.
  void HandleReplyDatagram(std::span<const std::uint8_t> datagram, platform::Ipv4Address sender);
  void HandleAnnouncementDatagram(std::span<const std::uint8_t> datagram, platform::Ipv4Address sender);
  // Polls the predefined nodes and gives every node its per-second tick.
  void PollTick();
  // Polls the nodes entered by address that have one, now.
  void PollPredefined();

  // Gives the node with the command's MAC a new address, mask and DHCP mode, with no node object
  // needed: the command goes to the node group, every node hears it, and the one with that MAC takes
  // it and restarts. Answers whether it could be sent.
  bool SetIpByMac(const KytSetIpCommand& command);
  // Sends a node's encoded command: to its address when it is predefined, otherwise to the node group.
  void SendCommandFor(const TCustomKytBox& node, std::span<const std::uint8_t> datagram);

  TKytBox* AddPredefinedNode();
  void SetPredefinedAddress(TCustomKytBox& node, platform::Ipv4Address ip);
  void SetPredefinedRanges(TCustomKytBox& node, TKytBox::ChannelRange port1, TKytBox::ChannelRange port2);
  // Writes the predefined nodes to a definitions store (section: address = definition text, and
  // per address the two channel ranges); reads them back.
  void SaveDefinitions(platform::SettingsStore& store, const std::string& section = DefinitionsSection);
  void LoadDefinitions(platform::SettingsStore& store, const std::string& section = DefinitionsSection);

  // Firmware above 1.5.3.255 takes compressed pool packets.
  bool SupportsCompressedPool(const TCustomKytBox* node);
  void SetPoolSender(KytPoolSender* pool) { pool_ = pool; }
  KytPoolSender* PoolSender() const { return pool_; }
  // A raw pool universe (type 3, whole datagram) sent by a node: its 512 slots go into the Out block
  // of the node's port named at byte 4 (0 or 1), on the node entered by the sender's address (only
  // such nodes keep an Out area).
  void DeliverPoolData(platform::Ipv4Address sender, std::span<const std::uint8_t> datagram);

  // Called after a node was created or re-identified.
  std::function<void(TCustomKytBox&)> OnNodeFound;
  // Told of every event of the nodes (node_events.h); none by default, and then the nodes spend
  // nothing on describing them.
  std::function<void(const TNodeEvent&)> OnNodeEvent;
  bool WantsNodeEvents() const { return static_cast<bool>(OnNodeEvent); }
  void ReportNodeEvent(const TCustomKytBox& node, TNodeEventKind kind, std::string text = {});

  // The dialogs the nodes open, given by the user interface for as long as it shows them; none by
  // default.
  void SetNodeDialogs(TNodeDialogs* dialogs) { dialogs_ = dialogs; }
  TNodeDialogs* NodeDialogs() const { return dialogs_; }

  // ---- limits on discovery ----
  // Only a full-length reply or announcement from a node MAC (not zero, not a group address)
  // introduces a node, each sender address only a few a minute (SenderBudget), and the nodes heard
  // on the network (not those entered by address) are kept up to a limit. At the limit a new node
  // takes the place of the node silent longest among those not alive, or is not listed.
  void SetMaxDiscoveredNodes(std::size_t count) { maxDiscovered_ = count; }
  std::size_t MaxDiscoveredNodes() const { return maxDiscovered_; }
  std::size_t DiscoveredNodeCount() const { return discoveredCount_; }
  // Whether a new node has gone unlisted for the limit; OnNodeLimitReached is called the first time.
  bool NodeLimitReached() const { return nodeLimitReached_; }
  std::function<void()> OnNodeLimitReached;
  // The one line that tells the operator about it.
  std::string NodeLimitWarning() const;

  // Kept up to date by the nodes themselves.
  void NodeMacChanged(TCustomKytBox& node, const MacAddress& oldMac);
  void NodeAddressChanged(TCustomKytBox& node, platform::Ipv4Address oldIp);
  // Called by a node whose state changed other than by applying a reply (an edit, a time-out, a new
  // address): its next reply is applied in full, even one that repeats the last.
  void ForgetLastReply(const TCustomKytBox& node);

  std::int32_t GetStateIndex() override { return -1; }
  // The collection is edited in the frame of its predefined nodes; a browser on it shows the
  // network pictures.
  TFrameClass PropertyFrameClass() override { return TFrameClass::NodeCollection; }
  void PrepareBrowser(TBrowserSetup& browser) override { browser.UseImages(TBrowserImages::Network); }
  // One "Name" column as wide as the nodes' own, so the header does not jump between the rows.
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;
  std::int32_t CanDo(std::int32_t operation, TVornObject* object = nullptr, std::int32_t a = 0,
                     std::int32_t depth = 0) override;
  bool UniverseRange(std::int32_t direction, std::int32_t value, std::int32_t& lowest, std::int32_t& highest,
                     std::int32_t& otherDirection) override;
  void Dispatch(TObjectMessage& message) override;
  void AfterInsertSub(TVornObject* object) override;
  void BeforeRemoveSub(TVornObject* object) override;

 private:
  TCustomKytBox* CreateNode(TNodeSource kind);
  // Sends bytes unchanged on the command socket, traced when the node traffic is.
  bool SendDatagram(std::span<const std::uint8_t> bytes, const platform::UdpEndpoint& to);
  // Sends bytes unchanged to the node group.
  bool SendToGroup(std::span<const std::uint8_t> bytes);

  // Whether a node not heard before may be created for a datagram from the sender.
  bool AdmitNewNode(platform::Ipv4Address sender);
  // Removes the discovered node silent longest among those not alive; false when there is none.
  bool EvictSilentNode();
  // Reads what waits on both sockets, at most DatagramsPerTurn datagrams from each.
  platform::ReadPacer::Outcome ReadWaiting();
  // Opens both sockets on the network's interface in place of those there are; false when one fails.
  bool OpenSockets();
  // One batch from one socket, inside one update bracket; answers how many datagrams it held.
  std::size_t ReadBatch(platform::UdpSocket& socket, bool announcements);
  void HandleReply(std::span<const std::uint8_t> datagram, platform::Ipv4Address sender, std::int64_t nowMs);
  std::int64_t NowMs() const;
  // Gives the node the time its repeated replies were last seen, kept in the slot since.
  static void HandOverSighting(const MacIndex::Slot& slot);
  void Index(TCustomKytBox& node);
  void Unindex(TCustomKytBox& node);
  void UnindexMac(TCustomKytBox& node, const MacAddress& mac);

  TKytNetwork network_;
  std::unique_ptr<platform::UdpSocket> commandSocket_;
  std::unique_ptr<platform::UdpSocket> announcementSocket_;
  std::unique_ptr<platform::Timer> pollTimer_;
  std::unique_ptr<platform::ReadPacer> pacer_;
  struct ReceiveBatch;
  std::unique_ptr<ReceiveBatch> batch_;
  KytPoolSender* pool_ = nullptr;
  TNodeDialogs* dialogs_ = nullptr;
  bool traceTraffic_ = false;  // whether the log sink wants the node traffic, asked at start
  // Nodes found without walking the children: by MAC (nodes with a known MAC), and predefined nodes
  // by address. Where two children share a key, the first in child order is the one indexed.
  MacIndex byMac_;
  std::unordered_map<platform::Ipv4Address, TCustomKytBox*> predefinedByIp_;

  std::size_t maxDiscovered_ = DefaultMaxDiscoveredNodes;
  std::size_t discoveredCount_ = 0;  // children not entered by address
  bool nodeLimitReached_ = false;
  SenderBudget senderBudget_;
  // The MACs of the discovered nodes not alive, silent longest last: gathered at most once between
  // two poll ticks (only a tick makes a node not alive), so that a flood at the limit walks the
  // children at most once a second.
  std::vector<MacAddress> evictable_;
  bool evictableGathered_ = false;
};

}  // namespace kyt
