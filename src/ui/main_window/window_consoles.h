#pragma once
// The window's consoles: the console link on the chosen interface and the row of the console
// networks heard on it ("Tamblo Net N" rows holding their consoles), whose counters are refreshed
// once a second. The link must outlive the row: the window destroys this object after its tree.
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/dispatcher.h"
#include "platform/ipv4_address.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"

namespace kyt {

namespace console {
class ConsoleLink;
}
class TTambloNetworks;
class TVornObject;

class TWindowConsoles {
 public:
  struct Platform {
    platform::UdpSocketFactory& Sockets;
    platform::Dispatcher& Dispatcher;
    platform::TimerFactory& Timers;
    const platform::Clock& Clock;
    std::optional<platform::Ipv4Address> Interface;  // none: the first interface with broadcast
  };

  // Creates the row under `root` and starts listening; when that fails the row's name says so.
  TWindowConsoles(TVornObject& root, const Platform& platform);
  ~TWindowConsoles();

  TTambloNetworks& Networks() const { return *networks_; }

 private:
  std::unique_ptr<console::ConsoleLink> link_;
  TTambloNetworks* networks_;  // owned by the root
  std::unique_ptr<platform::Timer> refresh_;
};

}  // namespace kyt
