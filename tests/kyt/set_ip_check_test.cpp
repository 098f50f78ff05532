// The checks of the "Set IP" fields before a set-IP command is sent.
#include "kyt/set_ip_check.h"

#include <gtest/gtest.h>

namespace kyt {
namespace {

// FailedField counts the address octets 0 to 3 and then the mask octets 4 to 7. For example, the
// third mask octet is field 6.
struct FieldsCase {
  const char* Label;
  TSetIpFields Fields;
  int FailedField;  // -1: accepted
};

// Lets the parameterised test print a case by its label instead of its bytes.
void PrintTo(const FieldsCase& c, std::ostream* out) { *out << c.Label; }

class SetIpCheckTest : public ::testing::TestWithParam<FieldsCase> {};

// The three outcome parts must agree: a failed field of -1 comes with an accepted value and an
// empty reason, and any field number comes with no value and a reason.
TEST_P(SetIpCheckTest, FirstFailingFieldIsNamed) {
  const TSetIpCheckOutcome check = CheckSetIpFields(GetParam().Fields);
  EXPECT_EQ(check.FailedField, GetParam().FailedField);
  EXPECT_EQ(check.Accepted.has_value(), GetParam().FailedField < 0);
  EXPECT_EQ(check.Reason.empty(), GetParam().FailedField < 0);
}

const std::array<std::string, 4> Mask24{"255", "255", "255", "0"};

INSTANTIATE_TEST_SUITE_P(
    Fields, SetIpCheckTest,
    ::testing::Values(FieldsCase{"Plain", {{"10", "0", "0", "7"}, Mask24}, -1},
                      FieldsCase{"FirstOctet223", {{"223", "0", "0", "7"}, Mask24}, -1},
                      FieldsCase{"FirstOctet224", {{"224", "0", "0", "7"}, Mask24}, 0},
                      FieldsCase{"FirstOctet0", {{"0", "0", "0", "7"}, Mask24}, 0},
                      FieldsCase{"Octet256", {{"10", "0", "256", "7"}, Mask24}, 2},
                      FieldsCase{"Empty", {{"10", "", "0", "7"}, Mask24}, 1},
                      FieldsCase{"Blank", {{"10", "0", "0", "   "}, Mask24}, 3},
                      FieldsCase{"NotANumber", {{"10", "0x1", "0", "7"}, Mask24}, 1},
                      FieldsCase{"Negative", {{"10", "-1", "0", "7"}, Mask24}, 1},
                      FieldsCase{"MaskOctet256", {{"10", "0", "0", "7"}, {"255", "255", "256", "0"}}, 6},
                      FieldsCase{"FirstMaskOctet999", {{"10", "0", "0", "7"}, {"999", "255", "255", "0"}}, 4},
                      FieldsCase{"AddressBeforeMask", {{"300", "0", "0", "7"}, {"999", "255", "255", "0"}}, 0},
                      // The mask is ones followed by zeros; the field named is where that breaks.
                      FieldsCase{"MaskWithAGap", {{"10", "0", "0", "7"}, {"255", "0", "255", "0"}}, 6},
                      FieldsCase{"MaskWithAStrayBit", {{"10", "0", "0", "7"}, {"255", "255", "254", "1"}}, 7},
                      FieldsCase{"MaskZero", {{"10", "0", "0", "7"}, {"0", "0", "0", "0"}}, 4},
                      FieldsCase{"MaskOfOneAddress", {{"10", "0", "0", "7"}, {"255", "255", "255", "255"}}, -1},
                      FieldsCase{"MaskOfOneBit", {{"10", "0", "0", "7"}, {"128", "0", "0", "0"}}, -1}),
    [](const auto& info) { return std::string(info.param.Label); });

// Spaces around each field are trimmed before the octets are joined with dots, and the same
// numbers come back as addresses.
TEST(SetIpCheck, AcceptedFieldsAreTrimmedAndJoined) {
  const TSetIpCheckOutcome check = CheckSetIpFields({{" 10", "0 ", " 0 ", "7"}, {"255", " 255", "255", "0  "}});
  ASSERT_TRUE(check.Accepted);
  EXPECT_EQ(check.Accepted->IpText, "10.0.0.7");
  EXPECT_EQ(check.Accepted->MaskText, "255.255.255.0");
  EXPECT_EQ(check.Accepted->Ip, platform::Ipv4Address(10, 0, 0, 7));
  EXPECT_EQ(check.Accepted->Mask, platform::Ipv4Address(255, 255, 255, 0));
}

TEST(SetIpCheck, AddressesAreCheckedAsTheirFieldsWouldBe) {
  const struct {
    platform::Ipv4Address Ip;
    platform::Ipv4Address Mask;
    int FailedField;
    const char* Reason;
  } cases[] = {
      {{10, 0, 0, 7}, {255, 255, 255, 0}, -1, ""},
      {{0, 0, 0, 0}, {255, 255, 255, 0}, 0, "the address must start with a number from 1 to 223"},
      {{255, 255, 255, 255}, {255, 255, 255, 0}, 0, "the address must start with a number from 1 to 223"},
      {{224, 0, 0, 1}, {255, 255, 255, 0}, 0, "the address must start with a number from 1 to 223"},
      {{10, 0, 0, 7}, {255, 0, 255, 0}, 6, "the mask must be ones followed by zeros, such as 255.255.255.0"},
      {{10, 0, 0, 7}, {0, 0, 0, 0}, 4, "the mask 0.0.0.0 leaves the node no network of its own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ip.ToString() + " mask " + c.Mask.ToString());
    const TSetIpCheckOutcome check = CheckSetIpAddress(c.Ip, c.Mask);
    EXPECT_EQ(check.FailedField, c.FailedField);
    EXPECT_EQ(check.Reason, c.Reason);
    if (check.Accepted) {
      EXPECT_EQ(check.Accepted->Ip, c.Ip);
    }
  }
}

// OctetTexts turns an address back into the four decimal field texts that the check reads.
TEST(SetIpCheck, FieldsOfAnAddress) {
  EXPECT_EQ(OctetTexts(platform::Ipv4Address(10, 0, 0, 7)), (std::array<std::string, 4>{"10", "0", "0", "7"}));
  EXPECT_EQ(OctetTexts(platform::Ipv4Address(255, 255, 255, 0)),
            (std::array<std::string, 4>{"255", "255", "255", "0"}));
}

// The list is indexed directly by the node's DHCP mode byte: 10 entries, with 0 meaning no DHCP
// and DefaultDhcpMode picking its own entry.
TEST(SetIpCheck, DhcpListIsIndexedByTheModeByte) {
  EXPECT_EQ(DhcpModeTexts.size(), 10u);
  EXPECT_EQ(DhcpModeTexts[0], "No DHCP");
  EXPECT_EQ(DhcpModeTexts[DefaultDhcpMode], "6 seconds (2+4)");
  EXPECT_EQ(DhcpModeTexts[9], "17 minutes 2 seconds (510+512)");
}

}  // namespace
}  // namespace kyt
