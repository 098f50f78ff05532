/*
 * Listens for console announcements and broadcast mail, and builds the tree of networks and
 * consoles from them. Start opens one kind 3 channel per network number. Each packet arrives in
 * BroadcastArrived on that channel's worker, which posts announcements and restart notices to the
 * main thread. Other mail is copied into the NetworkMail that an active network registered through
 * SetNetworkMail. On the main thread, Autocreate makes any missing network and console, and
 * RestartConsole switches a connected console off and on. Posted work holds a weak pointer to
 * alive_, so it does nothing once this object is destroyed.
 */
#include "consoles/tamblo_networks.h"

#include "console/announcement.h"
#include "consoles/console_type_ids.h"
#include "model/caption_column.h"

namespace kyt {
namespace {

constexpr int kBroadcastKind = 3;
// Broadcast mail with this value at byte 18, and one of the two at byte 30, tells that the console
// started again: its connection is switched off and on.
constexpr std::uint16_t kRestartMail = 33;
constexpr std::uint16_t kRestartValue1 = 34;
constexpr std::uint16_t kRestartValue2 = 49;
constexpr std::size_t kRestartValueOffset = 30;

}  // namespace

TTambloNetworks::TTambloNetworks() : computerName_(ComputerName()) {
  // Without a computer name, the collection is named "Consoles".
  SetName(computerName_.empty() ? "Consoles" : computerName_);
  EnsureSubObjects();
}

TTambloNetworks::~TTambloNetworks() { StopListening(); }

void TTambloNetworks::BeforeDestruction() {
  StopListening();
  TVornnetObject::BeforeDestruction();
}

void TTambloNetworks::StopListening() { listeners_.clear(); }

void TTambloNetworks::SetComputerName(std::string name) { computerName_ = std::move(name); }

void TTambloNetworks::SetNewConsoles(TWOXConnection::Events events, bool switchOn) {
  newEvents_ = std::move(events);
  switchNewOn_ = switchOn;
}

void TTambloNetworks::Start(console::ConsoleLink& link, const std::vector<std::uint8_t>& networks) {
  link_ = &link;
  for (const std::uint8_t number : networks) {
    // Numbers already listened on are skipped, so calling Start again only adds new networks, and
    // a number listed twice opens one channel.
    if (listeners_.count(number)) continue;
    auto channel = TTambloNetwork::OpenChannel(link, TTambloNetwork::NameOf(number), number, kBroadcastKind);
    // A number with no kind 3 socket is not listened on.
    if (!channel) continue;
    // The captured number tells BroadcastArrived whose mail this is.
    channel->SetReceiveEvent([this, number](std::span<const std::uint8_t> packet, const console::IpxAddress& sender) {
      return BroadcastArrived(number, packet, sender);
    });
    listeners_[number] = std::move(channel);
  }
}

void TTambloNetworks::SetNetworkMail(std::uint8_t number, std::shared_ptr<NetworkMail> mail) {
  // The map is guarded because channel workers read it in BroadcastArrived while SetActive writes
  // it.
  std::lock_guard lock(mailMutex_);
  if (mail) {
    activeMail_[number] = std::move(mail);
  } else {
    activeMail_.erase(number);
  }
}

bool TTambloNetworks::BroadcastArrived(std::uint8_t network, std::span<const std::uint8_t> packet,
                                       const console::IpxAddress& sender) {
  if (!link_ || link_->Closing() || link_->IsLocal(sender.Node)) return false;
  const std::optional<console::PacketHeader> header = console::DecodeHeader(packet);
  if (!header) return false;
  // Only a packet of exactly announcement size and of unacknowledged type counts as an
  // announcement. It is consumed here and never becomes mail.
  if (packet.size() == console::kAnnouncementPacketSize &&
      header->Type == static_cast<std::uint8_t>(console::PacketType::UnacknowledgedData)) {
    // The tree belongs to the main thread: the record goes there, to an object that may be gone.
    std::vector<std::uint8_t> record(packet.begin() + console::kHeaderSize, packet.end());
    // The lambda captures its own copies of the node and the record, so it needs nothing from the
    // packet when it runs.
    link_->Dispatcher().Post([weak = std::weak_ptr<int>(alive_), this, node = sender.Node, record] {
      if (!weak.expired()) Autocreate(node, record);
    });
    announcementsHeard_.fetch_add(1);
    return true;
  }
  // A restart notice is acted on and is still passed on as mail below.
  if (NetworkMail::U16At(packet, console::kHeaderSize) == kRestartMail) {
    const std::uint16_t value = NetworkMail::U16At(packet, kRestartValueOffset);
    // For example, 33 at byte 18 with 49 at byte 30 posts a restart, while 33 with any other value
    // at byte 30 does nothing extra.
    if (value == kRestartValue1 || value == kRestartValue2) {
      link_->Dispatcher().Post([weak = std::weak_ptr<int>(alive_), this, node = sender.Node] {
        if (!weak.expired()) RestartConsole(node);
      });
    }
  }
  // The shared pointer is copied under the lock and used after it, so Put runs without holding the
  // lock. A network switched inactive in the meantime still receives this one record.
  std::shared_ptr<NetworkMail> mail;
  {
    std::lock_guard lock(mailMutex_);
    const auto found = activeMail_.find(network);
    if (found != activeMail_.end()) mail = found->second;
  }
  const std::optional<NetworkMail::Record> record = NetworkMail::RecordOf(packet, sender.Node);
  // No active network, or a packet too short for a header, means the packet is not taken.
  return mail && record && mail->Put(*record);
}

void TTambloNetworks::RestartConsole(const console::IpxNode& node) {
  TTambloConn* connection = FindConn(node);
  // Unknown consoles and consoles that are not connected are left alone.
  if (!connection || !connection->IsConnected()) return;
  connection->SetWanted(false);
  connection->SetWanted(true);
}

TTambloConn* TTambloNetworks::Autocreate(const console::IpxNode& sender, std::span<const std::uint8_t> record) {
  const std::optional<console::Announcement> announcement = console::DecodeAnnouncement(record);
  if (!announcement || !link_) return nullptr;
  // Announcements carrying this computer's own name do not become consoles.
  if (announcement->Name == computerName_ || console::IsIgnoredAnnouncementKind(announcement->Kind)) return nullptr;
  TTambloNetwork* network = FindNetwork(announcement->Network);
  if (!network) {
    network = Create<TTambloNetwork>();
    // The announced kind becomes the network's value, narrowed to 8 bits.
    network->Setup(*link_, announcement->Network, static_cast<std::uint8_t>(announcement->Kind));
    // Only networks created after SetNewNetworksMail get that event; networks created earlier keep
    // the one they had.
    network->SetOnMail(newMail_);
    AddSub(network, true);
  }
  TTambloConn* connection = network->FindConn(sender);
  // A console is matched by sender node only within the announced network, so the same node on
  // another network becomes a separate console.
  const bool created = connection == nullptr;
  if (created) {
    connection = network->AddConn(sender, announcement->Role);
    connection->SetEvents(newEvents_);
  }
  // A rename raises a field change, so the row shows the new name.
  if (connection->GetName() != announcement->Name) {
    connection->SetName(announcement->Name);
    connection->FieldChanged(FK_Undefined, 0, false);
  }
  connection->NoteAnnounced(link_->Clock().NowMs());
  // Only new consoles are switched on; a console that announces itself again keeps its wanted
  // state.
  if (created && switchNewOn_) connection->SetWanted(true);
  return connection;
}

TTambloNetwork* TTambloNetworks::FindNetwork(std::uint8_t number) const {
  // A linear search over the subobjects that skips other types; the first match wins.
  for (std::int32_t index = 0; index < SubCount(); ++index) {
    auto* network = dynamic_cast<TTambloNetwork*>(SubAt(index));
    if (network && network->NetworkNumber() == number) return network;
  }
  return nullptr;
}

TTambloConn* TTambloNetworks::FindConn(const console::IpxNode& node) const {
  // Networks are searched in tree order, and the first network holding the node wins.
  for (std::int32_t index = 0; index < SubCount(); ++index) {
    auto* network = dynamic_cast<TTambloNetwork*>(SubAt(index));
    if (!network) continue;
    if (TTambloConn* connection = network->FindConn(node)) return connection;
  }
  return nullptr;
}

std::vector<TTambloConn*> TTambloNetworks::Consoles() const {
  std::vector<TTambloConn*> consoles;
  for (std::int32_t index = 0; index < SubCount(); ++index) {
    auto* network = dynamic_cast<TTambloNetwork*>(SubAt(index));
    if (!network) continue;
    for (std::int32_t at = 0; at < network->SubCount(); ++at) {
      if (auto* connection = dynamic_cast<TTambloConn*>(network->SubAt(at))) consoles.push_back(connection);
    }
  }
  return consoles;
}

void TTambloNetworks::RefreshCounters() {
  // Raises the data bit that TTambloConn::GetParamDefs ties to the counter columns.
  for (TTambloConn* console : Consoles()) console->RaiseData(ConsoleCountersBit);
}

std::string TTambloNetworks::GetCaption() { return "Consoles: " + GetName(); }

int TTambloNetworks::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  AddCaptionColumn(list, *this);
  return 1;
}

std::int32_t TTambloNetworks::CanDo(std::int32_t operation, TVornObject* object, std::int32_t a, std::int32_t depth) {
  if (operation == cdDeleteSub || operation == cdNoCreate) return 1;
  return TVornnetObject::CanDo(operation, object, a, depth);
}

}  // namespace kyt
