/*
 * Fills the class registry with the object model's types and then with the network object and the
 * DMX data types, each under its type id.
 */
#include "connections/register_connections.h"

#include "dmx/dmx_area.h"
#include "dmx/dmx_block.h"
#include "dmx/dmx_type_ids.h"
#include "dmx/source_list.h"
#include "model/class_registry.h"
#include "model/register_model.h"
#include "network_object/vornnet_object.h"

namespace kyt {

void RegisterConnectionTypes() {
  // This runs first, so the object model's classes are in the registry before the types listed
  // below are added.
  RegisterModelTypes();
  RegisterType<TVornnetObject>(VornnetObjectTypeId);
  RegisterType<TDmxBlock>(DmxBlockTypeId, "DMX Block");
  RegisterType<TDmxArea>(DmxAreaTypeId);
  RegisterType<TAcnDevs>(AcnDevsTypeId);
  RegisterType<TDeviceRef>(DeviceRefTypeId);
}

}  // namespace kyt
