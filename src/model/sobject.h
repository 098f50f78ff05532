#pragma once
// The root of every streamable object, and the helpers that create and free such objects.
#include <cstdint>
#include <memory>
#include <utility>

namespace kyt {

class TSReader;
class TSWriter;

class TSobject {
 public:
  TSobject() = default;
  TSobject(const TSobject&) = delete;
  TSobject& operator=(const TSobject&) = delete;
  virtual ~TSobject() = default;

  // The type id under which this object's exact class is registered; 0 when it is not registered.
  std::int32_t TypeId() const;

  // Loading: the class registry default-constructs an object and then calls Load with the reader.
  virtual void Load(TSReader& reader);
  virtual void Load16(TSReader& reader);
  virtual void Store16(TSWriter& writer);
  virtual void Store(TSWriter& writer);

  // Runs once the most-derived constructor has finished (see Create); objects use it for the
  // start-up steps that need virtual dispatch.
  virtual void AfterConstruction() {}
  // Runs just before the object is deleted through Free, while virtual dispatch still works.
  virtual void BeforeDestruction() {}

  // A deep copy, made by writing this object to a memory stream and reading it back.
  std::unique_ptr<TSobject, struct TSobjectDeleter> Clone();

  // The one way objects are destroyed: BeforeDestruction, then delete. Null is ignored.
  static void Free(TSobject* object);

 private:
  mutable std::int32_t typeId_ = -1;  // resolved on first use; classes are registered before objects exist
};

struct TSobjectDeleter {
  void operator()(TSobject* object) const { TSobject::Free(object); }
};

// An owning pointer that frees its object the way collections do.
template <class T>
using Owned = std::unique_ptr<T, TSobjectDeleter>;

// Constructs an object and runs its post-construction step.
template <class T, class... Args>
T* Create(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  object->AfterConstruction();
  return object;
}

template <class T, class... Args>
Owned<T> MakeOwned(Args&&... args) {
  return Owned<T>(Create<T>(std::forward<Args>(args)...));
}

}  // namespace kyt
