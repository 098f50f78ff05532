/*
 * Lists, for an output protocol wrapper, the blocks of its data area in index order; any other
 * object, null, or a wrapper without an area gives an empty list.
 */
#include "ui/windows/offered_blocks.h"

#include <cstdint>

#include "dmx/dmx_area.h"
#include "ethernet_dmx/ether_output_protocol.h"

namespace kyt {

std::vector<TVornObject*> OfferedBlocks(TVornObject* object) {
  auto* wrapper = dynamic_cast<TEtherOutputProtocol*>(object);
  TDmxArea* area = wrapper ? wrapper->DataArea() : nullptr;
  std::vector<TVornObject*> blocks;
  for (std::int32_t i = 0; area && i < area->BlockCount(); ++i) blocks.push_back(area->Block(i));
  return blocks;
}

}  // namespace kyt
