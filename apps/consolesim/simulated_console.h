#pragma once
// One simulated console on its own loopback address: its own link endpoint, a console network
// with a connection to every node that asks to connect, announcements on a timer, and streams
// and mail sent when asked (command 100) or on a timer.
#include <cstdint>
#include <memory>
#include <string>

#include "console/console_link.h"
#include "console_log.h"
#include "consoles/tamblo_networks.h"
#include "platform/timer.h"

namespace kyt::consolesim {

class SimulatedConsole {
 public:
  // Command 100 asks for a stream (value3: its size, 0 for the default) and three mail records.
  static constexpr std::uint32_t kStreamRequest = 100;
  static constexpr std::uint16_t kStreamKind = 5;
  static constexpr std::uint16_t kMailKind = 200;
  static constexpr int kMailRecords = 3;

  struct Config {
    std::string Name;
    platform::Ipv4Address Address;
    std::uint8_t Network = 1;
    std::uint8_t Role = 4;
  };
  struct Settings {
    std::int64_t AnnounceIntervalMs = 1000;
    std::size_t StreamSize = 100 * 1024;
    std::int64_t StreamIntervalMs = 0;
    ConsoleLog* Log = nullptr;
  };

  SimulatedConsole(Config config, Settings settings, console::ConsoleLink::Services services,
                   platform::TimerFactory& timers);
  ~SimulatedConsole();
  SimulatedConsole(const SimulatedConsole&) = delete;
  SimulatedConsole& operator=(const SimulatedConsole&) = delete;

  // Opens the sockets and starts announcing; false with the reason when a socket cannot be opened.
  bool Start(std::string& error);
  void Announce();
  const Config& GetConfig() const { return config_; }
  console::IpxNode Node() const { return link_.OwnNode(); }
  TTambloNetworks& Networks() { return *networks_; }

 private:
  void AddPeer(const console::IpxNode& node);
  void Watch(console::TVComm* channel);
  void SendStreamAndMail(TTambloConn& peer, std::size_t size);
  void SendToEveryPeer();
  std::int64_t Now() const { return services_.Clock.NowMs(); }
  TWOXConnection::Events PeerEvents();

  Config config_;
  Settings settings_;
  console::ConsoleLink::Services services_;
  platform::TimerFactory& timers_;
  console::ConsoleLink link_;
  Owned<TTambloNetworks> networks_;
  TTambloNetwork* network_ = nullptr;
  std::unique_ptr<platform::Timer> announceTimer_;
  std::unique_ptr<platform::Timer> streamTimer_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace kyt::consolesim
