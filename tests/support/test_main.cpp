// The main of every test program. Each test suite, and each test within it, runs inside a class
// registry scope: classes a suite or a test registers (test doubles under a real class's type id,
// or the real classes themselves) are gone when it ends. So a program may hold suites that would
// clash, and running it whole gives the same results as CTest, which runs one test per process.
#include <gtest/gtest.h>

#include <optional>

#include "model/class_registry.h"

namespace {

class RegistrationScopes final : public testing::EmptyTestEventListener {
 public:
  void OnTestSuiteStart(const testing::TestSuite&) override { suite_.emplace(); }
  void OnTestStart(const testing::TestInfo&) override { test_.emplace(); }
  void OnTestEnd(const testing::TestInfo&) override { test_.reset(); }
  void OnTestSuiteEnd(const testing::TestSuite&) override { suite_.reset(); }

 private:
  std::optional<kyt::TRegistrationScope> suite_;
  std::optional<kyt::TRegistrationScope> test_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new RegistrationScopes);
  return RUN_ALL_TESTS();
}
