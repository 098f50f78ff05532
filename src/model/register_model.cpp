/*
 * Binds each model class to a fixed stream type id. Object records carry these ids, so changing
 * one makes existing streams load a different class or none.
 */
#include "model/register_model.h"

#include "model/class_registry.h"
#include "model/collections.h"
#include "model/real_time.h"
#include "model/vorn_object.h"

namespace kyt {

void RegisterModelTypes() {
  RegisterType<TSobject>(1);
  RegisterType<TSCollection>(2);
  RegisterType<TSortedCollection>(3);
  RegisterType<TWordIdColl>(4);
  RegisterType<TTempSortedCollection>(5);
  RegisterType<TVornObject>(101);
  RegisterType<TRealTime>(103);
}

}  // namespace kyt
