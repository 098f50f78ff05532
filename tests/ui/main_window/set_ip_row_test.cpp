// Reading the main window's Set row: what is sent for well-formed fields, what is refused and why.
#include <gtest/gtest.h>

#include "ui/main_window/set_ip_row.h"

namespace kyt::test {
namespace {

using platform::Ipv4Address;

TEST(SetIpRow, WellFormedFieldsGiveTheCommandWithTheRowsMaskAndDhcpMode) {
  const TSetIpRowReading reading = ReadSetIpRow({"02b7e1A0b1C2", {"192", "168", "0", "162"}});
  ASSERT_TRUE(reading.Command);
  EXPECT_EQ(*reading.Command, (KytSetIpCommand{{0x02, 0xB7, 0xE1, 0xA0, 0xB1, 0xC2},
                                               Ipv4Address(192, 168, 0, 162),
                                               Ipv4Address(255, 255, 255, 0),
                                               2}));
  // A reading that gives a command carries no message.
  EXPECT_TRUE(reading.Message.empty());
}

// Name becomes the suffix of the case's test name. Refused is the field the reading must name, or
// None when the row is sent.
struct RowCase {
  const char* Name;
  TSetIpRowTexts Texts;
  TSetIpRowField Refused;  // None: accepted
};

class SetIpRowCases : public ::testing::TestWithParam<RowCase> {};

// The three outputs must agree. There is a command exactly when nothing is refused, and likewise
// an empty message. Any message is checked only for its opening words, not its full text.
TEST_P(SetIpRowCases, SendsOnlyWhatReadsCleanly) {
  const RowCase& c = GetParam();
  const TSetIpRowReading reading = ReadSetIpRow(c.Texts);
  EXPECT_EQ(reading.Refused, c.Refused);
  EXPECT_EQ(reading.Command.has_value(), c.Refused == TSetIpRowField::None);
  EXPECT_EQ(reading.Message.empty(), c.Refused == TSetIpRowField::None);
  if (!reading.Message.empty()) {
    // rfind with start position 0 can only match at index 0, so it returns 0 exactly when the
    // message begins with "Not sent: ".
    EXPECT_EQ(reading.Message.rfind("Not sent: ", 0), 0u) << reading.Message;
  }
}

// A well-formed address, used wherever only the MAC text is under test.
const std::array<std::string, 4> GoodIp{"10", "0", "0", "7"};

// The name lambda turns each case's Name into its test suffix, so every Name must be distinct and
// usable in a test name.
INSTANTIATE_TEST_SUITE_P(
    SetIpRow, SetIpRowCases,
    ::testing::Values(
        RowCase{"ColonSeparatedMac", {"02:B7:E1:A0:B1:C2", GoodIp}, TSetIpRowField::None},
        RowCase{"DashSeparatedMac", {"02-b7-e1-a0-b1-c2", GoodIp}, TSetIpRowField::None},
        RowCase{"BlanksAroundFields", {" 02b7e1a0b1c2 ", {" 10", "0 ", "0", "7"}}, TSetIpRowField::None},
        RowCase{"LowestAndHighestOctets", {"02b7e1a0b1c2", {"0", "255", "0", "255"}}, TSetIpRowField::None},
        // The window's first text is a pattern to fill in, not an address.
        RowCase{"MacPattern", {"02b7e1xxxxxx", GoodIp}, TSetIpRowField::Mac},
        RowCase{"TwoBytesOfMac", {"02b7", GoodIp}, TSetIpRowField::Mac},
        RowCase{"SevenBytesOfMac", {"02b7e1a0b1c2d3", GoodIp}, TSetIpRowField::Mac},
        RowCase{"EmptyMac", {"", GoodIp}, TSetIpRowField::Mac},
        RowCase{"MixedSeparators", {"02:b7-e1:a0:b1:c2", GoodIp}, TSetIpRowField::Mac},
        RowCase{"OctetAbove255", {"02b7e1a0b1c2", {"192", "168", "0", "256"}}, TSetIpRowField::Ip},
        RowCase{"EmptyOctet", {"02b7e1a0b1c2", {"192", "", "0", "1"}}, TSetIpRowField::Ip},
        RowCase{"DotsInsideAnOctet", {"02b7e1a0b1c2", {"192.168", "0", "1", "2"}}, TSetIpRowField::Ip},
        RowCase{"LettersInAnOctet", {"02b7e1a0b1c2", {"192", "l68", "0", "1"}}, TSetIpRowField::Ip},
        RowCase{"SignedOctet", {"02b7e1a0b1c2", {"+1", "0", "0", "1"}}, TSetIpRowField::Ip},
        // Both wrong: the MAC is named first.
        RowCase{"BothWrong", {"nonsense", {"x", "", "", ""}}, TSetIpRowField::Mac}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kyt::test
