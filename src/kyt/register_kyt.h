#pragma once
// Registers the node classes, and the Ethernet DMX classes the nodes use, under their type ids;
// programs call it at start-up.
namespace kyt {
void RegisterKytTypes();
}
