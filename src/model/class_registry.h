#pragma once
// The process-wide class registry: type id -> class (a factory and a display name), and back.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "model/sobject.h"

namespace kyt {

struct TSobjRegister {
  std::int32_t TypeId = 0;
  std::type_index RegClass = typeid(void);
  std::function<TSobject*()> Factory;  // default-constructs; the reader then calls Load
  std::string RegName;
};

// Registers a class under a type id; the first registration of an id stays in force.
void RegisterType(std::int32_t typeId, std::type_index cls, std::function<TSobject*()> factory,
                  std::string name = {});

template <class T>
void RegisterType(std::int32_t typeId, std::string name = {}) {
  RegisterType(typeId, typeid(T), [] { return static_cast<TSobject*>(new T()); }, std::move(name));
}

// The registration of a type id, or none. The record stays valid until a registration scope that
// began before it was registered ends.
const TSobjRegister* ClassOfType(std::int32_t typeId);
// The type id registered for exactly this class (no inheritance); 0 when none.
std::int32_t TypeOfClass(std::type_index cls);
// The registered display name; "??" for an unregistered id.
std::string TypeName(std::int32_t typeId);

// Puts the registry back, when it ends, to the registrations it held when it began: whatever was
// registered within the scope is forgotten. Test programs run each test inside one, so that test
// classes registered under a real class's type id (or the real classes themselves) stay with the
// test that registered them. Scopes nest; end them in reverse order, on the thread that registers.
class TRegistrationScope {
 public:
  TRegistrationScope();
  ~TRegistrationScope();
  TRegistrationScope(const TRegistrationScope&) = delete;
  TRegistrationScope& operator=(const TRegistrationScope&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// The unqualified C++ class name of a type ("TVornObject"), for messages and fallback captions.
std::string ClassNameOf(const std::type_info& type);

}  // namespace kyt
