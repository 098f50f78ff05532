/*
 * Implements the streamable root. The type id is looked up once and cached, loading and storing
 * default to no-ops, a clone is a write-then-read round trip through a memory stream, and
 * destruction goes through Free.
 */
#include "model/sobject.h"

#include <typeindex>

#include "model/class_registry.h"
#include "model/object_stream.h"

namespace kyt {

std::int32_t TSobject::TypeId() const {
  // Because typeid on *this names the dynamic class, a derived object resolves to its own id.
  if (typeId_ < 0) typeId_ = TypeOfClass(typeid(*this));
  return typeId_;
}

void TSobject::Load(TSReader&) {}
void TSobject::Load16(TSReader& reader) { Load(reader); }
void TSobject::Store16(TSWriter& writer) { Store(writer); }
void TSobject::Store(TSWriter&) {}

Owned<TSobject> TSobject::Clone() {
  TSWriter writer;
  writer.Put(this);
  const std::vector<std::uint8_t> bytes = writer.TakeBytes();
  TSReader reader(bytes);
  return reader.Get();
}

void TSobject::Free(TSobject* object) {
  if (!object) return;
  object->BeforeDestruction();
  delete object;
}

}  // namespace kyt
