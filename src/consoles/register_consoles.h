#pragma once

namespace kyt {

// Registers the console classes under their type ids (and what they build on).
void RegisterConsoleTypes();

}  // namespace kyt
