#pragma once
// Classes and a fixture shared by the connection and DMX tests: connections and an adapter that can
// be streamed, a root that resolves unique ids, and a manual clock every object below it reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "connections/connection.h"
#include "connections/dmx_adapter.h"
#include "connections/register_connections.h"
#include "dmx/dmx_area.h"
#include "dmx/dmx_block.h"
#include "model/class_registry.h"
#include "model/model_test_support.h"
#include "platform/fake/manual_clock.h"

namespace kyt::test {

// Test type ids of this folder start at 9100, away from the system's and the model tests' own.
inline constexpr std::int32_t TestConnectionTypeId = 9101;
inline constexpr std::int32_t TestAdapterTypeId = 9102;
inline constexpr std::int32_t IdRootTypeId = 9103;
// Borrows the type id of the Ethernet outputs wrapper, which has a network picture (0).
inline constexpr std::int32_t PicturedConnectionTypeId = 318;

class TTestConnection : public TConnection {};
class TPicturedConnection : public TConnection {};

class TTestAdapter : public TDmxAdapter {
 public:
  int Starts = 0;
  void Start() override { ++Starts; }
};

// A root that manages unique ids, as the network link's roots do: its sub-objects are found by id.
class TIdRoot : public TVornnetObject {
 public:
  TVornObject* AddWithId(TVornObject* child, std::uint32_t id) {
    EnsureSubObjects();
    child->SetUniqueId(id);
    InsertSubAt(child, SubCount(), false);
    byId_[id] = child;
    return child;
  }
  TVornObject* FindByUniqueId(std::uint32_t id, std::uint32_t) override {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
  }

 private:
  std::map<std::uint32_t, TVornObject*> byId_;
};

inline void RegisterConnectionTestTypes() {
  RegisterConnectionTypes();
  RegisterType<TTestConnection>(TestConnectionTypeId);
  RegisterType<TTestAdapter>(TestAdapterTypeId);
  RegisterType<TIdRoot>(IdRootTypeId);
  RegisterType<TPicturedConnection>(PicturedConnectionTypeId);
}

// The classes are registered, announcements are recorded, and objects made with Make read the
// manual clock, which starts at 1000 s.
class ConnectionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterConnectionTestTypes(); }

  template <class T>
  Owned<T> Make(const std::string& name = {}) {
    Owned<T> object = MakeOwned<T>();
    object->SetName(name);
    object->SetClock(&clock);
    return object;
  }

  platform::ManualClock clock{1'000'000};
  AnnounceRecorder recorder;
};

}  // namespace kyt::test
