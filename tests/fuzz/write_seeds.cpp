// Writes the seed corpora of the fuzz targets into a folder (corpus/<target>/ in the source tree):
// the protocol's datagrams as the encoders make them, event sequences built from them, typical
// command lines, every registered class as an object stream of every format version, a
// definitions file and node configuration documents. Run again when a format changes:
//   build-fuzz/bin/kyt_fuzz_seeds tests/fuzz/corpus
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "collection_ops.h"
#include "console/announcement.h"
#include "console/console_payloads.h"
#include "console/packet_layout.h"
#include "connections/register_connections.h"
#include "ethernet_dmx/pathport_datagram.h"
#include "ethernet_dmx/pool_packet.h"
#include "ethernet_dmx/shownet_datagram.h"
#include "fuzz_records.h"
#include "kyt/kyt_wire.h"
#include "kyt/node_config_file.h"
#include "kyt/register_kyt.h"
#include "model/class_registry.h"
#include "midi/midi_time_code.h"
#include "model/object_stream.h"

namespace kyt::fuzz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Writes the seeds of one fuzz target into its own folder under the root, creating the folder when
// constructed. A file with the same name is overwritten.
class Corpus {
 public:
  Corpus(const fs::path& root, const std::string& target) : folder_(root / target) { fs::create_directories(folder_); }
  void Add(const std::string& name, std::span<const std::uint8_t> bytes) const {
    std::ofstream(folder_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // Writes the text's bytes without a terminator.
  void Add(const std::string& name, const std::string& text) const {
    Add(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }

 private:
  fs::path folder_;
};

// The same bytes as the first MAC that node_collection_fuzz's ShapeReply builds: argument bits 1–3
// at zero give the last byte 1.
constexpr MacAddress NodeMac{0x02, 0x4B, 0x59, 0x10, 0x00, 0x01};

// A reply with one port record per port of the given type; each record's universe is its port
// index. The same reply backs both the status seeds and PortsOf.
KytStatusReply Reply(KytMessageType type) {
  KytStatusReply reply;
  reply.Type = type;
  reply.Mac = NodeMac;
  reply.Firmware = 0x01050400;
  for (int port = 0; port < PortCountOfStatus(type); ++port) {
    TKytPortRecord record;
    record.Protocol = 4;
    record.Mode = 1;
    record.Universe = static_cast<std::uint16_t>(port);
    reply.Ports.push_back(record);
  }
  reply.Name = "Stage";
  reply.NodeIp = platform::Ipv4Address(10, 0, 0, 7);
  reply.Mask = platform::Ipv4Address(255, 255, 255, 0);
  reply.DhcpMode = 2;
  return reply;
}

std::vector<TKytPortRecord> PortsOf(KytMessageType type) {
  const KytStatusReply reply = Reply(type);
  return {reply.Ports.begin(), reply.Ports.end()};
}

// Shared by the wire seeds and the simulator seeds, so each command appears in both corpora under
// the same name.
std::vector<std::pair<std::string, KytCommand>> Commands() {
  return {{"poll", KytPoll{}},
          {"port-settings-2", KytPortSettingsCommand{NodeMac, PortsOf(KytMessageType::TwoPortStatus)}},
          {"port-settings-8", KytPortSettingsCommand{NodeMac, PortsOf(KytMessageType::EightPortStatus)}},
          {"set-name", KytSetNameCommand{NodeMac, "Stage left"}},
          {"identify", KytIdentifyCommand{NodeMac}},
          {"set-ip", KytSetIpCommand{NodeMac, platform::Ipv4Address(127, 0, 2, 9), platform::Ipv4Address(255, 255, 255, 0), 2}},
          {"leds", KytSetLedsCommand{NodeMac, true}},
          {"webadmin", KytSetWebAdminCommand{NodeMac, true}}};
}

void WriteWireSeeds(const fs::path& root) {
  const Corpus corpus(root, "kyt_wire_fuzz");
  corpus.Add("reply-2", EncodeStatusReply(Reply(KytMessageType::TwoPortStatus)));
  corpus.Add("reply-8", EncodeStatusReply(Reply(KytMessageType::EightPortStatus)));
  corpus.Add("announcement", EncodeAnnouncement({NodeMac, "fresh"}));
  for (const auto& [name, command] : Commands()) corpus.Add("command-" + name, EncodeCommand(command));
  // Text seeds for Ipv4Address::Parse and ParseMac, which read the same input as text.
  corpus.Add("address", std::string("192.168.0.162"));
  corpus.Add("mac", std::string("02:4B:59:10:00:01"));
}

void WriteEthernetSeeds(const fs::path& root) {
  const Corpus corpus(root, "ethernet_wire_fuzz");
  // Slots 0–47 are at 255, slots 48–159 get varied values and the rest stay zero, giving the
  // compressed encodings both runs and changes.
  std::array<std::uint8_t, PoolUniverseSlots> look{};
  for (std::size_t i = 0; i < 48; ++i) look[i] = 255;
  for (std::size_t i = 48; i < 160; ++i) look[i] = static_cast<std::uint8_t>(i * 37 % 251);
  std::array<std::uint8_t, PoolUniverseSlots> ramp{};
  // The cast wraps the ramp back to 0 after 255.
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i);
  corpus.Add("pool-compressed", EncodePoolUniverse(1, 2, look, true));
  corpus.Add("pool-raw", EncodePoolRawUniverse(1, 2, 1, ramp));
  corpus.Add("pool-run", EncodePoolSlotRun(3, 4, 100, std::span(look).first(20)));
  corpus.Add("shownet-compressed", EncodeShowNetBlock(1024, look, 7));
  corpus.Add("shownet-raw", EncodeShowNetBlock(0, ramp, 8));
  corpus.Add("pathport", EncodePathport(1536, 512, look, 9));
}

void WriteCollectionSeeds(const fs::path& root) {
  const Corpus corpus(root, "node_collection_fuzz");
  const Bytes reply2 = EncodeStatusReply(Reply(KytMessageType::TwoPortStatus));
  const Bytes reply8 = EncodeStatusReply(Reply(KytMessageType::EightPortStatus));
  const Bytes announcement = EncodeAnnouncement({NodeMac, "fresh"});
  // Read by PassTime as the little-endian word 0x2AF8 = 11000, the amount the timers advance.
  const Bytes elevenSeconds{0xF8, 0x2A};
  Bytes discovery;
  // An announcement and replies from two senders, time passing, then the first sender replying
  // again.
  AppendRecord(discovery, RawAnnouncement, 7, announcement);
  AppendRecord(discovery, RawReply, 7, reply2);
  AppendRecord(discovery, RawReply, 8, reply8);
  AppendRecord(discovery, PassTime, 0, elevenSeconds);
  AppendRecord(discovery, RawReply, 7, reply2);
  corpus.Add("discovery", discovery);

  Bytes edits;
  AppendRecord(edits, RawReply, 7, reply2);
  for (std::uint8_t edit = 0; edit < 14; ++edit) {
    // The same ten bytes feed each of the fourteen edit cases in turn. Byte 2 is 9, which is odd,
    // so every on/off edit switches on.
    const Bytes values{edit, 0, 9, 0, 1, 10, 0, 0, 7, 2};
    AppendRecord(edits, EditNode, 0, values);
  }
  corpus.Add("edits", edits);

  Bytes limit;
  // Sets argument bits 1–3 and the high nibble from n. For n = 3 the argument is 6 | 48 = 54: a
  // two-port reply with a MAC ending in 4, sent from 10.0.0.3. For n = 8 and 9, bit 7 is set, so
  // those replies are cut after their empty payload.
  for (std::uint8_t n = 0; n < 10; ++n) AppendRecord(limit, ShapedReply, static_cast<std::uint8_t>(n << 1 | n << 4), {});
  AppendRecord(limit, PassTime, 0, elevenSeconds);
  // 0x0E gives a two-port reply with a MAC ending in 8, sent from 10.0.0.0.
  AppendRecord(limit, ShapedReply, 0x0E, {});
  // Bit 7 cuts this reply after its 20 zero payload bytes.
  AppendRecord(limit, ShapedReply, 0x80, Bytes(20, 0));
  corpus.Add("limit", limit);

  Bytes predefined;
  // Channel ranges read as the words 1 and 512, for both pairs. The 0xE8 0x03 time word that
  // follows is 1000.
  AppendRecord(predefined, AddPredefined, 9, Bytes{1, 0, 0, 2, 1, 0, 0, 2});
  AppendRecord(predefined, PassTime, 0, Bytes{0xE8, 0x03});
  AppendRecord(predefined, RawReply, 9, reply8);
  // Byte 0 is 13, which lands in Edit's default: SendPortSettings.
  AppendRecord(predefined, EditNode, 0, Bytes{13});
  AppendRecord(predefined, DeleteNode, 0, {});
  corpus.Add("predefined", predefined);
}

void WriteSimulatorSeeds(const fs::path& root) {
  const Corpus corpus(root, "kytsim_commands_fuzz");
  for (const auto& [name, command] : Commands()) {
    Bytes sequence;
    // Operation 1 | 10 << 1 = 21: bit 0 aims the command at the node the argument picks (taken
    // modulo the node count), and 21 >> 1 = 10 tenths advance the time by 1000 ms per record.
    for (std::uint8_t node = 0; node < 4; ++node) AppendRecord(sequence, 1 | 10 << 1, node, EncodeCommand(command));
    corpus.Add(name, sequence);
  }
}

void WriteCommandLineSeeds(const fs::path& root) {
  const Corpus corpus(root, "command_line_fuzz");
  auto line = [](std::initializer_list<std::string> arguments) {
    std::string joined;
    // Arguments are joined with one NUL byte between them, none before the first or after the
    // last.
    for (const std::string& argument : arguments) joined += (joined.empty() ? "" : std::string(1, '\0')) + argument;
    return joined;
  };
  corpus.Add("discover", line({"discover", "--seconds", "2", "--json", "--poll", "10.0.0.7", "--max-nodes", "100"}));
  corpus.Add("watch", line({"watch", "--seconds", "5", "--json"}));
  corpus.Add("export", line({"export", "--mac", "02:4B:59:10:00:01", "--mac", "02:4B:59:80:00:02"}));
  corpus.Add("import", line({"import", "show.json", "--mac", "02:4B:59:10:00:01", "--dry-run", "--yes"}));
  corpus.Add("set-ip", line({"set-ip", "--mac", "02:4B:59:10:00:01", "--ip", "127.0.2.9", "--mask", "255.0.0.0", "--dhcp", "0"}));
  corpus.Add("port", line({"port", "--mac", "024b59100001", "--port", "2", "--mode", "DMX Out", "--universe", "7",
                           "--unicast", "10.0.0.9", "--interface", "127.0.0.1"}));
  corpus.Add("name", line({"name", "--mac", "02-4B-59-10-00-01", "--timeout", "2", "Stage left"}));
  corpus.Add("dmx-send", line({"dmx", "send", "--protocol", "pool", "--group", "1", "--universe", "2", "--offset", "10",
                               "--count", "11", "--levels", "1,2,255", "--target", "127.0.1.1", "--repeat", "3"}));
  corpus.Add("dmx-listen", line({"dmx", "listen", "--protocol", "shownet", "--address", "1024", "--frames", "2",
                                 "--json"}));
  corpus.Add("midi-mtc", line({"midi", "mtc", "--out", "Through", "--time", "01:02:03:12", "--fps", "30", "--repeat",
                               "2", "--interval", "40"}));
  corpus.Add("midi-listen", line({"midi", "listen", "--in", "Through", "--seconds", "2", "--json"}));
  corpus.Add("kytsim", line({"--kyt2", "2", "--kyt8", "1", "--uninit", "1", "--base-ip", "127.0.1.1", "--port",
                             "1:1:4:0:3", "--name", "Sim #", "--firmware", "1.5.4.0", "--interval", "500",
                             "--commands", "ignore"}));
  corpus.Add("console-list", line({"console", "list", "--seconds", "2", "--json", "--interface", "lo"}));
  corpus.Add("consolesim", line({"--count", "2", "--base-ip", "127.0.2.1", "--network", "1", "--role", "backup",
                                 "--stream-size", "1000", "--log", "/tmp/x", "--duration", "5"}));
}

void WriteObjectStreamSeeds(const fs::path& root) {
  const Corpus corpus(root, "object_stream_fuzz");
  // Type ids from 1 to this bound are tried; ids with no registered class are skipped.
  constexpr std::int32_t HighestTypeId = 2000;
  for (std::int32_t typeId = 1; typeId <= HighestTypeId; ++typeId) {
    const TSobjRegister* registered = ClassOfType(typeId);
    if (!registered) continue;
    for (std::uint8_t version = 1; version <= CurrentFormatVersion; ++version) {
      for (const bool withIds : {false, true}) {
        Owned<TSobject> object(registered->Factory());
        TSWriter writer(version);
        writer.SetWithIds(withIds);
        writer.Put(object.get());
        // The two leading bytes are the version and id-mode bytes object_stream_fuzz reads before
        // the stream. A version from 1 to CurrentFormatVersion stays the same under its modulo,
        // and 0 or 1 keeps bit 0 as is.
        Bytes bytes{version, static_cast<std::uint8_t>(withIds)};
        bytes.insert(bytes.end(), writer.Bytes().begin(), writer.Bytes().end());
        corpus.Add("type" + std::to_string(typeId) + "-v" + std::to_string(version) + (withIds ? "-ids" : ""), bytes);
      }
    }
  }
}

void WriteDefinitionsSeeds(const fs::path& root) {
  const Corpus corpus(root, "definitions_fuzz");
  // A node list section followed by one section of channel ranges per node, in the text layout the
  // definitions reader takes.
  corpus.Add("two-nodes",
             std::string("[WanBoxes]\n10.0.0.7=KYT2-10-00:00:00\n172.16.5.9=KYT2-10-20:00:07\n"
                         "[10.0.0.7]\nMin1=1\nMax1=512\nMin2=1\nMax2=512\n"
                         "[172.16.5.9]\nMin1=10\nMax1=20\nMin2=100\nMax2=200\n"));
}

void WriteNodeConfigSeeds(const fs::path& root) {
  const Corpus corpus(root, "node_config_fuzz");
  TNodeConfig two;
  two.Mac = NodeMac;
  two.Firmware = "1.5.4.0";
  two.Name = "Stage left";
  two.NodeIp = platform::Ipv4Address(10, 0, 0, 7);
  two.Mask = platform::Ipv4Address(255, 255, 255, 0);
  two.Ports = {TPortConfig{1, 4, 2, 5, false, 0, false, false, {}},
               TPortConfig{2, 2, 1, 200, false, 0, true, true, platform::Ipv4Address(10, 0, 0, 99)}};
  TNodeConfig eight = two;
  eight.Model = KytModel::Kyt8;
  // A second MAC, so the two nodes in the document differ.
  eight.Mac[5] = 0x02;
  // A name with a non-ASCII letter and quotes, which the JSON writer has to encode in the document
  // text.
  eight.Name = "Caf\u00e9 \"Booth\"";
  eight.Ports.assign(8, TPortConfig{1, 7, 3, 1536, true, 100, false, false, {}});
  corpus.Add("two-nodes", WriteNodeConfigDocument({two, eight}));
  // A document with no nodes at all.
  corpus.Add("empty", WriteNodeConfigDocument({}));
}

// The first byte is how the stream is cut; the rest is MIDI bytes, or time code text.
void WriteMidiSeeds(const fs::path& root) {
  const Corpus corpus(root, "midi_input_fuzz");
  // The leading 4 makes midi_input_fuzz cut the stream into pieces of 1 + 4 % 16 = 5 bytes.
  Bytes quarterFrames{4};
  // 3,723,400 ms is 1 h 2 min 3.4 s, and 0.4 s at 30 frames per second is 12 frames: the same time
  // as the time-text seed.
  const TMidiTimeCode timeCode = TimeCodeFromMs(3'723'400, MtcRate30);
  for (const std::uint8_t piece : QuarterFrameData(timeCode, timeCode.Hours()))
    quarterFrames.insert(quarterFrames.end(), {MtcQuarterFrameStatus, piece});
  corpus.Add("quarter-frames", quarterFrames);
  // The 3 gives 4-byte pieces. The second note-on relies on running status, and a system exclusive
  // message closes the stream.
  corpus.Add("running-status", Bytes{3, 0x90, 60, 100, 62, 100, 0xB0, 7, 127, 0xF0, 1, 2, 3, 0xF7});
  // The 1 gives 2-byte pieces; the time code parser reads only the text after that byte.
  corpus.Add("time-text", std::string("\x01") + "01:02:03:12");
}

void WriteConsoleSeeds(const fs::path& root) {
  using namespace console;
  const Corpus corpus(root, "console_packet_fuzz");
  corpus.Add("header", EncodeHeader({7, 0x48E3, 2, 0x40E7, {0, 0, 127, 0, 0, 1}}));
  corpus.Add("reply", EncodeReply({7, 0x48E3, 3, 0x40E7}));
  corpus.Add("connect-request", EncodeConnectRequest({0x48E3, {0, 0, 127, 0, 0, 1}, 2}));
  corpus.Add("node-text", std::string("00007F000001"));
  const auto announcement = EncodeAnnouncement({"Desk", 1, kRoleBackup, 0});
  corpus.Add("announcement", std::span<const std::uint8_t>(announcement));
  corpus.Add("command", EncodeCommandPacket({7, 0x48E3, 2, 0x40E7, {0, 0, 127, 0, 0, 1}}, {100, 1, 2, 1000}));
  Bytes chunks;
  for (std::uint16_t index = 0; index < 3; ++index) {
    // Three chunks of one stream: the first two fill kChunkDataSize bytes each, and the third
    // carries 20 bytes and is the only one with the second field set.
    const auto chunk = EncodeChunk({42, index == 2, index, 7, Bytes(index == 2 ? 20 : kChunkDataSize, 0x55)});
    chunks.insert(chunks.end(), chunk.begin(), chunk.end());
  }
  corpus.Add("stream-chunks", chunks);
}

// Replies of a box on pipe 1 (hello, identity, MIDI) and an input batch whose first record starts
// near the end of the universe.
void WriteUsbBoxSeeds(const fs::path& root) {
  const Corpus corpus(root, "usb_box_reply_fuzz");
  Bytes hello(64, 0);
  hello[0] = 2;
  corpus.Add("hello", hello);
  Bytes identity(64, 0);
  identity[0] = 9;
  identity[5] = 0x59;
  identity[6] = 0x4B;
  identity[7] = 0x02;
  identity[8] = 0x0B;
  // Copies five letters starting at byte 23; the zeros already in the buffer follow them.
  for (std::size_t i = 0; i < 5; ++i) identity[23 + i] = static_cast<std::uint8_t>("Truss"[i]);
  corpus.Add("identity", identity);
  corpus.Add("midi", Bytes{8, 0, 3, 0x90, 60, 100});
  // The record claims 59 slots starting at slot 500. 500 + 59 = 559 passes the 512-slot universe,
  // so the batch probes the end of the universe.
  Bytes batch(704, 0);
  batch[1] = 200;     // level
  batch[2] = 0xF4;    // first slot 500, little-endian
  batch[3] = 0x01;
  batch[4] = 59;      // slots in the record
  corpus.Add("batch-near-end", batch);
}

}  // namespace
}  // namespace kyt::fuzz

// Registration must come before WriteObjectStreamSeeds, which looks classes up by type id. A wrong
// argument count prints the usage and returns 2.
int main(int argc, char** argv) {
  using namespace kyt::fuzz;
  if (argc != 2) {
    std::cerr << "usage: kyt_fuzz_seeds FOLDER\n";
    return 2;
  }
  kyt::RegisterConnectionTypes();
  kyt::RegisterKytTypes();
  const fs::path root = argv[1];
  WriteWireSeeds(root);
  WriteEthernetSeeds(root);
  WriteCollectionSeeds(root);
  WriteSimulatorSeeds(root);
  WriteCommandLineSeeds(root);
  WriteObjectStreamSeeds(root);
  WriteDefinitionsSeeds(root);
  WriteNodeConfigSeeds(root);
  WriteMidiSeeds(root);
  WriteConsoleSeeds(root);
  WriteUsbBoxSeeds(root);
  return 0;
}
