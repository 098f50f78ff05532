#pragma once
// Deferred calls: an object asks for its own HandleDeferred to run later on the main thread, from
// the main loop. Both travel through the model's announce hook, which the notification layer
// installs; without it they are refused.
#include <cstdint>

namespace kyt {

class TVornObject;

// Code -1 (as a 16-bit value) asks for HandleDeferred (-1, argument) with the full 32-bit argument;
// any other code for HandleDeferred (code, argument) with both cut to 16 bits. False when no
// notification layer is installed or there is no object.
bool PostDeferred(TVornObject* object, std::int32_t code, std::int32_t argument);
// HandleDeferred (-1, argument).
bool PostDeferredLong(TVornObject* object, std::int32_t argument);

// What a deferred-call notification carries, and how it is taken apart again.
std::intptr_t PackDeferred(std::int32_t code, std::int32_t argument);
std::int32_t DeferredCode(std::intptr_t packed);
std::int32_t DeferredArgument(std::intptr_t packed);

}  // namespace kyt
