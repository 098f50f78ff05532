#include "kyt/register_kyt.h"

#include "kyt/kyt_boxes.h"
#include "model/class_registry.h"

namespace kyt {

void RegisterKytTypes() {
  RegisterType<TKytBox>(KytBoxTypeId);
  RegisterType<TKytBoxes>(KytBoxesTypeId);
}

}  // namespace kyt
