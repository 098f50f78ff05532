#pragma once
// Registers the Ethernet DMX classes (the outputs container, output wrappers, targets and the
// pool, ShowNet and Pathport protocols) under their type ids, together with the connections'.
namespace kyt {
void RegisterEthernetDmxTypes();
}
