/*
 * Registers the DasHard USB class under DasHardUsbTypeId after the connection types.
 */
#include "dashard/register_dashard.h"

#include "connections/register_connections.h"
#include "dashard/dashard_usb.h"
#include "model/class_registry.h"

namespace kyt {

void RegisterDasHardTypes() {
  RegisterConnectionTypes();
  RegisterType<TDasHardUSB>(DasHardUsbTypeId);
}

}  // namespace kyt
