/*
 * Adds the console networks row under the root, picks the carrier interface, opens the console
 * link on it, starts the networks and refreshes their counters every second. When no interface is
 * found or initialization throws, construction ends early with the row's name saying so and
 * without a refresh timer; the destructor closes the link only if one was made.
 */
#include "ui/main_window/window_consoles.h"

#include <stdexcept>
#include <vector>

#include "console/console_link.h"
#include "consoles/tamblo_networks.h"

namespace kyt {
namespace {

constexpr std::int64_t kRefreshMs = 1000;

}  // namespace

TWindowConsoles::TWindowConsoles(TVornObject& root, const Platform& platform)
    : networks_(Create<TTambloNetworks>()) {
  // Added first, so the row is shown even when no link starts.
  root.AddSub(networks_, false);
  networks_->SetClock(&platform.Clock);
  const std::vector<platform::InterfaceAddress> interfaces = platform.Sockets.InterfaceAddresses();
  const auto chosen = console::ChooseCarrierInterface(interfaces, platform.Interface);
  if (!chosen) {
    networks_->SetName(networks_->GetName() + ", no interface for the console link");
    return;
  }
  link_ = std::make_unique<console::ConsoleLink>(
      console::ConsoleLink::Services{platform.Sockets, platform.Dispatcher, platform.Clock}, *chosen);
  try {
    link_->Global();
  } catch (const std::runtime_error&) {
    networks_->SetName(networks_->GetName() + ", initialization failed");
    return;
  }
  std::vector<std::uint8_t> numbers;
  // Networks 0 up to kDefaultNetworks - 1 are started.
  for (std::uint8_t number = 0; number < TTambloNetworks::kDefaultNetworks; ++number) numbers.push_back(number);
  networks_->Start(*link_, numbers);
  refresh_ = platform.Timers.CreateTimer();
  refresh_->SetIntervalMs(kRefreshMs);
  refresh_->SetCallback([this] { networks_->RefreshCounters(); });
  refresh_->Start();
}

TWindowConsoles::~TWindowConsoles() {
  // The timer goes before the link closes, so no refresh runs against a closed link.
  refresh_.reset();
  if (link_) link_->Close();
}

}  // namespace kyt
