#pragma once
// Registers the classes of connections and DMX data (the network object, DMX blocks, areas, source
// lists and references) under their type ids, together with the object model's own. Every program
// calls it at start-up, before any object exists; calling it again changes nothing.
namespace kyt {
void RegisterConnectionTypes();
}
