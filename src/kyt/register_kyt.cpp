#include "kyt/register_kyt.h"

#include "ethernet_dmx/register_ethernet_dmx.h"
#include "kyt/kyt_boxes.h"
#include "model/class_registry.h"

namespace kyt {

void RegisterKytTypes() {
  // The nodes forward DMX through the pool protocol: its classes come with them.
  RegisterEthernetDmxTypes();
  RegisterType<TKytBox>(KytBoxTypeId);
  RegisterType<TKytBoxes>(KytBoxesTypeId);
}

}  // namespace kyt
