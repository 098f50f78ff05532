#pragma once
// Registers the DasHard interface class under its type id, together with the connections'.
namespace kyt {
void RegisterDasHardTypes();
}
