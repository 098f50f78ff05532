/*
 * Builds the table of USB box models: built-in entries first, then entries read from a text of
 * "vvvv:pppp=m" items separated by commas, spaces or tabs. An added entry takes its port count and
 * MIDI flag from the built-in entry with the same model number, so only known model numbers can be
 * added. Lookups scan in order, so when ids repeat the first matching entry wins, a built-in one
 * before any added.
 */
#include "usb_dmx/box_models.h"

#include <algorithm>
#include <charconv>

namespace kyt {
namespace {

constexpr std::uint8_t FourPortModel = 2;
constexpr std::uint8_t TwoPortModel = 3;

std::optional<std::uint16_t> HexId(std::string_view text) {
  unsigned value = 0;
  // from_chars in base 16 takes no "0x" prefix: the parse stops at the x, end falls short of the
  // text's end and the id is rejected.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // Ids are 16 bits: "10000" reads as 65536 and is rejected, as are empty text and values too
  // large for unsigned.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// "vvvv:pppp=m"
std::optional<TBoxModel> ParseEntry(std::string_view entry) {
  const std::size_t colon = entry.find(':');
  const std::size_t equals = entry.find('=');
  // Both marks must be present with the colon first; "1=2:3" is rejected, and a second colon lands
  // in the product text and fails there.
  if (colon == std::string_view::npos || equals == std::string_view::npos || equals < colon) return std::nullopt;
  const auto vendor = HexId(entry.substr(0, colon));
  const auto product = HexId(entry.substr(colon + 1, equals - colon - 1));
  const std::string_view modelText = entry.substr(equals + 1);
  // The model number is exactly one character.
  if (!vendor || !product || modelText.size() != 1) return std::nullopt;
  // '2' becomes 2, the four-port shape; a non-digit wraps to a number no built-in entry has, so
  // ModelShape answers none.
  std::optional<TBoxModel> shape = ModelShape(static_cast<std::uint8_t>(modelText[0] - '0'));
  if (!shape) return std::nullopt;
  shape->VendorId = *vendor;
  shape->ProductId = *product;
  return shape;
}

}  // namespace

const std::vector<TBoxModel>& BuiltInBoxModels() {
  static const std::vector<TBoxModel> models{
      {0x4B59, 0x0B02, FourPortModel, 4, true},
      {0x4B59, 0x0B03, TwoPortModel, 2, false},
  };
  return models;
}

std::optional<TBoxModel> ModelShape(std::uint8_t model) {
  for (const TBoxModel& known : BuiltInBoxModels())
    if (known.Model == model) return TBoxModel{0, 0, known.Model, known.PortCount, known.HasMidi};
  return std::nullopt;
}

const TBoxModel* TBoxModelTable::Find(std::uint16_t vendorId, std::uint16_t productId) const {
  for (const TBoxModel& model : Models)
    if (model.VendorId == vendorId && model.ProductId == productId) return &model;
  return nullptr;
}

bool TBoxModelTable::KnowsProduct(std::uint16_t productId) const {
  for (const TBoxModel& model : Models)
    if (model.ProductId == productId) return true;
  return false;
}

TBoxModelTable BoxModelTable(std::string_view extraIds) {
  TBoxModelTable table{BuiltInBoxModels(), {}};
  constexpr std::string_view Separators = ", \t";
  std::size_t position = 0;
  while (position < extraIds.size()) {
    const std::size_t start = extraIds.find_first_not_of(Separators, position);
    if (start == std::string_view::npos) break;
    // With no separator after the entry, find_first_of gives npos and min cuts it to the text's
    // end, so the last entry runs to the end.
    const std::size_t end = std::min(extraIds.find_first_of(Separators, start), extraIds.size());
    const std::string_view entry = extraIds.substr(start, end - start);
    if (const auto model = ParseEntry(entry)) {
      table.Models.push_back(*model);
    } else {
      // The entry is kept as written; e.g. "4b59:0c01=3, bad" adds a two-port model without MIDI
      // and rejects "bad".
      table.Rejected.emplace_back(entry);
    }
    position = end;
  }
  return table;
}

}  // namespace kyt
