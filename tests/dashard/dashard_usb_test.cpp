/*
 * Tests the DasHard USB adapter against a fake driver library loaded with dlopen. The test opens
 * the same library itself, which keeps the call record alive across drivers, and reads recorded
 * calls back as generation, command and parameter. TDasHardUSB adapters get their driver,
 * main-thread dispatcher and manual clock through SetServices. Single output passes run directly
 * on the test thread, and one case starts the adapter's worker and serves its main-thread requests
 * through the fake dispatcher.
 */
#include "dashard/dashard_usb.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <vector>

#include "dashard/register_dashard.h"
#include "dmx/dmx_area.h"
#include "fake_dashard_library.h"
#include "model/sobject.h"
#include "platform/dashard/dlopen_dashard_driver.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/fake/manual_clock.h"

namespace kyt::test {
namespace {

using namespace std::chrono_literals;

struct Call {
  std::int32_t Generation, Command, Parameter;
  bool operator==(const Call&) const = default;
};

// The fake library, opened by the test beside the loader so that its record outlives each driver.
class FakeLibrary {
 public:
  // The handle stays open for the whole fixture, so loading the same path through the loader
  // reuses this copy and its record.
  FakeLibrary() : handle_(dlopen(KYT_FAKE_DASHARD_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {
    reset_ = reinterpret_cast<FakeDasHardResetFunction>(dlsym(handle_, "FakeDasHardReset"));
    calls_ = reinterpret_cast<FakeDasHardCallsFunction>(dlsym(handle_, "FakeDasHardCalls"));
  }
  ~FakeLibrary() { dlclose(handle_); }

  void Reset(std::uint32_t present, std::int32_t send) { reset_(present, send); }
  // At most 64 calls are read. The count the library returns may be larger, so it is clamped to
  // the buffer.
  std::vector<FakeDasHardCall> Recorded() const {
    std::vector<FakeDasHardCall> calls(64);
    calls.resize(std::min(calls_(calls.data(), calls.size()), calls.size()));
    return calls;
  }
  std::vector<Call> Calls() const {
    std::vector<Call> calls;
    for (const FakeDasHardCall& c : Recorded()) calls.push_back({c.Generation, c.Command, c.Parameter});
    return calls;
  }

 private:
  void* handle_;
  FakeDasHardResetFunction reset_ = nullptr;
  FakeDasHardCallsFunction calls_ = nullptr;
};

// Moves the manual clock on by a fixed time on every command, as a slow interface would.
class SlowDriver final : public platform::DasHardDriver {
 public:
  SlowDriver(std::shared_ptr<platform::DasHardDriver> inner, platform::ManualClock& clock, std::int64_t ms)
      : inner_(std::move(inner)), clock_(clock), ms_(ms) {}
  // The clock moves before the inner command runs, so an adapter timing a pass sees each command
  // take ms_ milliseconds.
  std::int32_t Command(std::int32_t command, std::int32_t parameter, std::span<std::uint8_t> buffer) override {
    clock_.Advance(ms_);
    return inner_->Command(command, parameter, buffer);
  }

 private:
  std::shared_ptr<platform::DasHardDriver> inner_;
  platform::ManualClock& clock_;
  std::int64_t ms_;
};

class DasHardTest : public ::testing::Test {
 protected:
  // Registration happens once for the whole suite.
  static void SetUpTestSuite() { RegisterDasHardTypes(); }

  std::shared_ptr<platform::DasHardDriver> LoadFake() {
    platform::DasHardLoadResult loaded = platform::LoadDasHardDriver(KYT_FAKE_DASHARD_LIBRARY);
    EXPECT_TRUE(loaded.Driver) << loaded.Problem;
    return loaded.Driver;
  }

  // An adapter that is not started: the test runs its passes on the main thread.
  Owned<TDasHardUSB> MakeAdapter(std::shared_ptr<platform::DasHardDriver> driver, std::uint8_t index,
                                 bool detected, bool blockEnabled) {
    Owned<TDasHardUSB> adapter = MakeOwned<TDasHardUSB>();
    adapter->SetInterfaceIndex(index);
    adapter->SetServices({.Driver = std::move(driver), .MainThread = &dispatcher, .Clock = &clock});
    adapter->CreateInArea(1, 1);
    // The enabled flag is the detection state that IsEnabled reports. The block then gets four
    // known levels, which are checked later in the send.
    adapter->SetEnabled(detected);
    TDmxBlock* block = adapter->InArea()->Block(0);
    block->SetEnabled(blockEnabled);
    const std::array<std::uint8_t, 4> levels{11, 22, 33, 44};
    block->WriteRange(levels, 0, false);
    return adapter;
  }

  FakeLibrary library;
  platform::FakeDispatcher dispatcher;
  platform::ManualClock clock{5'000};
};

TEST_F(DasHardTest, TheLoaderFindsTheLibraryByVariableOrSettingAndSaysWhyNot) {
  // With the variable unset, the given path is the only source.
  unsetenv(platform::DasHardLibraryVariable);
  EXPECT_TRUE(platform::LoadDasHardDriver(KYT_FAKE_DASHARD_LIBRARY).Driver);

  const platform::DasHardLoadResult missing = platform::LoadDasHardDriver("/nonexistent/libdashard.so");
  EXPECT_FALSE(missing.Driver);
  EXPECT_EQ(missing.Path, "/nonexistent/libdashard.so");
  EXPECT_FALSE(missing.Problem.empty());

  // A library without a command entry is no driver.
  const platform::DasHardLoadResult wrong = platform::LoadDasHardDriver("libm.so.6");
  EXPECT_FALSE(wrong.Driver);
  EXPECT_NE(wrong.Problem.find("no command entry"), std::string::npos) << wrong.Problem;

  // The variable wins over the setting.
  setenv(platform::DasHardLibraryVariable, KYT_FAKE_DASHARD_LIBRARY, 1);
  // A missing path still loads while the variable names the fake library. The variable is unset
  // again so later tests are unaffected.
  EXPECT_TRUE(platform::LoadDasHardDriver("/nonexistent/libdashard.so").Driver);
  unsetenv(platform::DasHardLibraryVariable);
}

TEST_F(DasHardTest, TheNewestEntryDrivesAndEveryEntryIsClosedOnceWhenTheDriverGoes) {
  // Mask 0b101 marks interfaces 0 and 2 as present.
  library.Reset(0b101, 0);
  {
    std::shared_ptr<platform::DasHardDriver> driver = LoadFake();
    std::vector<std::uint8_t> present;
    for (std::uint8_t i = 0; i < DasHardMaxInterfaces; ++i)
      if (DasHardInterfacePresent(*driver, i)) present.push_back(i);
    EXPECT_EQ(present, (std::vector<std::uint8_t>{0, 2}));
    // Clears the record made while probing, so only the calls made when the driver goes remain.
    library.Reset(0b101, 0);
  }
  // Both entries get command 2 exactly once, generation 2 first and then 1.
  EXPECT_EQ(library.Calls(), (std::vector<Call>{{2, 2, 0}, {1, 2, 0}}));
}

TEST_F(DasHardTest, OnePassSendsChecksOrLooksForTheInterface) {
  struct Case {
    const char* name;
    std::uint8_t index;
    bool detected, blockEnabled;
    std::int32_t sendResult;
    std::uint32_t present;
    std::int64_t msPerCommand;
    std::vector<Call> calls;
    std::chrono::milliseconds pause;
    bool detectedAfter;
  };
  // Commands for interface 1 are those of interface 0 plus 100. A pass that sends issues command 4
  // with 512, then the presence check, command 5 with 1. It then pauses 33 ms less the time both
  // commands took: 6 ms each gives 33 − 12 = 21 ms, and 17 ms each takes 34 ms, longer than the
  // period, leaving 10 ms. Passes with the block disabled or the interface undetected pause 50 ms.
  const std::vector<Case> cases = {
      {"block disabled: nothing is sent", 0, true, false, 0, 1, 0, {}, 50ms, true},
      {"sent and present", 0, true, true, 0, 1, 0, {{2, 4, 512}, {2, 5, 1}}, 33ms, true},
      {"the second interface", 1, true, true, 0, 2, 0, {{2, 104, 512}, {2, 105, 1}}, 33ms, true},
      {"a refused send skips the presence check", 0, true, true, -1, 1, 0, {{2, 4, 512}}, 33ms, false},
      {"taken but no presence answer", 0, true, true, 0, 0, 0, {{2, 4, 512}, {2, 5, 1}}, 33ms, false},
      {"the send's time comes off the period", 0, true, true, 0, 1, 6, {{2, 4, 512}, {2, 5, 1}}, 21ms, true},
      {"a send slower than the period", 0, true, true, 0, 1, 17, {{2, 4, 512}, {2, 5, 1}}, 10ms, true},
      {"not detected: looked for, found", 0, false, true, 0, 1, 0, {{2, 5, 1}}, 50ms, true},
      {"not detected: looked for, missing", 0, false, true, 0, 0, 0, {{2, 5, 1}}, 50ms, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the present mask and send result for this case. A send result of -1 makes the adapter
    // skip the presence check and lose detection.
    library.Reset(c.present, c.sendResult);
    auto driver = std::make_shared<SlowDriver>(LoadFake(), clock, c.msPerCommand);
    Owned<TDasHardUSB> adapter = MakeAdapter(driver, c.index, c.detected, c.blockEnabled);
    EXPECT_EQ(adapter->OutputPass(), c.pause);
    EXPECT_EQ(adapter->IsEnabled(), c.detectedAfter);
    EXPECT_EQ(library.Calls(), c.calls);
    const std::vector<FakeDasHardCall> recorded = library.Recorded();
    // The first recorded call, when it is a send to any interface, carried the four levels written
    // by MakeAdapter.
    if (!recorded.empty() && recorded[0].Command % 100 == DasHardSendCommand) {
      EXPECT_EQ(std::vector<std::uint8_t>(recorded[0].FirstSlots, recorded[0].FirstSlots + 4),
                (std::vector<std::uint8_t>{11, 22, 33, 44}));
    }
    adapter.reset();
    library.Reset(0, 0);  // the driver's close commands are not this case's business
  }
}

// Runs what the worker hands to the main thread until the condition holds.
template <class Condition>
bool DeliverUntil(platform::FakeDispatcher& dispatcher, Condition condition) {
  // Gives up after ten seconds, so a worker that never delivers fails the test instead of hanging
  // it.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Blocks until the worker hands something over, then runs it on this thread.
    dispatcher.WaitForPending();
    dispatcher.RunPending();
  }
  return true;
}

TEST_F(DasHardTest, TheWorkerFindsAnInterfaceNotYetDetectedThenSendsToIt) {
  library.Reset(1, 0);
  Owned<TDasHardUSB> adapter = MakeOwned<TDasHardUSB>();
  adapter->SetServices({.Driver = LoadFake(), .MainThread = &dispatcher, .Clock = &clock});
  adapter->Start();
  // Detection has to come first, and only then does a send appear in the record.
  adapter->InArea()->Block(0)->SetEnabled(true);
  ASSERT_TRUE(DeliverUntil(dispatcher, [&] { return adapter->IsEnabled(); }));
  ASSERT_TRUE(DeliverUntil(dispatcher, [&] {
    for (const Call& call : library.Calls())
      if (call.Command == DasHardSendCommand) return true;
    return false;
  }));
  // Destroyed while the worker waits for the main thread, which does not serve it any more.
  dispatcher.WaitForPending();
  adapter.reset();
}

}  // namespace
}  // namespace kyt::test
