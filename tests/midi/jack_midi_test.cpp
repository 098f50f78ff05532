// Real MIDI plumbing: a JACK server with its dummy driver, started for the test under a name of its
// own, carries a time code from an output port of this system to an input port of this system.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <string>
#include <thread>

#include "midi/midi_in_port.h"
#include "midi/midi_out_port.h"
#include "midi/register_midi.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/rtmidi/rtmidi_backend.h"

extern char** environ;

namespace kyt {
namespace {

using namespace std::chrono_literals;

constexpr const char* JackServer = "/usr/bin/jackd";
constexpr auto ServerStartLimit = 10s;

void Quiet(const char*) {}

// Polls until the condition holds or the limit has passed; answers the condition.
template <typename Condition>
bool PollUntil(Condition condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class JackMidiTest : public testing::Test {
 protected:
  void SetUp() override {
    if (::access(JackServer, X_OK) != 0) GTEST_SKIP() << JackServer << " is not installed (Debian package jackd2)";
    serverName_ = "kyt-test-" + std::to_string(::getpid());
    ::setenv("JACK_DEFAULT_SERVER", serverName_.c_str(), 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string name = serverName_;
    // Synchronous cycles and a generous client time-out: a test client may run slowly (on a loaded
    // machine, under ThreadSanitizer), and the server waits for it instead of dropping its MIDI.
    char noRealtime[] = "--no-realtime", nameOption[] = "-n", sync[] = "-S", timeout[] = "-t", timeoutMs[] = "10000",
         driver[] = "-d", dummy[] = "dummy";
    char* argv[] = {const_cast<char*>(JackServer), noRealtime, nameOption, name.data(), sync, timeout, timeoutMs,
                    driver, dummy, nullptr};
    const int spawned = posix_spawn(&server_, JackServer, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) GTEST_SKIP() << "jackd does not start: " << std::strerror(spawned);

    bool exited = false;
    const bool ready = PollUntil(
        [&] {
          int status = 0;
          if (::waitpid(server_, &status, WNOHANG) == server_) {
            exited = true;
            server_ = 0;
            return true;
          }
          jack_status_t jackStatus{};
          jack_client_t* probe = jack_client_open("kyt-test-probe", JackNoStartServer, &jackStatus);
          if (!probe) return false;
          jack_client_close(probe);
          return true;
        },
        ServerStartLimit);
    if (exited) GTEST_SKIP() << "jackd cannot run in this environment (it exited at once)";
    ASSERT_TRUE(ready) << "jackd did not answer within " << ServerStartLimit.count() << " s";
  }

  void TearDown() override {
    if (source_) jack_client_close(source_);
    if (server_ <= 0) return;
    ::kill(server_, SIGTERM);
    int status = 0;
    if (!PollUntil([&] { return ::waitpid(server_, &status, WNOHANG) == server_; }, 5s)) {
      ::kill(server_, SIGKILL);
      ::waitpid(server_, &status, 0);
    }
  }

  // A silent MIDI source, so that the system has an input to open. It takes part in every cycle
  // (an active client without a process routine would hold up the clients it feeds).
  std::string AddSource() {
    jack_status_t status{};
    source_ = jack_client_open("kyt-test-source", JackNoStartServer, &status);
    if (!source_) return {};
    jack_port_t* port = jack_port_register(source_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!port) return {};
    jack_set_process_callback(source_, &SendNothing, port);
    if (jack_activate(source_) != 0) return {};
    return jack_port_name(port);
  }

  static int SendNothing(jack_nframes_t frames, void* port) {
    jack_midi_clear_buffer(jack_port_get_buffer(static_cast<jack_port_t*>(port), frames));
    return 0;
  }

  pid_t server_ = 0;
  std::string serverName_;
  jack_client_t* source_ = nullptr;
};

std::int32_t IndexOf(const std::vector<std::string>& names, const std::string& part) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].find(part) != std::string::npos) return static_cast<std::int32_t>(i);
  return -1;
}

TEST_F(JackMidiTest, TimeCodeTravelsFromAnOutputPortToAnInputPort) {
  RegisterMidiTypes();
  platform::RtMidiBackend backend(platform::MidiApiChoice::Jack, "kyt-test");
  ASSERT_EQ(backend.Unavailable(), "");
  EXPECT_EQ(backend.ApiName(), "JACK");
  const std::string source = AddSource();
  ASSERT_FALSE(source.empty());

  platform::FakeDispatcher dispatcher;
  const TMidiPlatform midi{&backend, &dispatcher, nullptr};
  Owned<tMidiInPort> input = MakeOwned<tMidiInPort>();
  const std::int32_t sourceIndex = IndexOf(backend.InputNames(), source);
  ASSERT_GE(sourceIndex, 0);
  input->SetPlatform(midi);
  input->SetDeviceId(static_cast<std::uint32_t>(sourceIndex));
  input->SetName(source);
  input->Open();
  ASSERT_TRUE(input->IsOpen()) << input->GetCaption();

  // The input port is a destination of its own in JACK: the output port opens it.
  Owned<tMidiOutPort> output = MakeOwned<tMidiOutPort>();
  const std::int32_t inputIndex = IndexOf(backend.OutputNames(), "kyt-test in");
  ASSERT_GE(inputIndex, 0);
  output->SetPlatform(midi);
  output->SetDeviceId(static_cast<std::uint32_t>(inputIndex));
  output->Open();
  ASSERT_TRUE(output->IsOpen()) << output->GetCaption();

  std::vector<std::vector<std::uint8_t>> received;
  input->OnMidiMessage = [&](std::span<const std::uint8_t> m) { received.emplace_back(m.begin(), m.end()); };
  output->SetTimeCode(MtcRate30);
  output->SetTimeMs(3'723'400);  // 01:02:03:12
  EXPECT_TRUE(PollUntil(
      [&] {
        dispatcher.RunPending();
        return received.size() >= 8;
      },
      10s));
  EXPECT_EQ(input->TimeText(), "01:02:03:12");
  EXPECT_EQ(input->TimeMs(), 3'723'400u);
  EXPECT_EQ(input->TimeCode(), MtcRate30);

  input->Close();
  output->Close();
  dispatcher.RunPending();
}

}  // namespace
}  // namespace kyt
