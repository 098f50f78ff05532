#pragma once
// Registers the object model's own classes under their type ids. Every program calls it at start-up,
// before any object exists; calling it again changes nothing.
namespace kyt {
void RegisterModelTypes();
}
