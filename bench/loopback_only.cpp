#include "loopback_only.h"

#include <QNetworkInterface>

namespace kyt::bench {

bool OnlyLoopbackHere() {
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces())
    if (!(interface.flags() & QNetworkInterface::IsLoopBack)) return false;
  return true;
}

}  // namespace kyt::bench
