#pragma once
// Tests on real sockets run only where loopback is the sole network interface, that is inside
// a private network namespace, so nothing they send can reach a real network.
#include <QNetworkInterface>

namespace kyt::platform {

inline bool OnlyLoopbackInterfaces() {
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    if (!(interface.flags() & QNetworkInterface::IsLoopBack)) return false;
  }
  return true;
}

inline constexpr const char* kNeedsPrivateNetwork =
    "needs a private network namespace with loopback only (tools/netns-run)";

}  // namespace kyt::platform
