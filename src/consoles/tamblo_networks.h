#pragma once
// The console networks heard on the link, named after this computer. It listens on the broadcast
// (kind 3) channel of each network it is told to: an announcement there (an 18-byte header and the
// 192-byte record, nothing more) creates the network and the console through Autocreate, on the
// main thread; other packets are broadcast mail for an active network.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "console/vcomm.h"
#include "consoles/tamblo_network.h"
#include "consoles/wox_connection.h"
#include "network_object/vornnet_object.h"

namespace kyt {

class TTambloNetworks : public TVornnetObject, public TConsoleLinkHost {
 public:
  // Networks listened on unless told otherwise.
  static constexpr std::uint8_t kDefaultNetworks = 16;

  TTambloNetworks();
  ~TTambloNetworks() override;
  void BeforeDestruction() override;

  // Opens the broadcast channels of these networks on the link, which must outlive this object.
  void Start(console::ConsoleLink& link, const std::vector<std::uint8_t>& networks);
  console::ConsoleLink* ConsoleLinkOf() override { return link_; }

  // The name announcements from this computer carry (default: the computer's name).
  void SetComputerName(std::string name);
  // What every console created from now on is given; switched on at once when `switchOn`.
  void SetNewConsoles(TWOXConnection::Events events, bool switchOn);
  // What every network created from now on hands its mail to (on its "BrReceive" worker).
  void SetNewNetworksMail(TTambloNetwork::MailEvent event) { newMail_ = std::move(event); }

  // From an announcement: the network and console, created when missing, with the announced name
  // and the time; none for this computer's own name and for the ignored kinds. Main thread.
  TTambloConn* Autocreate(const console::IpxNode& sender, std::span<const std::uint8_t> record);
  TTambloConn* FindConn(const console::IpxNode& node) const;
  TTambloNetwork* FindNetwork(std::uint8_t number) const;
  bool ConnectToServer() { return false; }

  // Broadcast mail of this network goes to `mail` from now on (none: no longer).
  void SetNetworkMail(std::uint8_t number, std::shared_ptr<NetworkMail> mail);

  // Announcements heard so far (each handed to the main thread before it is counted).
  std::uint64_t AnnouncementsHeard() const { return announcementsHeard_.load(); }

  // Tells every console's watchers that its counters may have moved (main thread).
  void RefreshCounters();
  std::string GetCaption() override;
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;

  // Every console of every network, in tree order.
  std::vector<TTambloConn*> Consoles() const;

  std::int32_t CanDo(std::int32_t operation, TVornObject* object = nullptr, std::int32_t a = 0,
                     std::int32_t depth = 0) override;

 private:
  void StopListening();
  // On a broadcast channel's worker.
  bool BroadcastArrived(std::uint8_t network, std::span<const std::uint8_t> packet, const console::IpxAddress& sender);
  void RestartConsole(const console::IpxNode& node);

  console::ConsoleLink* link_ = nullptr;
  std::string computerName_;
  TWOXConnection::Events newEvents_;
  bool switchNewOn_ = false;
  TTambloNetwork::MailEvent newMail_;
  std::map<std::uint8_t, std::unique_ptr<console::TVComm>> listeners_;
  mutable std::mutex mailMutex_;
  std::map<std::uint8_t, std::shared_ptr<NetworkMail>> activeMail_;  // networks that take broadcast mail
  std::atomic<std::uint64_t> announcementsHeard_{0};
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace kyt
