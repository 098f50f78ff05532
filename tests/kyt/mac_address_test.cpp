/*
 * Tests MAC text parsing and formatting and the model helpers. ParseMac takes six two-digit hex
 * groups joined all by colons, all by dashes, or with no separator, in either case, and gives
 * nullopt otherwise. FormatMac writes upper-case colon-joined text that parses back to the same
 * bytes. FormatShortMac keeps the last three groups. The model tests tie the two-port model to the
 * fourth MAC byte and map each model to a name and a port count.
 */
#include "kyt/mac_address.h"

#include <gtest/gtest.h>

#include <string>

#include "kyt/kyt_model.h"

namespace kyt {
namespace {

constexpr MacAddress kSampleMac{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};

TEST(ParseMac, AcceptsColonDashOrNoSeparatorInEitherCase) {
  for (const char* text : {"0A:1B:2C:3D:4E:5F", "0a:1b:2c:3d:4e:5f", "0A-1B-2C-3D-4E-5F", "0A1B2C3D4E5F",
                           "0a1B2c3D4e5F"}) {
    EXPECT_EQ(ParseMac(text), kSampleMac) << text;
  }
}

TEST(ParseMac, RefusesAnythingElse) {
  // Refused: an empty string, five or seven groups, one-digit groups, mixed separators, dots,
  // non-hex digits, blanks at either end, a sign, doubled separators and a 0x prefix.
  for (const char* text : {"", "0A:1B:2C:3D:4E", "0A:1B:2C:3D:4E:5F:60", "0A:1B:2C:3D:4E:5", "0A:1B:2C-3D:4E:5F",
                           "0A.1B.2C.3D.4E.5F", "0A:1B:2C:3D:4E:5G", " 0A:1B:2C:3D:4E:5F", "0A:1B:2C:3D:4E:5F ",
                           "A:1B:2C:3D:4E:5F0", "0A1B2C3D4E5", "0A1B2C3D4E5F6", "0A:1B:2C:3D:4E:+F",
                           "0A::1B2C3D:4E:5F", "0x0A1B2C3D4E"}) {
    EXPECT_EQ(ParseMac(text), std::nullopt) << text;
  }
}

TEST(FormatMac, UpperCaseColonJoined) {
  EXPECT_EQ(FormatMac(kSampleMac), "0A:1B:2C:3D:4E:5F");
  EXPECT_EQ(FormatShortMac(kSampleMac), "3D:4E:5F");
  EXPECT_EQ(ParseMac(FormatMac(kSampleMac)), kSampleMac);
}

// Byte index 3 alone decides: 0x10 gives KYT2-10, while 0x11 and 0x00 give KYT2-10/100. The other
// bytes are 0x10 in the second case and change nothing.
TEST(KytModel, TwoPortModelFollowsMacByteThree) {
  EXPECT_EQ(TwoPortModelFromMac({0, 0, 0, 0x10, 0, 0}), KytModel::Kyt2_10);
  EXPECT_EQ(TwoPortModelFromMac({0x10, 0x10, 0x10, 0x11, 0x10, 0x10}), KytModel::Kyt2_10_100);
  EXPECT_EQ(TwoPortModelFromMac({0, 0, 0, 0x00, 0, 0}), KytModel::Kyt2_10_100);
}

TEST(KytModel, NamesAndPortCounts) {
  EXPECT_EQ(ModelName(KytModel::Kyt2_10), "KYT2-10");
  EXPECT_EQ(ModelName(KytModel::Kyt2_10_100), "KYT2-10/100");
  EXPECT_EQ(ModelName(KytModel::Kyt8), "KYT8");
  EXPECT_EQ(ModelName(KytModel::Uninitialized), "Uninitialized");
  EXPECT_EQ(PortCount(KytModel::Kyt2_10), 2);
  EXPECT_EQ(PortCount(KytModel::Kyt2_10_100), 2);
  EXPECT_EQ(PortCount(KytModel::Kyt8), 8);
  // An uninitialized model has no ports.
  EXPECT_EQ(PortCount(KytModel::Uninitialized), 0);
}

}  // namespace
}  // namespace kyt
