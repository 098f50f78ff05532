// The USB DMX box on the fake box: ports, termination and bypass, the identity, input and output
// passes, MIDI, unplugging and its stored values. Replies reach the tree through the notification
// center on the fake main thread, which the tests run until what they wait for has happened.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dmx/dmx_area.h"
#include "dmx/dmx_block.h"
#include "midi/midi_port_lists.h"
#include "model/model_test_support.h"
#include "notify/notification_center.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/fake/fake_midi_backend.h"
#include "platform/fake/fake_usb_box.h"
#include "platform/fake/memory_registry.h"
#include "usb_dmx/register_usb_dmx.h"
#include "usb_dmx/usb_dmx_type_ids.h"
#include "usb_dmx/vb_midi_ports.h"
#include "usb_dmx/vbox2.h"

namespace kyt::test {
namespace {

using namespace std::chrono_literals;
using platform::FakeUsbBox;

// Tests TVbox2 against a FakeUsbBox. The fake records each command by its first byte (CountOf,
// LastOf, WaitForCount) and answers with a four-port identity. MakeBox configures a box and
// attaches it to a handle opened on the fake. Start then runs the box's worker passes. Replies and
// state changes reach the box only as posts on the fake dispatcher, so a test must run RunUntil
// before it checks anything that arrives that way. The command constants are the first bytes of
// the box_wire commands.
constexpr std::uint8_t cmdStatus = 1;
constexpr std::uint8_t cmdHello = 2;
constexpr std::uint8_t cmdConfig = 3;
constexpr std::uint8_t cmdInput = 5;
constexpr std::uint8_t cmdDmx = 6;
constexpr std::uint8_t cmdMidiOut = 7;
constexpr std::uint8_t cmdMidiPoll = 8;
// Bounds every wait, so a box that never answers fails the test instead of hanging it.
constexpr auto Patience = 5s;

// Product 0x0B02 is read as model 2. The second serial word holds box number 7 in its upper half,
// and the last field is TwoPorts.
FakeUsbBox::Identity FourPortBox() { return {0x4B59, 0x0B02, 3, {0x11223344, 0x00070000}, "Stage Left", false}; }

FakeUsbBox::Universe Pattern(std::uint8_t seed) {
  FakeUsbBox::Universe slots{};
  // seed + 3i wraps at 256, so different seeds give different universes.
  for (std::size_t i = 0; i < slots.size(); ++i) slots[i] = static_cast<std::uint8_t>(seed + i * 3);
  return slots;
}

class VboxTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before any box is made.
  static void SetUpTestSuite() { RegisterUsbDmxTypes(); }
  // Installed in the constructor, so the center exists before any box can post through it.
  VboxTest() { center.InstallNotification(); }
  // The box goes first, and nothing is delivered after it: posts that name it are dropped with the
  // dispatcher.
  ~VboxTest() override { box.reset(); }

  TVbox2& MakeBox(std::uint8_t ports = 4, bool midi = false) {
    // Assigning replaces any earlier box. Settings are made before Attach hands over a newly
    // opened handle from the fake.
    box = MakeOwned<TVbox2>();
    box->SetPortCount(ports);
    box->SetHasMidi(midi);
    box->SetDispatcher(&dispatcher);
    box->Attach(fake->Open());
    return *box;
  }

  // Runs the main thread's queue until the condition holds; false after the patience ran out.
  bool RunUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < deadline) {
      dispatcher.RunPending();
      if (condition()) return true;
      // The 1 ms sleep leaves time to the box's worker threads between runs of the queue.
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  // The configuration record the box last sent for the port (0-based).
  std::vector<std::uint8_t> ConfigRecord(std::size_t port) const {
    const auto command = fake->LastOf(cmdConfig);
    // Returns empty when the last configuration command does not reach that port. Records are 64
    // bytes, and the six bytes returned are command, length, port, Used, Output and flags.
    if (command.size() < (port + 1) * 64) return {};
    return {command.begin() + static_cast<std::ptrdiff_t>(port * 64),
            command.begin() + static_cast<std::ptrdiff_t>(port * 64 + 6)};
  }

  platform::FakeDispatcher dispatcher;
  TNotificationCenter center{dispatcher};
  std::unique_ptr<FakeUsbBox> fake = std::make_unique<FakeUsbBox>(FourPortBox());
  Owned<TVbox2> box;
};

TEST_F(VboxTest, OneOutputPortPassSendsNineRecordsOf64BytesWithItsSlots) {
  MakeBox().OpenAreas();
  // As the comments below show, bdIn makes the port an output. The in-area block's slots are what
  // the box sends on it.
  box->SetBlockDirection(0, bdIn);
  const FakeUsbBox::Universe slots = Pattern(1);
  box->InArea()->Block(0)->WriteRange(slots, 0, false);
  box->Start();
  ASSERT_TRUE(fake->WaitForCount(cmdDmx, 1, Patience));
  const auto command = fake->LastOf(cmdDmx);
  ASSERT_EQ(command.size(), 576u);
  for (std::size_t r = 0; r < 9; ++r) {
    const std::size_t first = r * 59;
    EXPECT_EQ(command[r * 64 + 3] | command[r * 64 + 4] << 8, static_cast<int>(first));
    // Same layout as the box_wire record test: the length is slots + 3, with the last record
    // carrying 40 slots.
    EXPECT_EQ(command[r * 64 + 1], (r == 8 ? 40 : 59) + 3);
    EXPECT_EQ(command[r * 64 + 5], slots[first]);
  }
}

TEST_F(VboxTest, TerminationIsKeptOnInputAndClearedOnOutput) {
  MakeBox().OpenAreas();
  // SetTermination counts ports from 1, while Termination counts from 0. An unused port keeps its
  // termination in flag bit 1.
  box->SetTermination(1, true);
  EXPECT_TRUE(box->Termination(0));
  EXPECT_EQ(ConfigRecord(0), (std::vector<std::uint8_t>{3, 4, 0, 0, 0, 0x03}));

  box->SetBlockDirection(0, bdOut);  // input
  EXPECT_TRUE(box->Termination(0));
  EXPECT_EQ(ConfigRecord(0), (std::vector<std::uint8_t>{3, 4, 0, 1, 0, 0x03}));

  box->SetBlockDirection(0, bdIn);  // output
  EXPECT_FALSE(box->Termination(0));
  EXPECT_EQ(ConfigRecord(0), (std::vector<std::uint8_t>{3, 4, 0, 1, 1, 0x01}));

  box->SetTermination(1, true);  // an output takes none
  EXPECT_FALSE(box->Termination(0));
}

TEST_F(VboxTest, BothDirectionsOfAPortSuppressThePortConfiguration) {
  MakeBox().OpenAreas();
  // Enabling block 1 in both areas puts port 2 in both directions. The builder then refuses the
  // whole configuration, so terminating another port sends only a status query.
  box->InArea()->SetBlockEnabled(1, true);
  box->OutArea()->SetBlockEnabled(1, true);
  ASSERT_EQ(box->BlockDirection(1), bdIn);
  const std::size_t configs = fake->CountOf(cmdConfig);
  const std::size_t queries = fake->CountOf(cmdStatus);
  box->SetTermination(3, true);
  EXPECT_EQ(fake->CountOf(cmdStatus), queries + 1);
  EXPECT_EQ(fake->CountOf(cmdConfig), configs);
}

TEST_F(VboxTest, BypassSwitchesItsPortOffAndIsClearedWhenThePortIsUsedAgain) {
  MakeBox().OpenAreas();
  box->SetBlockDirection(1, bdIn);
  const std::uint8_t on = 1;
  // The field switches on bypass for the first pair of ports. Both of them report it, and the
  // second port's direction is turned off, giving flags 0x00 as in the wire table.
  box->SetField(FK_Bool, BoxField_BypassFrom1, false, &on);
  EXPECT_TRUE(box->Bypass(0));
  EXPECT_TRUE(box->Bypass(1));
  EXPECT_EQ(box->BlockDirection(1), bdNone);
  EXPECT_EQ(ConfigRecord(1), (std::vector<std::uint8_t>{3, 4, 1, 0, 0, 0x00}));

  // Using the second port again clears the bypass for both ports of the pair.
  box->SetBlockDirection(1, bdOut);
  EXPECT_FALSE(box->Bypass(0));
  EXPECT_FALSE(box->Bypass(1));
  EXPECT_EQ(ConfigRecord(1), (std::vector<std::uint8_t>{3, 4, 1, 1, 0, 0x01}));
}

TEST_F(VboxTest, DeferredRequestsSetTerminationAndBypassByPortAndHighByte) {
  MakeBox().OpenAreas();
  // The low byte is the 0-based port and the high byte is on or off, so 0x0102 turns on the third
  // port.
  box->HandleDeferred(BoxDeferredTermination, 0x0102);  // port 3 on
  EXPECT_TRUE(box->Termination(2));
  box->HandleDeferred(BoxDeferredTermination, 0x0002);
  EXPECT_FALSE(box->Termination(2));
  // Bypass at the fourth port sets it for the third and fourth together.
  box->HandleDeferred(BoxDeferredBypass, 0x0103);  // port 4 on
  EXPECT_TRUE(box->Bypass(2));
  EXPECT_TRUE(box->Bypass(3));
}

TEST_F(VboxTest, IdentityOfEachModelAndOfAnUnknownOne) {
  // An unknown product gives model 0: not valid, box number 0 and the Uninitialized caption. The
  // port count passed to MakeBox follows TwoPorts.
  const struct {
    std::uint16_t Product;
    bool TwoPorts;
    std::uint8_t Model;
    const char* Caption;
  } rows[] = {
      {0x0B02, false, 2, "VornBox Stage Left, Detected"},
      {0x0B03, true, 3, "VornBox Stage Left, Detected"},
      {0x0BFF, false, 0, "Uninitialized VornBox, Detected"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Product);
    FakeUsbBox::Identity identity = FourPortBox();
    identity.ProductId = row.Product;
    identity.TwoPorts = row.TwoPorts;
    fake = std::make_unique<FakeUsbBox>(identity);
    MakeBox(row.TwoPorts ? 2 : 4).Start();
    ASSERT_TRUE(RunUntil([&] { return box->ExtraInfoReceived() && box->GetCaption() == row.Caption; }))
        << box->GetCaption();
    EXPECT_EQ(box->Model(), row.Model);
    EXPECT_EQ(box->Valid(), row.Model != 0);
    EXPECT_EQ(box->ProductId(), row.Product);
    EXPECT_EQ(box->BoxNumber(), row.Model != 0 ? 7 : 0);
    EXPECT_EQ(box->IdentityText(), row.Model != 0 ? "VornBox#7" : "VornBox#0");
    EXPECT_EQ(box->HelloByte(), 0x5A);
    EXPECT_EQ(box->ExtraIdentity()[0], 1);
    // The box is destroyed before the next row replaces the fake it is attached to.
    box.reset();
  }
}

TEST_F(VboxTest, AFailedHelloLeavesTheBoxUninitializedAndNotDetectedUntilItIsPluggedInAgain) {
  // Without answers the box sends exactly HelloAttempts hellos, then closes the handle once and
  // stays not serving and disabled.
  fake->SetAnswersHello(false);
  MakeBox().Start();
  ASSERT_TRUE(RunUntil([&] { return !box->Serving() && !box->IsEnabled(); }));
  EXPECT_EQ(box->GetCaption(), "Uninitialized VornBox, Not detected");
  EXPECT_EQ(fake->CountOf(cmdHello), static_cast<std::size_t>(TVbox2::HelloAttempts));
  EXPECT_EQ(fake->Closes(), 1);

  fake->SetAnswersHello(true);
  // Attaching a newly opened handle retries, and now the identity is read.
  box->Attach(fake->Open());
  ASSERT_TRUE(RunUntil([&] { return box->Serving() && box->Valid() && box->IsEnabled(); }));
  EXPECT_EQ(box->GetCaption(), "VornBox Stage Left, Detected");
}

TEST_F(VboxTest, InputBatchesReachTheOutBlocksWithTheirLevels) {
  MakeBox().OpenAreas();
  // bdOut makes a port an input. The fake feeds ports 0 and 2 with levels 7 and 2.
  box->SetBlockDirection(0, bdOut);
  box->SetBlockDirection(2, bdOut);
  const FakeUsbBox::Universe first = Pattern(5);
  const FakeUsbBox::Universe third = Pattern(9);
  fake->SetInput(0, first, 7);
  fake->SetInput(2, third, 2);
  box->Start();
  ASSERT_TRUE(RunUntil([&] { return box->InfoReceived(); }));
  // Two requests a pass: once two more passes began, the one before them has written its blocks.
  const std::size_t requests = fake->CountOf(cmdInput);
  ASSERT_TRUE(fake->WaitForCount(cmdInput, requests + 4, Patience));
  EXPECT_EQ(box->OutArea()->Block(0)->Data(), first);
  EXPECT_EQ(box->OutArea()->Block(2)->Data(), third);
  EXPECT_EQ(box->InputLevel(0), 7);
  EXPECT_EQ(box->InputLevel(2), 2);
  // Port 1 is not an input, so its block stays all zero.
  EXPECT_EQ(box->OutArea()->Block(1)->Data(), FakeUsbBox::Universe{});
}

TEST_F(VboxTest, ABatchOutOfStepDropsItsLeadingRecordsAndReadsOnUntilItIsInStep) {
  MakeBox().OpenAreas();
  box->SetBlockDirection(3, bdOut);
  const FakeUsbBox::Universe slots = Pattern(11);
  fake->SetInput(3, slots, 1);
  // Three records out of step push the last universe records out of the batch.
  fake->SetOutOfStepRecords(3);
  box->Start();
  ASSERT_TRUE(RunUntil([&] { return box->InfoReceived(); }));
  const std::size_t requests = fake->CountOf(cmdInput);
  // Waits for two more requests, one full pass as counted in the input-batch test, before reading
  // the block.
  ASSERT_TRUE(fake->WaitForCount(cmdInput, requests + 2, Patience));
  EXPECT_EQ(box->OutArea()->Block(3)->Data(), slots);
  // Every pass reads one whole batch in step: the records out of step, which carry level 255, are
  // dropped, and no pass is left with the rest of another's batch (level 1 or 0).
  for (std::size_t pass = 3; pass < 8; ++pass) {
    ASSERT_TRUE(fake->WaitForCount(cmdInput, requests + pass, Patience));
    EXPECT_EQ(box->InputLevel(3), 1) << pass;
  }
}

TEST_F(VboxTest, MidiGoesOutThroughTheBoxOnlyWhileItIsDetected) {
  MakeBox(4, true).OpenAreas();
  TVBMidiOut& out = *box->MidiOut();
  // Before any identity is read the box number is 0, so the port is named VornBox#0.
  EXPECT_EQ(out.GetName(), "VornBox#0 Midi Out");
  std::vector<std::uint8_t> told;
  out.OnSend = [&](std::span<const std::uint8_t> bytes) { told.assign(bytes.begin(), bytes.end()); };
  // The status is in the low byte, so 0x643C90 goes out as 0x90, 0x3C, 0x64. The length byte 4
  // counts the count byte and the three MIDI bytes.
  out.SendShort(0x643C90, 3);
  EXPECT_EQ(fake->LastOf(cmdMidiOut), (std::vector<std::uint8_t>{7, 4, 3, 0x90, 0x3C, 0x64}));
  EXPECT_EQ(told, (std::vector<std::uint8_t>{0x90, 0x3C, 0x64}));
  const std::vector<std::uint8_t> sysex{0xF0, 1, 2, 0xF7};
  EXPECT_TRUE(out.SendBytes(sysex));
  EXPECT_EQ(fake->LastOf(cmdMidiOut), (std::vector<std::uint8_t>{7, 5, 4, 0xF0, 1, 2, 0xF7}));

  // Disabled, the box sends nothing: SendShort drops the message, SendBytes reports false, and the
  // caption says not detected.
  box->SetEnabled(false);
  const std::size_t sent = fake->CountOf(cmdMidiOut);
  out.SendShort(0x643C90, 3);
  EXPECT_FALSE(out.SendBytes(sysex));
  EXPECT_EQ(fake->CountOf(cmdMidiOut), sent);
  EXPECT_EQ(out.GetCaption(), "VornBox#0 Midi Out, not detected");
}

TEST_F(VboxTest, MidiInputIsPolledWhileTheInputPortIsOpenAndArrivesOnTheMainThread) {
  MakeBox(4, true).Start();
  TVBMidiIn& in = *box->MidiIn();
  std::vector<std::vector<std::uint8_t>> heard;
  in.OnMidiMessage = [&](std::span<const std::uint8_t> message) { heard.emplace_back(message.begin(), message.end()); };
  in.Open();
  // The two queued packets hold three messages, and running status carries across the packet
  // boundary.
  fake->QueueMidi({0x90, 60, 100, 0x80});
  // The note-off ends with the control change's status; the control change with its packet.
  fake->QueueMidi({60, 0, 0xB0, 7, 100});
  ASSERT_TRUE(RunUntil([&] { return heard.size() == 3; }));
  EXPECT_EQ(heard[0], (std::vector<std::uint8_t>{0x90, 60, 100}));
  EXPECT_EQ(heard[1], (std::vector<std::uint8_t>{0x80, 60, 0}));
  EXPECT_EQ(heard[2], (std::vector<std::uint8_t>{0xB0, 7, 100}));
  // MidiPackets counts the packets received, not the messages.
  EXPECT_EQ(box->MidiPackets(), 2);
  EXPECT_TRUE(fake->WaitForCount(cmdMidiPoll, 1, Patience));
}

TEST_F(VboxTest, TheBoxPortsJoinTheMidiListsAndSurviveARefreshOfTheSystemsDevices) {
  platform::FakeMidiBackend backend;
  backend.SetOutputNames({"Synth"});
  const TMidiPlatform midi{&backend, &dispatcher, nullptr, nullptr};
  Owned<TMidiOutPorts> outputs = MakeOwned<TMidiOutPorts>();
  Owned<TMidiInPorts> inputs = MakeOwned<TMidiInPorts>();
  // The system's single output fills index 0, so the box's out port is appended at index 1. The
  // box's in port is the only input.
  outputs->Fill(midi);
  box = MakeOwned<TVbox2>();
  box->SetPortCount(4);
  box->SetHasMidi(true);
  box->SetMidiLists(inputs.get(), outputs.get());
  box->OpenAreas();
  ASSERT_EQ(outputs->PortCount(), 2);
  EXPECT_EQ(outputs->Port(1), box->MidiOut());
  EXPECT_EQ(inputs->Port(0), box->MidiIn());

  backend.SetOutputNames({"Synth", "Drums"});
  // Refilling keeps the box's port, now after both system outputs.
  outputs->Fill(midi);
  ASSERT_EQ(outputs->PortCount(), 3);
  EXPECT_EQ(outputs->Port(1)->GetName(), "Drums");
  EXPECT_EQ(outputs->Port(2), box->MidiOut());

  // Destroying the box takes its ports out of both lists.
  box.reset();
  EXPECT_EQ(outputs->PortCount(), 2);
  EXPECT_EQ(inputs->PortCount(), 0);
}

TEST_F(VboxTest, UnplugDuringPassesTurnsTheBoxNotDetectedStopsItsWorkersAndClosesTheHandleOnce) {
  MakeBox().OpenAreas();
  box->SetBlockDirection(0, bdIn);
  box->SetBlockDirection(1, bdOut);
  box->Start();
  ASSERT_TRUE(RunUntil([&] { return box->Valid(); }));
  ASSERT_TRUE(fake->WaitForCount(cmdDmx, 2, Patience));
  // Unplugging after two output passes must end serving and detection, with the handle closed
  // once.
  fake->Unplug();
  ASSERT_TRUE(RunUntil([&] { return !box->Serving() && !box->IsEnabled(); }));
  EXPECT_EQ(box->GetCaption(), "VornBox Stage Left, Not detected");
  EXPECT_EQ(fake->Closes(), 1);
  box.reset();
  // Destroying the box afterwards must not close the handle a second time.
  EXPECT_EQ(fake->Closes(), 1);
}

TEST_F(VboxTest, DestroyingARunningBoxStopsItsWorkers) {
  MakeBox().OpenAreas();
  box->SetBlockDirection(0, bdIn);
  box->SetBlockDirection(1, bdOut);
  box->Start();
  ASSERT_TRUE(fake->WaitForCount(cmdDmx, 1, Patience));
  // Destroyed while output passes run, the box still closes the handle exactly once.
  box.reset();
  EXPECT_EQ(fake->Closes(), 1);
}

TEST_F(VboxTest, StreamAndRegistryKeepTerminationBypassAndIdentity) {
  MakeBox(4).OpenAreas();
  box->SetTermination(1, true);
  box->SetTermination(3, true);
  box->SetBypass(4, true);
  // Round-trips the box through the stream and compares the port count and every port's
  // termination and bypass.
  const Owned<TVbox2> copy = ReadAs<TVbox2>(Written(box.get()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->PortCount(), 4);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(copy->Termination(i), box->Termination(i)) << i;
    EXPECT_EQ(copy->Bypass(i), box->Bypass(i)) << i;
  }

  platform::MemoryRegistry registry;
  platform::RegistryKey key = registry.Key("Box");
  box->SaveSettings(key);
  // Termination is one bit per port: 1-based ports 1 and 3 set bits 0 and 2. Bypass is one bit per
  // pair, so port 4 sets bit 1.
  EXPECT_EQ(key.ReadInteger("Termination"), 0b0101);
  EXPECT_EQ(key.ReadInteger("Bypass"), 0b10);
  Owned<TVbox2> loaded = MakeOwned<TVbox2>();
  loaded->LoadSettings(key);
  EXPECT_TRUE(loaded->Termination(2));
  EXPECT_FALSE(loaded->Termination(1));
  EXPECT_TRUE(loaded->Bypass(3));
  EXPECT_FALSE(loaded->Bypass(0));
}

}  // namespace
}  // namespace kyt::test
