/*
 * Registers the three console classes under their type ids, after the connection types they build
 * on.
 */
#include "consoles/register_consoles.h"

#include "connections/register_connections.h"
#include "consoles/console_type_ids.h"
#include "consoles/tamblo_networks.h"
#include "model/class_registry.h"

namespace kyt {

void RegisterConsoleTypes() {
  // Connection types go first, because TTambloConn derives from TWOXConnection.
  RegisterConnectionTypes();
  RegisterType<TTambloConn>(TambloConnTypeId);
  RegisterType<TTambloNetwork>(TambloNetworkTypeId);
  RegisterType<TTambloNetworks>(TambloNetworksTypeId);
}

}  // namespace kyt
