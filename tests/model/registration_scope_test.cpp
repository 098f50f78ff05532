// The class registry's scopes: what is registered inside one is forgotten when it ends, and what
// was there before is left exactly as it was.
#include <gtest/gtest.h>

#include <typeindex>

#include "model/class_registry.h"
#include "model_test_support.h"

namespace kyt::test {
namespace {

// Ids of this file, away from the model tests' own.
constexpr std::int32_t ScopedProbeTypeId = 9051;
constexpr std::int32_t LowerProbeTypeId = 8051;

class TScopedProbe : public TVornObject {};

class RegistrationScopeTest : public ModelTest {};

TEST_F(RegistrationScopeTest, ARegistrationMadeInsideIsForgottenAtTheEnd) {
  {
    TRegistrationScope scope;
    RegisterType<TScopedProbe>(ScopedProbeTypeId, "scoped");
    ASSERT_NE(ClassOfType(ScopedProbeTypeId), nullptr);
    EXPECT_EQ(TypeOfClass(typeid(TScopedProbe)), ScopedProbeTypeId);
  }
  EXPECT_EQ(ClassOfType(ScopedProbeTypeId), nullptr);
  EXPECT_EQ(TypeOfClass(typeid(TScopedProbe)), 0);
  EXPECT_EQ(TypeName(ScopedProbeTypeId), "??");
}

TEST_F(RegistrationScopeTest, EarlierRecordsStayAtTheirAddresses) {
  const TSobjRegister* before = ClassOfType(ProbeTypeId);
  ASSERT_NE(before, nullptr);
  {
    TRegistrationScope scope;
    RegisterType<TScopedProbe>(ProbeTypeId);  // taken already: changes nothing
  }
  EXPECT_EQ(ClassOfType(ProbeTypeId), before);
  EXPECT_EQ(before->RegClass, std::type_index(typeid(TProbe)));
}

TEST_F(RegistrationScopeTest, AClassGivenALowerIdInsideGetsItsOldIdBack) {
  ASSERT_EQ(TypeOfClass(typeid(TProbe)), ProbeTypeId);
  {
    TRegistrationScope scope;
    RegisterType<TProbe>(LowerProbeTypeId);
    EXPECT_EQ(TypeOfClass(typeid(TProbe)), LowerProbeTypeId);
  }
  EXPECT_EQ(TypeOfClass(typeid(TProbe)), ProbeTypeId);
  EXPECT_EQ(ClassOfType(LowerProbeTypeId), nullptr);
}

TEST_F(RegistrationScopeTest, NestedScopesEndOneLevelAtATime) {
  TRegistrationScope outer;
  RegisterType<TScopedProbe>(ScopedProbeTypeId);
  {
    TRegistrationScope inner;
    RegisterType<TScopedProbe>(LowerProbeTypeId);
  }
  EXPECT_EQ(ClassOfType(LowerProbeTypeId), nullptr);
  ASSERT_NE(ClassOfType(ScopedProbeTypeId), nullptr);
  EXPECT_EQ(TypeOfClass(typeid(TScopedProbe)), ScopedProbeTypeId);
}

}  // namespace
}  // namespace kyt::test
