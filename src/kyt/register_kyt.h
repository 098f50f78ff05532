#pragma once
// Registers the node classes under their type ids; programs call it at start-up.
namespace kyt {
void RegisterKytTypes();
}
