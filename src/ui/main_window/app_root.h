#pragma once
// The invisible root of the main window's tree: it holds the window's top-level rows (the node
// collection and the Ethernet outputs), which may be neither deleted nor given siblings.
#include "model/vorn_object.h"

namespace kyt {

class TAppRoot final : public TVornObject {
 public:
  TAppRoot() { EnsureSubObjects(); }

  std::int32_t CanDo(std::int32_t operation, TVornObject* object = nullptr, std::int32_t a = 0,
                     std::int32_t depth = 0) override {
    if (operation == cdDeleteSub || operation == cdNoCreate) return 1;
    return TVornObject::CanDo(operation, object, a, depth);
  }
};

}  // namespace kyt
