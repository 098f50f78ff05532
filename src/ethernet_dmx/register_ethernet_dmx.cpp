/*
 * Registers each Ethernet DMX class under its type id, some of them with a display name, after
 * first registering the connection types.
 */
#include "ethernet_dmx/register_ethernet_dmx.h"

#include "connections/register_connections.h"
#include "ethernet_dmx/dmx_ether_outputs.h"
#include "ethernet_dmx/dmx_target.h"
#include "ethernet_dmx/ether_type_ids.h"
#include "ethernet_dmx/pathport_net.h"
#include "ethernet_dmx/shownet.h"
#include "ethernet_dmx/shownet_output.h"
#include "ethernet_dmx/vorn_pool_protocol.h"
#include "model/class_registry.h"

namespace kyt {

void RegisterEthernetDmxTypes() {
  // Connection types are registered before any class in this file.
  RegisterConnectionTypes();
  RegisterType<TDmxEtherOutputs>(DmxEtherOutputsTypeId);
  RegisterType<TEtherOutputProtocol>(EtherOutputProtocolTypeId);
  RegisterType<TDmxTarget>(DmxTargetTypeId, "DMX Target");
  RegisterType<TVornPoolProtocol>(VornPoolProtocolTypeId);
  RegisterType<TShowNet>(ShowNetTypeId, "ShowNet");
  RegisterType<TShownetOutput>(ShownetOutputTypeId, "ShowNet Output");
  RegisterType<TPathPortNet>(PathPortNetTypeId);
}

}  // namespace kyt
