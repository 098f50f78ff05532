#pragma once

#include <cstdint>
#include <string_view>

#include "kyt/mac_address.h"

namespace kyt {

// The node models as the node objects number them.
enum class KytModel : std::uint8_t {
  Kyt2_10 = 0,
  Kyt8 = 1,
  Uninitialized = 2,
  Kyt2_10_100 = 3,
};

// "KYT2-10", "KYT8", "Uninitialized", "KYT2-10/100".
std::string_view ModelName(KytModel model);

// 2 for the two-port models, 8 for the KYT8, 0 for an uninitialised node.
int PortCount(KytModel model);

// A two-port status reply does not say which two-port model sent it; byte 3 of the MAC does:
// 0x10 marks a "KYT2-10", anything else a "KYT2-10/100".
KytModel TwoPortModelFromMac(const MacAddress& mac);

}  // namespace kyt
