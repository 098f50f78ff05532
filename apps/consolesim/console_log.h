#pragma once
// consolesim's log: one JSON object a line, written from the main thread and the link's workers
// alike (each line whole).
#include <cstdint>
#include <mutex>
#include <ostream>
#include <span>
#include <string>

#include "console/vsocket.h"

namespace kyt::consolesim {

class ConsoleLog {
 public:
  // No stream: nothing is written.
  explicit ConsoleLog(std::ostream* out) : out_(out) {}

  // {"timeMs":5,"console":"Desk 1","from":"127.0.0.1:16615","to":"127.0.2.1:18659","length":30,
  //  "type":4,"hex":"..."}: a packet a console's socket received; hex holds at most its first 32 bytes.
  void Packet(std::int64_t timeMs, const std::string& console, const console::IpxAddress& to,
              const console::SocketActivity& activity);
  // {"timeMs":5,"console":"Desk 1","event":"stream","peer":"00007F000001","value":102400}
  void Event(std::int64_t timeMs, const std::string& console, const std::string& event, const std::string& peer,
             std::uint64_t value);

  static std::string EndpointText(const console::IpxAddress& address);

 private:
  void Write(const std::string& line);

  std::ostream* out_;
  std::mutex mutex_;
};

}  // namespace kyt::consolesim
