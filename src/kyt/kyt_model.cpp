/*
 * Maps each node model to its display name and port count, and picks the two-port model from byte
 * 3 of a MAC.
 */
#include "kyt/kyt_model.h"

namespace kyt {

std::string_view ModelName(KytModel model) {
  switch (model) {
    case KytModel::Kyt2_10: return "KYT2-10";
    case KytModel::Kyt8: return "KYT8";
    case KytModel::Uninitialized: return "Uninitialized";
    case KytModel::Kyt2_10_100: return "KYT2-10/100";
  }
  // Reached only for a value outside the four named models, which gets an empty name.
  return {};
}

int PortCount(KytModel model) {
  switch (model) {
    case KytModel::Kyt2_10:
    case KytModel::Kyt2_10_100: return 2;
    case KytModel::Kyt8: return 8;
    case KytModel::Uninitialized: return 0;
  }
  // Likewise, an unnamed model value counts as having no ports.
  return 0;
}

KytModel TwoPortModelFromMac(const MacAddress& mac) {
  constexpr std::uint8_t kKyt2_10Marker = 0x10;
  return mac[3] == kKyt2_10Marker ? KytModel::Kyt2_10 : KytModel::Kyt2_10_100;
}

}  // namespace kyt
