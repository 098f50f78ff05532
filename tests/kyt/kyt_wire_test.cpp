/*
 * Golden-byte tests for the node wire format. Port records, two- and eight-port status replies,
 * announcements and commands are each encoded against a byte layout built with Layout, then
 * decoded back to the same values. Reply decoding is also checked against truncation, where the
 * length decides how much content a reply carries and missing bytes read as zero, and against
 * single broken fields. A closing test feeds every truncation and many single-byte changes of
 * every golden to all three decoders. Whatever decodes must re-encode and decode to itself.
 */
#include "kyt/kyt_wire.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hex_diff.h"

namespace kyt {
namespace {

using test::BytesEqual;
using test::Layout;

// The same MAC twice: as a value to build and compare structures, and as raw bytes to place in
// golden layouts.
constexpr MacAddress kMac{0x02, 0x4B, 0x59, 0x10, 0x00, 0x2A};
const std::vector<std::uint8_t> kMacBytes{0x02, 0x4B, 0x59, 0x10, 0x00, 0x2A};

// Copies the characters without a terminating zero, so a name placed with it occupies exactly its
// length.
std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// --- Port record --------------------------------------------------------------------------------

TKytPortRecord SampleRecord() {
  // Every field, including the uninterpreted byte 3 and both ends of the 44 uninterpreted bytes,
  // gets a nonzero value, so an encoder that drops or shifts any of them fails the golden.
  TKytPortRecord record;
  record.Protocol = 4;
  record.Mode = 1;
  record.Termination = 1;
  record.Unused3 = 0xA5;
  record.Subnet = 3;
  record.Universe = 0x0102;
  record.OffsetMode = 1;
  record.UnicastIp = Ipv4Address(10, 0, 0, 9);
  record.UnicastOn = 1;
  record.Size = 512;
  record.Unused15.front() = 0x11;
  record.Unused15.back() = 0xEE;
  return record;
}

// The offsets add up to the record size: interpreted bytes at 0 to 14 and 44 kept bytes at 15 to
// 58, 59 in all.
const std::vector<std::uint8_t> kSampleRecordBytes = Layout(kKytPortRecordSize, {
    {0, {0x04}},                    // protocol: Art-Net
    {1, {0x01}},                    // mode: DMX out
    {2, {0x01}},                    // termination on
    {3, {0xA5}},                    // not interpreted, kept
    {4, {0x03}},                    // subnet 3
    {5, {0x02, 0x01}},              // universe 0x0102, little-endian
    {7, {0x01}},                    // offset mode on
    {8, {0x0A, 0x00, 0x00, 0x09}},  // unicast destination 10.0.0.9, network order
    {12, {0x01}},                   // unicast on
    {13, {0x00, 0x02}},             // size 512, little-endian
    {15, {0x11}},                   // first byte of the 44 not interpreted
    {58, {0xEE}},                   // last byte of the 44 not interpreted
});

TEST(KytPortRecord, EncodesEveryFieldAtItsOffset) {
  EXPECT_TRUE(BytesEqual(kSampleRecordBytes, EncodePortRecord(SampleRecord())));
}

TEST(KytPortRecord, DecodesAndKeepsUninterpretedBytes) {
  const auto record = DecodePortRecord(kSampleRecordBytes);
  ASSERT_TRUE(record);
  EXPECT_EQ(*record, SampleRecord());
}

// One byte short and one byte long are both refused, so the record size is exact rather than a
// minimum.
TEST(KytPortRecord, NeedsExactly59Bytes) {
  EXPECT_FALSE(DecodePortRecord(std::span(kSampleRecordBytes).first(58)));
  auto longer = kSampleRecordBytes;
  longer.push_back(0);
  EXPECT_FALSE(DecodePortRecord(longer));
}

// --- Status replies -----------------------------------------------------------------------------

KytStatusReply SampleTwoPortReply() {
  // The second record sets only protocol, mode and universe, so its other bytes stay zero in the
  // golden.
  KytStatusReply reply;
  reply.Type = KytMessageType::TwoPortStatus;
  reply.Mac = kMac;
  reply.Firmware = 0x01050400;
  TKytPortRecord second;
  second.Protocol = 2;
  second.Mode = 2;
  second.Universe = 7;
  reply.Ports = {SampleRecord(), second};
  reply.Name = "Stage left";
  reply.NodeIp = Ipv4Address(10, 0, 0, 7);
  reply.Mask = Ipv4Address(255, 255, 255, 0);
  reply.DhcpMode = 2;
  reply.LedState = 1;
  reply.WebAdminDisabled = 1;
  reply.SavePending = 1;
  reply.Diagnostic = 0x1234;
  return reply;
}

std::vector<std::uint8_t> SampleTwoPortReplyBytes() {
  // Offsets follow from the header and records. Two type bytes, 6 MAC bytes and 4 firmware bytes
  // put port 1 at 12 and port 2 at 12 + 59 = 71, with its universe at 71 + 5 = 76. The name length
  // sits at 12 + 2 * 59 = 130, and 31 name bytes follow up to the node IP at 162.
  auto bytes = Layout(kKytTwoPortStatusSize, {
      {0, {0x01, 0x00}},                    // message type 1
      {2, kMacBytes},                       // MAC
      {8, {0x00, 0x04, 0x05, 0x01}},        // firmware 0x01050400, little-endian
      {71, {0x02, 0x02}},                   // port 2: protocol 2, mode 2 (DMX in)
      {76, {0x07, 0x00}},                   // port 2: universe 7
      {130, {10}},                          // name length
      {131, Text("Stage left")},            // name characters
      {162, {0x0A, 0x00, 0x00, 0x07}},      // node IP 10.0.0.7, network order
      {166, {0x00, 0xFF, 0xFF, 0xFF}},      // mask 255.255.255.0 in its own byte order
      {170, {0x02}},                        // DHCP mode 2
      {171, {0x01}},                        // LEDs on
      {173, {0x01}},                        // web administration disabled
      {174, {0x01}},                        // save pending
      {235, {0x34, 0x12}},                  // diagnostic value 0x1234
  });
  // Port 1 is the sample record's own golden, copied in at offset 12, right after the firmware.
  std::copy(kSampleRecordBytes.begin(), kSampleRecordBytes.end(), bytes.begin() + 12);  // port 1
  return bytes;
}

// The eight-port layout shifts everything after the records: the name length moves to 12 + 8 * 59
// = 484. Each later setting sits 354 bytes further on than in the two-port layout, e.g. DHCP mode
// at 170 + 354 = 524 and the diagnostic at 235 + 354 = 589.
KytStatusReply SampleEightPortReply() {
  KytStatusReply reply;
  reply.Type = KytMessageType::EightPortStatus;
  reply.Mac = kMac;
  reply.Firmware = 0x01000500;
  reply.Ports.resize(8);
  reply.Ports[7].Protocol = 9;
  reply.Ports[7].Mode = 1;
  reply.Name = "KYT8 rack";
  reply.NodeIp = Ipv4Address(192, 168, 1, 20);
  reply.Mask = Ipv4Address(255, 255, 0, 0);
  reply.DhcpMode = 9;
  reply.LedState = 1;
  reply.WebAdminDisabled = 1;
  reply.Diagnostic = 0xBEEF;
  return reply;
}

// Port 8 starts at 12 + 7 * 59 = 425; every other record stays zero, matching the default records
// of SampleEightPortReply.
const std::vector<std::uint8_t> kEightPortReplyBytes = Layout(kKytEightPortStatusSize, {
    {0, {0x65, 0x00}},                // message type 101
    {2, kMacBytes},                   // MAC
    {8, {0x00, 0x05, 0x00, 0x01}},    // firmware 0x01000500
    {425, {0x09, 0x01}},              // port 8 (12 + 7 * 59): protocol 9, mode 1
    {484, {9}},                       // name length
    {485, Text("KYT8 rack")},         // name characters
    {516, {0xC0, 0xA8, 0x01, 0x14}},  // node IP 192.168.1.20
    {520, {0x00, 0x00, 0xFF, 0xFF}},  // mask 255.255.0.0 in its own byte order
    {524, {0x09}},                    // DHCP mode 9
    {525, {0x01}},                    // LEDs on
    {527, {0x01}},                    // web administration disabled
    {589, {0xEF, 0xBE}},              // diagnostic value
});

TEST(KytStatusReply, EncodesTwoPortGolden) {
  EXPECT_TRUE(BytesEqual(SampleTwoPortReplyBytes(), EncodeStatusReply(SampleTwoPortReply())));
}

// Decoding this same golden in DecodesGoldens compares equal to SampleEightPortReply, which leaves
// SavePending unset.
TEST(KytStatusReply, EncodesEightPortGoldenWithoutSavePending) {
  auto reply = SampleEightPortReply();
  reply.SavePending = 1;  // an eight-port reply has no place for it
  EXPECT_TRUE(BytesEqual(kEightPortReplyBytes, EncodeStatusReply(reply)));
}

TEST(KytStatusReply, DecodesGoldens) {
  const auto twoPort = DecodeStatusReply(SampleTwoPortReplyBytes());
  ASSERT_TRUE(twoPort);
  EXPECT_EQ(*twoPort, SampleTwoPortReply());
  const auto eightPort = DecodeStatusReply(kEightPortReplyBytes);
  ASSERT_TRUE(eightPort);
  EXPECT_EQ(*eightPort, SampleEightPortReply());
}

// Eight records under a two-port type throw. A settings type is refused as well, even with a count
// that fits, so only status types encode as replies.
TEST(KytStatusReply, RefusesWrongPortCountWhenEncoding) {
  auto reply = SampleTwoPortReply();
  reply.Ports.resize(8);
  EXPECT_THROW(EncodeStatusReply(reply), std::invalid_argument);
  reply.Type = KytMessageType::TwoPortSettings;
  EXPECT_THROW(EncodeStatusReply(reply), std::invalid_argument);
}

// Forty characters go out as length byte 31 and come back as the first 31.
TEST(KytStatusReply, CutsLongNamesTo31Characters) {
  auto reply = SampleTwoPortReply();
  reply.Name = std::string(40, 'x');
  const auto bytes = EncodeStatusReply(reply);
  EXPECT_EQ(bytes[130], 31);
  EXPECT_EQ(DecodeStatusReply(bytes)->Name, std::string(31, 'x'));
}

// How much a reply carries depends on its length; shorter than type and MAC it is dropped.
struct ContentCase {
  const char* Name;
  bool EightPort;
  std::size_t Length;
  std::optional<KytStatusContent> Expected;
};

class KytStatusContentTest : public ::testing::TestWithParam<ContentCase> {};

// Cuts a golden to the case's length, then checks whether it decodes and which content grade it
// gets; the MAC must survive every accepted length.
TEST_P(KytStatusContentTest, FollowsLength) {
  const auto& c = GetParam();
  auto bytes = c.EightPort ? kEightPortReplyBytes : SampleTwoPortReplyBytes();
  bytes.resize(c.Length);
  const auto reply = DecodeStatusReply(bytes);
  ASSERT_EQ(reply.has_value(), c.Expected.has_value());
  if (!reply) return;
  EXPECT_EQ(reply->Content, *c.Expected);
  EXPECT_EQ(reply->Mac, kMac);
}

// Two-port thresholds: below 8 bytes (type plus MAC) nothing decodes, and 8 to 129 give identity
// only. At 130, the end of both records at 12 + 2 * 59, ports and firmware are added. The name
// ends at 162, and from 163 on the reply is full. An eight-port reply already counts as full from
// 130.
INSTANTIATE_TEST_SUITE_P(
    Lengths, KytStatusContentTest,
    ::testing::Values(ContentCase{"Empty", false, 0, std::nullopt},
                      ContentCase{"TypeOnly", false, 2, std::nullopt},
                      ContentCase{"MacCut", false, 7, std::nullopt},
                      ContentCase{"HeaderOnly", false, 8, KytStatusContent::Identity},
                      ContentCase{"SecondRecordCut", false, 129, KytStatusContent::Identity},
                      ContentCase{"RecordsComplete", false, 130, KytStatusContent::PortsAndFirmware},
                      ContentCase{"NameComplete", false, 162, KytStatusContent::PortsAndFirmware},
                      ContentCase{"SettingsStart", false, 163, KytStatusContent::Full},
                      ContentCase{"EightPortHeaderOnly", true, 8, KytStatusContent::Identity},
                      ContentCase{"EightPortShort", true, 129, KytStatusContent::Identity},
                      ContentCase{"EightPortFromRecords", true, 130, KytStatusContent::Full}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(KytStatusReply, ShortReplyReadsZeroPastItsEnd) {
  auto bytes = SampleTwoPortReplyBytes();
  bytes.resize(163);  // ends on the first byte of the node IP
  const auto reply = DecodeStatusReply(bytes);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Name, "Stage left");
  EXPECT_EQ(reply->NodeIp, Ipv4Address(10, 0, 0, 0));
  EXPECT_EQ(reply->Mask, Ipv4Address());
  EXPECT_EQ(reply->Diagnostic, 0);
}

// Each case breaks one field of a valid two-port reply.
struct BrokenReplyCase {
  const char* Name;
  std::function<void(std::vector<std::uint8_t>&)> Break;
  std::function<void(const std::optional<KytStatusReply>&)> Check;
};

class KytBrokenReplyTest : public ::testing::TestWithParam<BrokenReplyCase> {};

// Each case edits a fresh copy of the two-port golden, then hands the decode result to its own
// check.
TEST_P(KytBrokenReplyTest, DecodesSafely) {
  auto bytes = SampleTwoPortReplyBytes();
  GetParam().Break(bytes);
  GetParam().Check(DecodeStatusReply(bytes));
}

// Check for cases whose bytes must not decode at all.
void Dropped(const std::optional<KytStatusReply>& reply) { EXPECT_FALSE(reply); }

// Types 0, 2 and 0x0101 (high byte set) are dropped, an oversized name length is clamped, and
// bytes past the layout are ignored, even 0xFF padding up to 600 bytes.
INSTANTIATE_TEST_SUITE_P(
    Fields, KytBrokenReplyTest,
    ::testing::Values(
        BrokenReplyCase{"TypeZero", [](auto& b) { b[0] = 0; }, Dropped},
        BrokenReplyCase{"TypeOfACommand", [](auto& b) { b[0] = 2; }, Dropped},
        BrokenReplyCase{"TypeHighByte", [](auto& b) { b[1] = 1; }, Dropped},
        BrokenReplyCase{"NameLengthAbove31",
                        [](auto& b) {
                          // A length of 200 is clamped to the 31-byte field, so the name is
                          // exactly the 31 'n' bytes at 131 to 161.
                          b[130] = 200;
                          std::fill(b.begin() + 131, b.begin() + 162, 'n');
                        },
                        [](const auto& r) { EXPECT_EQ(r->Name, std::string(31, 'n')); }},
        BrokenReplyCase{"NameLengthZero", [](auto& b) { b[130] = 0; },
                        [](const auto& r) { EXPECT_EQ(r->Name, ""); }},
        BrokenReplyCase{"LongerThanLayout", [](auto& b) { b.resize(600, 0xFF); },
                        [](const auto& r) { EXPECT_EQ(*r, SampleTwoPortReply()); }},
        BrokenReplyCase{"EightPortTypeOnTwoPortLength", [](auto& b) { b[0] = 101; },
                        [](const auto& r) {
                          // Type 101 switches to the eight-port layout even on a two-port-length
                          // datagram: eight port records are still produced, and fields past the
                          // end read as empty.
                          ASSERT_TRUE(r);
                          EXPECT_EQ(r->Ports.size(), 8u);
                          EXPECT_EQ(r->Name, "");  // offset 484 lies past the datagram
                        }}),
    [](const auto& info) { return std::string(info.param.Name); });

// Byte 0xFC reads as U+00FC; on encoding, that character goes back to the single byte 0xFC at 132,
// the second name byte after the length at 130.
TEST(KytStatusReply, NameBytesAreLatin1) {
  auto bytes = SampleTwoPortReplyBytes();
  bytes[130] = 5;
  const std::vector<std::uint8_t> buehne{'B', 0xFC, 'h', 'n', 'e'};
  std::copy(buehne.begin(), buehne.end(), bytes.begin() + 131);
  EXPECT_EQ(DecodeStatusReply(bytes)->Name, "B\u00fchne");

  auto reply = SampleTwoPortReply();
  reply.Name = "B\u00fchne";
  EXPECT_EQ(EncodeStatusReply(reply)[132], 0xFC);
}

// --- Announcements ------------------------------------------------------------------------------

const std::vector<std::uint8_t> kAnnouncementBytes = Layout(kKytAnnouncementSize, {
    {0, {0xDE, 0xAD, 0xBE, 0xEF}},  // not interpreted
    {4, {0x01, 0x00}},              // announcement type 1
    {6, kMacBytes},                 // MAC
    {12, Text("fresh node")},       // name, zero-terminated
});

// Decoding accepts any value in the first four bytes, while encoding writes zeros there, so the
// expected bytes are zeroed before comparing.
TEST(KytAnnouncement, EncodesAndDecodes) {
  const KytAnnouncement announcement{kMac, "fresh node"};
  auto expected = kAnnouncementBytes;
  std::fill_n(expected.begin(), 4, 0);  // we send zeros where nothing is interpreted
  EXPECT_TRUE(BytesEqual(expected, EncodeAnnouncement(announcement)));
  EXPECT_EQ(DecodeAnnouncement(kAnnouncementBytes), announcement);
}

// The name field spans 12 to 43. With no zero inside it, the name is all 32 bytes and the extra
// 'b' is ignored. Cut to 15 bytes it is the 3 bytes at 12 to 14; cut to 12 it is empty.
TEST(KytAnnouncement, NameRunsToZeroFieldEndOrDatagramEnd) {
  auto full = kAnnouncementBytes;
  std::fill(full.begin() + 12, full.end(), 'a');
  full.push_back('b');  // beyond the 32-byte field
  EXPECT_EQ(DecodeAnnouncement(full)->Name, std::string(32, 'a'));

  auto cut = kAnnouncementBytes;
  cut.resize(15);
  EXPECT_EQ(DecodeAnnouncement(cut)->Name, "fre");

  cut.resize(12);
  EXPECT_EQ(DecodeAnnouncement(cut)->Name, "");
}

// Type 2 is refused, and 11 bytes leave the MAC at 6 to 11 one byte short, so both are dropped.
TEST(KytAnnouncement, DropsWrongTypeOrMissingMac) {
  auto wrongType = kAnnouncementBytes;
  wrongType[4] = 2;
  EXPECT_FALSE(DecodeAnnouncement(wrongType));
  auto noMac = kAnnouncementBytes;
  noMac.resize(11);
  EXPECT_FALSE(DecodeAnnouncement(noMac));
}

// --- Commands -----------------------------------------------------------------------------------

struct CommandGolden {
  const char* Name;
  KytCommand Command;
  std::vector<std::uint8_t> Bytes;
};

// An 8-byte header, four zero bytes, then the records: 130 bytes for two ports and 484 for eight,
// with only the first record nonzero.
std::vector<std::uint8_t> PortSettingsBytes(std::uint8_t type, int ports) {
  auto bytes = Layout(8 + 4 + ports * kKytPortRecordSize, {
      {0, {type, 0x00}},  // message type 2 or 102
      {2, kMacBytes},     // MAC; four zero bytes follow where replies carry the firmware
  });
  std::copy(kSampleRecordBytes.begin(), kSampleRecordBytes.end(), bytes.begin() + 12);  // port 1 only
  return bytes;
}

// The other records stay default-constructed, matching the zero bytes that PortSettingsBytes
// leaves after the first record.
std::vector<TKytPortRecord> SampleFirstOf(int ports) {
  std::vector<TKytPortRecord> records(static_cast<std::size_t>(ports));
  records[0] = SampleRecord();
  return records;
}

// Each golden must be the shortest datagram its decoder accepts, since DropsGoldenCutOneByteShort
// relies on that. The poll carries no MAC and is four zero bytes. LEDs on is written as 0xFF,
// while web admin disabled is written as 0x01.
std::vector<CommandGolden> CommandGoldens() {
  return {
      {"Poll", KytPoll{}, {0x00, 0x00, 0x00, 0x00}},
      {"TwoPortSettings", KytPortSettingsCommand{kMac, SampleFirstOf(2)}, PortSettingsBytes(2, 2)},
      {"EightPortSettings", KytPortSettingsCommand{kMac, SampleFirstOf(8)}, PortSettingsBytes(102, 8)},
      {"SetName", KytSetNameCommand{kMac, "Stage left"},
       Layout(40, {
           {0, {0x04, 0x00}},          // type 4
           {2, kMacBytes},             // MAC
           {8, {10}},                  // name length
           {9, Text("Stage left")},    // characters, zeros to the end of the 32-byte field
       })},
      {"Identify", KytIdentifyCommand{kMac}, Layout(8, {{0, {0x05, 0x00}}, {2, kMacBytes}})},
      {"SetIp", KytSetIpCommand{kMac, Ipv4Address(10, 0, 0, 7), Ipv4Address(255, 255, 255, 0), 2},
       Layout(kKytSetIpCommandSize, {
           {0, {0x06, 0x00}},                // type 6
           {2, kMacBytes},                   // MAC
           {8, {0x0A, 0x00, 0x00, 0x07}},    // IP, network order
           {12, {0x00, 0xFF, 0xFF, 0xFF}},   // mask 255.255.255.0 in its own byte order
           {16, {0x02}},                     // DHCP mode
       })},
      {"LedsOn", KytSetLedsCommand{kMac, true}, Layout(9, {{0, {0x07, 0x00}}, {2, kMacBytes}, {8, {0xFF}}})},
      {"LedsOff", KytSetLedsCommand{kMac, false}, Layout(9, {{0, {0x07, 0x00}}, {2, kMacBytes}, {8, {0x00}}})},
      {"WebAdminDisabled", KytSetWebAdminCommand{kMac, true},
       Layout(9, {{0, {0x0B, 0x00}}, {2, kMacBytes}, {8, {0x01}}})},
      {"WebAdminEnabled", KytSetWebAdminCommand{kMac, false},
       Layout(9, {{0, {0x0B, 0x00}}, {2, kMacBytes}, {8, {0x00}}})},
  };
}

class KytCommandGoldenTest : public ::testing::TestWithParam<CommandGolden> {};

TEST_P(KytCommandGoldenTest, EncodesGolden) {
  EXPECT_TRUE(BytesEqual(GetParam().Bytes, EncodeCommand(GetParam().Command)));
}

TEST_P(KytCommandGoldenTest, DecodesGolden) {
  EXPECT_EQ(DecodeCommand(GetParam().Bytes), GetParam().Command);
}

// Removing the last byte must make every golden undecodable, which pins each command's minimum
// length.
TEST_P(KytCommandGoldenTest, DropsGoldenCutOneByteShort) {
  auto bytes = GetParam().Bytes;
  bytes.pop_back();
  EXPECT_FALSE(DecodeCommand(bytes));
}

// One extra byte changes nothing, so decoders check a minimum length, not an exact one.
TEST_P(KytCommandGoldenTest, IgnoresTrailingBytes) {
  auto bytes = GetParam().Bytes;
  bytes.push_back(0x55);
  EXPECT_EQ(DecodeCommand(bytes), GetParam().Command);
}

INSTANTIATE_TEST_SUITE_P(Commands, KytCommandGoldenTest, ::testing::ValuesIn(CommandGoldens()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(KytCommand, DropsForeignTypes) {
  // Status types 1 and 101 and other non-command types are refused. Padding to 600 bytes rules out
  // length as the reason, and 0x0100 shows the high byte takes part in the type.
  for (std::uint16_t type : {1, 3, 8, 9, 10, 12, 100, 101, 103, 0x0100}) {
    auto bytes = Layout(600, {{0, {static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8)}}});
    EXPECT_FALSE(DecodeCommand(bytes)) << "type " << type;
  }
}

// A length byte of 255 in a 40-byte datagram filled with 'z' yields only 31 characters.
TEST(KytCommand, NameLengthByteIsClamped) {
  auto bytes = Layout(40, {{0, {0x04, 0x00}}, {2, kMacBytes}, {8, {255}}});
  std::fill(bytes.begin() + 9, bytes.end(), 'z');
  const auto command = DecodeCommand(bytes);
  ASSERT_TRUE(command);
  EXPECT_EQ(std::get<KytSetNameCommand>(*command).Name, std::string(31, 'z'));
}

// Only the type and the switch byte are set; 0x01 reads as on, even though the encoder writes 0xFF
// for on.
TEST(KytCommand, NonZeroSwitchBytesReadAsOn) {
  const auto leds = DecodeCommand(Layout(9, {{0, {0x07, 0x00}}, {8, {0x01}}}));
  EXPECT_TRUE(std::get<KytSetLedsCommand>(*leds).On);
}

// A poll has no header MAC, so it has no target.
TEST(KytCommand, TargetIsTheHeaderMac) {
  EXPECT_EQ(CommandTarget(KytIdentifyCommand{kMac}), kMac);
  EXPECT_EQ(CommandTarget(KytPoll{}), std::nullopt);
}

// Eight header bytes plus the largest payload encode; one payload byte more throws
// std::length_error.
TEST(KytCommand, FramingRefusesOversizedPayload) {
  const std::vector<std::uint8_t> largest(kKytMaxCommandPayload, 0);
  EXPECT_EQ(EncodeCommandDatagram(KytMessageType::SetName, kMac, largest).size(), 8 + kKytMaxCommandPayload);
  const std::vector<std::uint8_t> tooLarge(kKytMaxCommandPayload + 1, 0);
  EXPECT_THROW(EncodeCommandDatagram(KytMessageType::SetName, kMac, tooLarge), std::length_error);
}

// Three records and an empty list both throw; only counts of 2 or 8 encode.
TEST(KytCommand, PortSettingsNeedTwoOrEightRecords) {
  EXPECT_THROW(EncodeCommand(KytPortSettingsCommand{kMac, SampleFirstOf(3)}), std::invalid_argument);
  EXPECT_THROW(EncodeCommand(KytPortSettingsCommand{kMac, {}}), std::invalid_argument);
}

// Distinct octets show that the mask is written fully reversed: 0x12.0x34.0x56.0x78 goes out as 78
// 56 34 12 and decodes back unchanged.
TEST(KytCommand, MaskByteOrderRoundTripsEveryOctet) {
  const KytSetIpCommand command{kMac, Ipv4Address(172, 16, 5, 9), Ipv4Address(0x12, 0x34, 0x56, 0x78), 0};
  const auto bytes = EncodeCommand(command);
  EXPECT_TRUE(BytesEqual(std::vector<std::uint8_t>{0x78, 0x56, 0x34, 0x12}, std::span(bytes).subspan(12, 4)));
  EXPECT_EQ(DecodeCommand(bytes), KytCommand(command));
}

// --- Robustness --------------------------------------------------------------------------------

// Every truncation and every single-byte change of each golden datagram decodes without reading
// outside it (a sanitizer build shows that), and whatever decodes survives a round trip.
TEST(KytDecoders, SurviveEveryTruncationAndByteChange) {
  std::vector<std::vector<std::uint8_t>> goldens{SampleTwoPortReplyBytes(), kEightPortReplyBytes, kAnnouncementBytes};
  for (const auto& golden : CommandGoldens()) goldens.push_back(golden.Bytes);
  const auto decodeAll = [](std::span<const std::uint8_t> bytes) {
    if (auto reply = DecodeStatusReply(bytes)) {
      // A reply decoded from a cut datagram carries a lower content grade, but the encoder writes
      // the whole layout, so the grade is raised to Full before the round trip is compared.
      reply->Content = KytStatusContent::Full;
      ASSERT_EQ(DecodeStatusReply(EncodeStatusReply(*reply)), reply);
    }
    if (const auto command = DecodeCommand(bytes)) {
      ASSERT_EQ(DecodeCommand(EncodeCommand(*command)), command);
    }
    if (const auto announcement = DecodeAnnouncement(bytes)) {
      ASSERT_EQ(DecodeAnnouncement(EncodeAnnouncement(*announcement)), announcement);
    }
  };
  for (const auto& golden : goldens) {
    // Every prefix from empty up to the whole golden is decoded as a span over the golden itself.
    for (std::size_t length = 0; length <= golden.size(); ++length) decodeAll(std::span(golden).first(length));
    // Every value in the type and header fields; elsewhere the values at the edges of counts,
    // flags and lengths.
    auto mutated = golden;
    for (std::size_t offset = 0; offset < mutated.size(); ++offset) {
      const std::uint8_t original = mutated[offset];
      // Values at the edges 0, 1, 31, 32, 127, 128 and 255, plus the original with every bit
      // flipped.
      std::vector<int> values{0x00, 0x01, 0x1F, 0x20, 0x7F, 0x80, 0xFF, original ^ 0xFF};
      // Bytes within kKytCommandHeaderSize take all 256 values, since they carry the message type
      // and the MAC that decoding depends on.
      if (offset < kKytCommandHeaderSize) {
        values.clear();
        for (int value = 0; value < 256; ++value) values.push_back(value);
      }
      for (int value : values) {
        mutated[offset] = static_cast<std::uint8_t>(value);
        decodeAll(mutated);
      }
      // The byte is restored before moving on, so each decode sees exactly one changed byte.
      mutated[offset] = original;
    }
  }
}

// --- Texts --------------------------------------------------------------------------------------

TEST(KytFirmwareText, ShowsBytesMostSignificantFirst) {
  // Each byte of the value shows as one decimal number, most significant first: 0x010503FF gives
  // 1, 5, 3 and 255.
  EXPECT_EQ(FirmwareText(0x01000500), "1.0.5.0");
  EXPECT_EQ(FirmwareText(0x010503FF), "1.5.3.255");
  EXPECT_EQ(FirmwareText(0), "0.0.0.0");
}

}  // namespace
}  // namespace kyt
