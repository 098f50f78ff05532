/*
 * Decides whether a socket benchmark may run: only when every network interface is loopback;
 * otherwise the refusal names the program on stderr.
 */
#include "loopback_only.h"

#include <QNetworkInterface>
#include <cstdio>

namespace kyt::bench {

bool OnlyLoopbackHere() {
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces())
    if (!(interface.flags() & QNetworkInterface::IsLoopBack)) return false;
  // An empty interface list also counts as loopback only.
  return true;
}

bool RefusedOutsidePrivateNetwork(const char* program) {
  if (OnlyLoopbackHere()) return false;
  std::fprintf(stderr,
               "%s opens real sockets and this network has more than loopback: run it inside a private network "
               "namespace (make bench, or tools/netns-run)\n",
               program);
  return true;
}

}  // namespace kyt::bench
