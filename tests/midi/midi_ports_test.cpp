// The MIDI ports on the fake backend: opening and its captions, time code out and in, the hand-off of
// input from the library's thread, the compact state record and the registry.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "midi/midi_devices.h"
#include "midi/midi_in_port.h"
#include "midi/midi_out_port.h"
#include "midi/midi_port_lists.h"
#include "midi/register_midi.h"
#include "notify/app_closing.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/fake/fake_midi_backend.h"
#include "platform/fake/memory_registry.h"

namespace kyt {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::MidiOpenError;

// The fake backend lists inputs "Keys" and "Desk" and outputs "Synth" and "Lights"; a port's
// device id is its index in its direction's list.
class MidiPortsTest : public testing::Test {
 protected:
  // The MIDI types are registered before any port is made.
  MidiPortsTest() {
    RegisterMidiTypes();
    backend_.SetInputNames({"Keys", "Desk"});
    backend_.SetOutputNames({"Synth", "Lights"});
  }

  // Gives the port a name, a device id, the fixture's platform and the enabled state, but leaves
  // it closed; each test opens ports itself.
  template <typename Port>
  Owned<Port> MakePort(std::uint32_t deviceId, const std::string& name = "Port") {
    Owned<Port> port = MakeOwned<Port>();
    port->SetName(name);
    port->SetDeviceId(deviceId);
    port->SetPlatform(Platform());
    port->SetEnabled(true);
    return port;
  }

  // The closing flag is part of the platform, so a test can mark the program as closing after
  // ports are made.
  TMidiPlatform Platform() { return {&backend_, &dispatcher_, &closing_}; }

  platform::FakeMidiBackend backend_;
  platform::FakeDispatcher dispatcher_;
  TAppClosing closing_;
};

// The caption is the name alone while the port is closed, the name with "Port Open" and a number
// while it is open, and the name with "Err: " and a reason after a failed open. An error code with
// no text shows as its number, here 6. The port is closed after each failure so that the next Open
// starts from a closed port.
TEST_F(MidiPortsTest, CaptionTellsTheOpenStateOrTheError) {
  auto port = MakePort<tMidiOutPort>(0, "Synth");
  EXPECT_EQ(port->GetCaption(), "Synth");
  port->Open();
  EXPECT_EQ(port->GetCaption(), "Synth Port Open 1");
  EXPECT_EQ(port->GetStateIndex(), 2);  // open, nothing sent yet
  port->Close();
  EXPECT_EQ(port->GetCaption(), "Synth");

  const struct {
    MidiOpenError Error;
    const char* Caption;
  } cases[] = {
      {MidiOpenError::BadDeviceId, "Synth Err: Bad Device ID"},
      {MidiOpenError::Allocated, "Synth Err: Port already allocated"},
      {MidiOpenError::NoMemory, "Synth Err: Unable to allocate or lock memory"},
      {MidiOpenError::InvalidParameter, "Synth Err: Invalid Parameter"},
      {static_cast<MidiOpenError>(6), "Synth Err: 6"},
  };
  for (const auto& c : cases) {
    backend_.FailNextOpen(c.Error);
    port->Open();
    EXPECT_EQ(port->GetCaption(), c.Caption);
    EXPECT_FALSE(port->IsOpen());
    port->Close();
  }
}

// Device 7 lies past the two inputs. Opening it gives result 2, which shows as Bad Device ID, and
// the port's state index is 1.
TEST_F(MidiPortsTest, ADeviceNumberThatDoesNotExistIsABadDeviceId) {
  auto input = MakePort<tMidiInPort>(7, "Ghost");
  input->Open();
  EXPECT_EQ(input->OpenResult(), 2);
  EXPECT_EQ(input->GetCaption(), "Ghost Err: Bad Device ID");
  EXPECT_EQ(input->GetStateIndex(), 1);
}

// A plain failure makes an input's Open throw, with code -1 in the message and a caption that says
// it could not open. An output tries again instead, and because the backend fails only the next
// open, its second try succeeds.
TEST_F(MidiPortsTest, AnOpenThatRaisesIsReportedAndAnOutputTriesTwice) {
  auto input = MakePort<tMidiInPort>(0, "Keys");
  backend_.FailNextOpen(MidiOpenError::Failed);
  try {
    input->Open();
    ADD_FAILURE() << "the open raised nothing";
  } catch (const EMidiOpenError& error) {
    EXPECT_STREQ(error.what(), "Error opening midiport Keys Code -1");
  }
  EXPECT_EQ(input->GetCaption(), "Keys Err: Not able to open port");

  auto output = MakePort<tMidiOutPort>(0, "Synth");
  backend_.FailNextOpen(MidiOpenError::Failed);
  EXPECT_NO_THROW(output->Open());
  EXPECT_TRUE(output->IsOpen());
  EXPECT_TRUE(backend_.OutputOpen(0));
}

// 3,723,400 ms is 1 h 2 min 3 s and 400 ms, which at 30 frames a second is frame 12. In each
// quarter frame after 0xF1, the high nibble is the piece number and the low nibble the data:
// frames 12 go out as 0x0C then 0x10, seconds 3 as 0x23 then 0x30, minutes 2 as 0x42 then 0x50,
// and the hour and rate as 0x61 then 0x74. Setting the same time again sends nothing.
TEST_F(MidiPortsTest, ANewTimeGoesOutAsEightQuarterFrames) {
  auto port = MakePort<tMidiOutPort>(1);
  port->SetTimeCode(MtcRate30);
  port->SetTimeMs(1000);  // closed: nothing is sent
  EXPECT_TRUE(backend_.Sent(1).empty());
  port->Open();
  port->SetTimeMs(3'723'400);  // 01:02:03:12 at 30
  EXPECT_EQ(port->TimeText(), "01:02:03:12");
  EXPECT_FALSE(port->TimeDirty());
  const std::vector<Bytes> expected{{0xF1, 0x0C}, {0xF1, 0x10}, {0xF1, 0x23}, {0xF1, 0x30},
                                    {0xF1, 0x42}, {0xF1, 0x50}, {0xF1, 0x61}, {0xF1, 0x74}};
  EXPECT_EQ(backend_.Sent(1), expected);
  port->SetTimeMs(3'723'400);  // the same time again: nothing new
  EXPECT_EQ(backend_.Sent(1).size(), 8u);
}

// The follower copies the source's time on Tick. The source record gives 01:02:03:12 at 25 frames
// a second, and 12 frames at 25 are 480 ms, so the time is 3,723,480 ms. With the hour option on,
// piece 6 carries the override 5 (0x65) instead of hour 1, while TimeMs stays the source's.
TEST_F(MidiPortsTest, AFollowerSendsItsHourOverrideWithTheHourOptionOn) {
  auto source = MakePort<tMidiInPort>(0);
  auto follower = MakePort<tMidiOutPort>(0);
  follower->Open();
  follower->SetTcSourcePort(source.get());
  follower->SetTimeAsHour(true);
  follower->SetHourOverride(5);
  source->ReadNetworkState(std::array<std::uint8_t, 4>{3, (1 << 2) | MtcRate25, 2, 12}, 0);  // 01:02:03:12
  EXPECT_EQ(source->TimeMs(), 3'723'480u);
  follower->Tick();
  EXPECT_EQ(follower->TimeMs(), source->TimeMs());
  const std::vector<Bytes> sent = backend_.Sent(0);
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_EQ(sent[6], (Bytes{0xF1, 0x65}));
}

// While the port is closed, SendShort sends nothing and SendLong answers false. A short message is
// packed low byte first, so 0x00644090 goes out as 90 40 64. A lone 0x90 is refused by SendBytes.
TEST_F(MidiPortsTest, ShortAndLongMessagesNeedAnOpenDevice) {
  auto port = MakePort<tMidiOutPort>(0);
  EXPECT_FALSE(port->SendLong(Bytes{0xF0, 0x01, 0xF7}));
  port->SendShort(0x00644090, 3);
  EXPECT_TRUE(backend_.Sent(0).empty());
  port->Open();
  port->SendShort(0x00644090, 3);
  port->SendShort(0x000005C0, 3);  // a program change is two bytes, whatever the length says
  EXPECT_TRUE(port->SendLong(Bytes{0xF0, 0x01, 0xF7}));
  EXPECT_FALSE(port->SendBytes(Bytes{0x90}));
  EXPECT_EQ(backend_.Sent(0), (std::vector<Bytes>{{0x90, 0x40, 0x64}, {0xC0, 0x05}, {0xF0, 0x01, 0xF7}}));
}

// Input is delivered on the main thread only: what the library's thread hands over waits for the
// dispatcher.
TEST_F(MidiPortsTest, QuarterFramesUpdateTheTimeCodeAndPieceSevenTheTime) {
  // Bytes delivered on the backend's side reach OnMidiMessage only when the dispatcher runs. After
  // seven pieces, the time text is already updated, but the milliseconds stay 0 and the rate stays
  // 24 until piece 7 arrives.
  auto port = MakePort<tMidiInPort>(1, "Desk");
  std::vector<Bytes> seen;
  port->OnMidiMessage = [&](std::span<const std::uint8_t> m) { seen.emplace_back(m.begin(), m.end()); };
  port->Open();
  ASSERT_TRUE(port->IsOpen());
  const std::array<std::uint8_t, 8> pieces{0x0C, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x74};
  for (int i = 0; i < 7; ++i) backend_.Deliver(1, Bytes{0xF1, pieces[static_cast<std::size_t>(i)]});
  EXPECT_TRUE(seen.empty());
  dispatcher_.RunPending();
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(port->TimeText(), "01:02:03:12");
  EXPECT_EQ(port->TimeMs(), 0u);
  EXPECT_EQ(port->TimeCode(), MtcRate24);
  EXPECT_TRUE(port->Receiving());

  backend_.Deliver(1, Bytes{0xF1, pieces[7]});
  dispatcher_.RunPending();
  EXPECT_EQ(port->TimeCode(), MtcRate30);  // piece 7 switched the port's rate
  EXPECT_EQ(port->TimeMs(), 3'723'400u);
  EXPECT_GT(port->ActivityLevel(), 0);
}

// A 5000-byte system-exclusive message reaches the handler cut to the port's input buffer size.
TEST_F(MidiPortsTest, AnOverlongInputMessageIsCut) {
  auto port = MakePort<tMidiInPort>(0);
  std::size_t length = 0;
  port->OnMidiMessage = [&](std::span<const std::uint8_t> m) { length = m.size(); };
  port->Open();
  Bytes sysex(5000, 0x22);
  sysex.front() = 0xF0;
  backend_.Deliver(0, sysex);
  dispatcher_.RunPending();
  EXPECT_EQ(length, tCustomMidiPort::InputBufferSize);
}

// A message handed over before Close is dropped when the dispatcher runs it. After the port is
// destroyed, the pending hand-off still runs once, which RunPending counts as 1, but it reaches no
// port.
TEST_F(MidiPortsTest, MessagesThatArriveAfterCloseOrDestructionAreDropped) {
  auto port = MakePort<tMidiInPort>(0);
  int seen = 0;
  port->OnMidiMessage = [&](std::span<const std::uint8_t>) { ++seen; };
  port->Open();
  backend_.Deliver(0, Bytes{0x90, 0x40, 0x40});
  port->Close();
  EXPECT_FALSE(backend_.InputOpen(0));
  dispatcher_.RunPending();
  EXPECT_EQ(seen, 0);

  port->Open();
  backend_.Deliver(0, Bytes{0x90, 0x40, 0x40});
  port.reset();
  EXPECT_EQ(dispatcher_.RunPending(), 1u);  // ran, and found no port
}

// Once the closing flag is set, a delivery posts nothing to the dispatcher.
TEST_F(MidiPortsTest, NothingIsHandedOverOnceTheProgramCloses) {
  auto port = MakePort<tMidiInPort>(0);
  port->Open();
  closing_.Set();
  backend_.Deliver(0, Bytes{0x90, 0x40, 0x40});
  EXPECT_EQ(dispatcher_.RunPending(), 0u);
}

// The library's thread delivers without pause while the main thread closes, reopens and finally
// destroys the port; run under ThreadSanitizer by `make tsan`.
TEST_F(MidiPortsTest, ClosingAndDestroyingWhileMessagesArriveIsSafe) {
  // Messages may be dropped while the port is closed, which is why the test requires only handled
  // ≤ delivered.
  auto port = MakePort<tMidiInPort>(0);
  std::atomic<int> handled{0};
  port->OnMidiMessage = [&](std::span<const std::uint8_t>) { handled.fetch_add(1, std::memory_order_relaxed); };
  port->Open();
  std::atomic<bool> stop{false};
  std::atomic<int> delivered{0};
  // The library thread is paced: unpaced, it posts faster than the main thread drains under
  // ThreadSanitizer, and RunPending, which runs until the queue is empty, never returns.
  std::thread library([&] {
    const Bytes note{0x90, 0x40, 0x40};
    while (!stop.load()) {
      if (backend_.Deliver(0, note)) delivered.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });
  // 200 rounds of draining, closing and reopening race with the library thread's deliveries.
  for (int round = 0; round < 200; ++round) {
    dispatcher_.RunPending();
    port->Close();
    dispatcher_.RunPending();
    port->Open();
  }
  while (delivered.load() < 10) dispatcher_.RunPending();
  port.reset();
  stop.store(true);
  library.join();
  dispatcher_.RunPending();
  EXPECT_GT(delivered.load(), 0);
  EXPECT_LE(handled.load(), delivered.load());
}

// The port writes into a 20-byte buffer from position 4. Without activity the write answers false
// and leaves the position at 4.
TEST_F(MidiPortsTest, StateRecordCarriesTheTimeWhileThereIsActivity) {
  auto port = MakePort<tMidiOutPort>(0);
  port->SetUniqueId(0x01020304);
  std::array<std::uint8_t, 20> buffer{};
  std::size_t position = 4;
  EXPECT_FALSE(port->WriteNetworkState(buffer, position));  // no activity
  // Setting a time gives activity even on a closed port.
  port->SetTimeMs(3'723'480);                                // 01:02:03:12 at 24
  ASSERT_GT(port->ActivityLevel(), 0);
  const auto level = port->ActivityLevel();
  EXPECT_TRUE(port->WriteNetworkState(buffer, position));
  EXPECT_EQ(position, 12u);
  EXPECT_EQ(port->ActivityLevel(), level - 1);
  // The record is the unique id, low byte first, followed by 4 time bytes. The position moves from
  // 4 to 12, and each write lowers the activity by 1.
  EXPECT_EQ((Bytes(buffer.begin() + 4, buffer.begin() + 12)), (Bytes{0x04, 0x03, 0x02, 0x01, 3, 1 << 2, 2, 12}));
  EXPECT_FALSE(port->WriteNetworkState(buffer, position));  // exactly 8 left: needs more

  auto reader = MakePort<tMidiInPort>(0);
  // The reader takes the 4 time bytes at offset 8 and reports 4 bytes used. The writer's 3,723,480
  // ms was carried as frame 12, and at 24 frames a second that frame reads back as 3,723,500 ms.
  EXPECT_EQ(reader->ReadNetworkState(std::span<const std::uint8_t>(buffer).subspan(8), 0), 4u);
  EXPECT_EQ(reader->TimeText(), "01:02:03:12");
  EXPECT_EQ(reader->TimeMs(), 3'723'500u);
}

TEST_F(MidiPortsTest, RegistryKeepsWhetherThePortIsOpen) {
  platform::MemoryRegistry registry;
  platform::RegistryKey key = registry.Key("Midi/Synth");
  auto port = MakePort<tMidiOutPort>(0);
  port->Open();
  // Saving writes the open state under "Port Open". Loading it into another port opens that port
  // or closes it to match, whatever its device id.
  port->SaveSettings(key);
  EXPECT_EQ(key.ReadBool("Port Open"), true);

  auto restored = MakePort<tMidiOutPort>(1);
  restored->LoadSettings(key);
  EXPECT_TRUE(restored->IsOpen());
  key.WriteBool("Port Open", false);
  restored->LoadSettings(key);
  EXPECT_FALSE(restored->IsOpen());
}

// A Refresh that finds the same device names keeps the same port objects, still open. Different
// names rebuild the lists and close the old ports. An unavailable backend puts its reason into the
// row's caption and leaves the lists empty.
TEST_F(MidiPortsTest, TheMidiRowListsTheDevicesAndSaysWhyWhenThereAreNone) {
  Owned<TMidiDevices> devices = MakeOwned<TMidiDevices>();
  devices->Start(Platform());
  EXPECT_EQ(devices->GetCaption(), "MIDI");
  // The two lists are the row's sub-objects: shown under it and freed with it.
  ASSERT_EQ(devices->SubCount(), 2);
  EXPECT_EQ(devices->SubAt(0), &devices->Inputs());
  EXPECT_EQ(devices->SubAt(1), &devices->Outputs());
  ASSERT_EQ(devices->Inputs().PortCount(), 2);
  ASSERT_EQ(devices->Outputs().PortCount(), 2);
  tCustomMidiPort* lights = devices->Outputs().Port(1);
  EXPECT_EQ(lights->GetName(), "Lights");
  EXPECT_EQ(lights->DeviceId(), 1u);
  lights->Open();

  devices->Refresh();  // the same devices: the ports stay, open
  EXPECT_EQ(devices->Outputs().Port(1), lights);
  EXPECT_TRUE(lights->IsOpen());

  backend_.SetOutputNames({"Lights"});
  devices->Refresh();  // other devices: new ports, the old ones closed
  ASSERT_EQ(devices->Outputs().PortCount(), 1);
  EXPECT_FALSE(backend_.OutputOpen(1));

  backend_.SetUnavailable("no ALSA sequencer and no JACK server runs");
  devices->Refresh();
  EXPECT_EQ(devices->GetCaption(), "MIDI: no ALSA sequencer and no JACK server runs");
  EXPECT_EQ(devices->Inputs().PortCount(), 0);
}

}  // namespace
}  // namespace kyt
