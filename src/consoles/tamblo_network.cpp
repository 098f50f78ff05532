/*
 * Runs one console network's channels and its mail path. Setup names the network and opens the
 * receive-only kind 1 channel, plus a kind 5 channel below network 10. SetActive opens the kind 2
 * channel, whose packets from known peers become records in the shared NetworkMail, and starts a
 * worker that on each pass takes one record and hands it to the OnMail event. While the network is
 * active, the same NetworkMail is registered with the owning collection, so broadcast mail joins
 * the same mailbox.
 */
#include "consoles/tamblo_network.h"

#include "consoles/console_type_ids.h"
#include "consoles/tamblo_networks.h"
#include "model/caption_column.h"

namespace kyt {
namespace {

constexpr int kKindIgnored = 1;
constexpr int kKindConnectionMail = 2;
constexpr int kKindBelowTen = 5;
constexpr std::uint8_t kFirstNetworkWithoutKind5 = 10;
// Connection mail with these values at byte 18 is not passed on.
constexpr std::uint16_t kNotMail1 = 81;
constexpr std::uint16_t kNotMail2 = 0xFFFF;

}  // namespace

// The mailbox exists from construction, so peers added before activation are already known when
// mail starts.
TTambloNetwork::TTambloNetwork() : mail_(std::make_shared<NetworkMail>()) { EnsureSubObjects(); }

TTambloNetwork::~TTambloNetwork() { StopWorkers(); }

void TTambloNetwork::BeforeDestruction() {
  StopWorkers();
  TVornnetObject::BeforeDestruction();
}

void TTambloNetwork::StopWorkers() {
  // The stop signal is set first, so a pass waiting in TakeMail returns within one slice.
  stop_.Set();
  mailWorker_.reset();
  kind2_.reset();
  kind1_.reset();
  kind5_.reset();
}

void TTambloNetwork::Setup(console::ConsoleLink& link, std::uint8_t number, std::uint8_t value) {
  link_ = &link;
  number_ = number;
  value_ = value;
  SetName(NameOf(number));
  kind1_ = OpenOwnChannel(kKindIgnored, false);
  // Only network numbers below 10 get a kind 5 channel.
  if (number < kFirstNetworkWithoutKind5) kind5_ = OpenOwnChannel(kKindBelowTen, false);
}

std::string TTambloNetwork::NameOf(std::uint8_t number) { return "Tamblo Net " + std::to_string(number); }

std::unique_ptr<console::TVComm> TTambloNetwork::OpenChannel(console::ConsoleLink& link,
                                                             const std::string& networkName, std::uint8_t number,
                                                             int kind) {
  // A kind with no socket on this network gives no channel, and the caller keeps a null pointer.
  const std::optional<std::uint16_t> socket = console::NetworkChannelSocket(kind, number);
  if (!socket) return nullptr;
  console::TVComm::Settings settings;
  // For example, kind 2 on network 3 is named "Tamblo Net 3.2".
  settings.Name = networkName + "." + std::to_string(kind);
  settings.SlotSize = kSlotSize;
  settings.SendSlots = kSendSlots;
  settings.DestinationSocket = *socket;
  // The destination and the fixed socket are both the network's socket for this kind.
  settings.FixedSocket = *socket;
  settings.Broadcast = true;
  return std::make_unique<console::TVComm>(link, settings);
}

std::unique_ptr<console::TVComm> TTambloNetwork::OpenOwnChannel(int kind, bool handled) {
  if (!link_) return nullptr;
  auto channel = OpenChannel(*link_, GetName(), number_, kind);
  // Only channels opened as handled (kind 2 here) pass packets on; the others get no receive
  // event.
  if (channel && handled) {
    channel->SetReceiveEvent([this](std::span<const std::uint8_t> packet, const console::IpxAddress& sender) {
      return ConnectionMail(packet, sender);
    });
  }
  return channel;
}

void TTambloNetwork::SetActive(bool active) {
  // Repeating the current state does nothing, so the channels and the worker are never opened
  // twice.
  if (active_ == active) return;
  active_ = active;
  if (active) {
    kind2_ = OpenOwnChannel(kKindConnectionMail, true);
    // Reopens kind 1 if an earlier deactivation released it.
    if (!kind1_) kind1_ = OpenOwnChannel(kKindIgnored, false);
    mailWorker_ = std::make_unique<TVThread>(TVThread::Settings{GetName() + ".BrReceive", -1, [this] { MailPass(); }});
  } else {
    mailWorker_.reset();
    kind2_.reset();
    // The kind 5 channel stays open while the network is inactive; only StopWorkers releases it.
    kind1_.reset();
  }
  // Registering the mailbox, or null, with the collection starts or stops broadcast mail for this
  // network number.
  if (auto* networks = dynamic_cast<TTambloNetworks*>(Owner()))
    networks->SetNetworkMail(number_, active ? mail_ : nullptr);
  FieldChanged(FK_Undefined, 0, false);
}

bool TTambloNetwork::ConnectionMail(std::span<const std::uint8_t> packet, const console::IpxAddress& sender) {
  // Mail is taken only from a known peer other than this machine, and only while the link stays
  // open. A false result means the packet was not taken.
  if (!link_ || link_->Closing() || link_->IsLocal(sender.Node) || !mail_->HasPeer(sender.Node)) return false;
  const std::uint16_t value = NetworkMail::U16At(packet, console::kHeaderSize);
  // The u16 right after the 18-byte header filters out two values.
  if (value == kNotMail1 || value == kNotMail2) return false;
  const std::optional<NetworkMail::Record> record = NetworkMail::RecordOf(packet, sender.Node);
  // Put waits up to kPutTimeoutMs, and a false result is passed back as not taken.
  return record && mail_->Put(*record);
}

void TTambloNetwork::MailPass() {
  NetworkMail::Record record{};
  // Without a link the slice is 50 ms. The same value serves as both the total wait and the slice,
  // so one pass waits at most one slice.
  const int slice = link_ ? link_->Timing().StopCheckMs : 50;
  if (!console::TakeMail(mail_->Box(), record.data(), slice, stop_, slice)) return;
  // When no event is set, the record is taken and dropped.
  if (onMail_) onMail_(*this, record);
}

int TTambloNetwork::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  AddCaptionColumn(list, *this);
  return 1;
}

std::int32_t TTambloNetwork::CanDo(std::int32_t operation, TVornObject* object, std::int32_t a, std::int32_t depth) {
  if (operation == cdDeleteSub || operation == cdNoCreate) return 1;
  return TVornnetObject::CanDo(operation, object, a, depth);
}

TTambloConn* TTambloNetwork::FindConn(const console::IpxNode& node) const {
  // A linear search by peer node, in which the first match wins.
  for (std::int32_t index = 0; index < SubCount(); ++index) {
    auto* connection = dynamic_cast<TTambloConn*>(SubAt(index));
    if (connection && connection->PeerNode() == node) return connection;
  }
  return nullptr;
}

TTambloConn* TTambloNetwork::AddConn(const console::IpxNode& node, std::uint8_t role) {
  TTambloConn* connection = Create<TTambloConn>();
  connection->SetPeerNode(node);
  connection->SetNetworkNumber(number_);
  connection->SetRole(role);
  // The peer joins the mail set before the connection joins the tree. NetworkMail has no way to
  // remove it again.
  mail_->AddPeer(node);
  AddSub(connection, true);
  return connection;
}

}  // namespace kyt
