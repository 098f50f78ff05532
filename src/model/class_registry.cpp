#include "model/class_registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <unordered_map>

namespace kyt {
namespace {

// Registration happens at start-up; lookups may come from any thread afterwards.
struct Registry {
  std::shared_mutex mutex;
  std::map<std::int32_t, TSobjRegister> byId;  // ordered, so "first match in id order" is the lowest id
  std::unordered_map<std::type_index, std::int32_t> byClass;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterType(std::int32_t typeId, std::type_index cls, std::function<TSobject*()> factory, std::string name) {
  Registry& r = TheRegistry();
  std::unique_lock lock(r.mutex);
  auto [it, inserted] = r.byId.try_emplace(typeId);
  if (!inserted) return;
  it->second = TSobjRegister{typeId, cls, std::move(factory), std::move(name)};
  auto [cit, classNew] = r.byClass.try_emplace(cls, typeId);
  if (!classNew && typeId < cit->second) cit->second = typeId;
}

const TSobjRegister* ClassOfType(std::int32_t typeId) {
  Registry& r = TheRegistry();
  std::shared_lock lock(r.mutex);
  auto it = r.byId.find(typeId);
  return it == r.byId.end() ? nullptr : &it->second;  // map nodes stay put until removed
}

std::int32_t TypeOfClass(std::type_index cls) {
  Registry& r = TheRegistry();
  std::shared_lock lock(r.mutex);
  auto it = r.byClass.find(cls);
  return it == r.byClass.end() ? 0 : it->second;
}

std::string TypeName(std::int32_t typeId) {
  const TSobjRegister* reg = ClassOfType(typeId);
  return reg ? reg->RegName : "??";
}

// Registrations are never replaced, so the ids the scope began with are enough to find what was
// added since; only the class-to-id map can change for a class registered before.
struct TRegistrationScope::Saved {
  std::set<std::int32_t> ids;
  std::unordered_map<std::type_index, std::int32_t> byClass;
};

TRegistrationScope::TRegistrationScope() : saved_(std::make_unique<Saved>()) {
  Registry& r = TheRegistry();
  std::shared_lock lock(r.mutex);
  for (const auto& entry : r.byId) saved_->ids.insert(entry.first);
  saved_->byClass = r.byClass;
}

TRegistrationScope::~TRegistrationScope() {
  Registry& r = TheRegistry();
  std::unique_lock lock(r.mutex);
  // The records from before the scope stay where they are, with the addresses ClassOfType gave out.
  std::erase_if(r.byId, [&](const auto& entry) { return !saved_->ids.contains(entry.first); });
  r.byClass = std::move(saved_->byClass);
}

std::string ClassNameOf(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
  if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

}  // namespace kyt
