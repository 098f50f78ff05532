#pragma once
// The USB DMX box models the adapter knows, by USB vendor and product id, in one table. Nothing we
// have fixes these ids: the built-in entries are our own choice, and more can be added with a
// setting ("vvvv:pppp=model" entries, hexadecimal ids, separated by commas or spaces).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kyt {

struct TBoxModel {
  std::uint16_t VendorId = 0;
  std::uint16_t ProductId = 0;
  std::uint8_t Model = 0;      // 2: four ports with MIDI, 3: two ports
  std::uint8_t PortCount = 0;
  bool HasMidi = false;
};

// The built-in table.
const std::vector<TBoxModel>& BuiltInBoxModels();
// What a known model number brings (ports, MIDI); none for an unknown number.
std::optional<TBoxModel> ModelShape(std::uint8_t model);

// Built-in entries followed by those the setting adds. Entries that cannot be read are skipped and
// named in Rejected.
struct TBoxModelTable {
  std::vector<TBoxModel> Models;
  std::vector<std::string> Rejected;

  // The model with both ids, or none.
  const TBoxModel* Find(std::uint16_t vendorId, std::uint16_t productId) const;
  // Whether any model has the product id.
  bool KnowsProduct(std::uint16_t productId) const;
};
TBoxModelTable BoxModelTable(std::string_view extraIds);

// The environment variable that adds ids to the table.
inline constexpr const char* BoxIdsVariable = "KYT_USB_BOX_IDS";

}  // namespace kyt
