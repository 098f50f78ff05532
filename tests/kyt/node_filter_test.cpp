/*
 * Tests NodeMatchesFilter. The text, with blanks at its ends ignored, matches without regard to
 * case as part of the node's name, colon-joined MAC, IP, model name or dotted firmware. Blank text
 * matches any node. A MAC written without colons ("a1b2") does not match.
 */
#include "kyt/node_filter.h"

#include <gtest/gtest.h>

#include "kyt/kyt_box.h"
#include "model/sobject.h"

namespace kyt::test {
namespace {

// A node whose firmware the test sets, as a status reply would.
class TFirmwareNode : public TKytBox {
 public:
  using TKytBox::SetFirmware;
  using TKytBox::TKytBox;
};

TEST(NodeFilterTest, TheTextIsLookedForInNameMacIpModelAndFirmwareWithoutRegardToCase) {
  Owned<TFirmwareNode> node = MakeOwned<TFirmwareNode>(KytModel::Kyt8, "A1:B2:C3");
  node->ApplyIdentity("Stage Left", platform::Ipv4Address(10, 0, 0, 17), {0x00, 0x50, 0xC2, 0xA1, 0xB2, 0xC3});
  node->SetFirmware(0x01050400);
  struct Case {
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"", true},           {"   ", true},        {"stage", true},  {" LEFT ", true},
      {"a1:b2", true},      {"00:50:c2", true},   {"10.0.0.17", true}, {"0.0.1", true},
      {"kyt8", true},       {"1.5.4.0", true},    {"right", false},   {"10.0.0.18", false},
      {"kyt2", false},      {"a1b2", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NodeMatchesFilter(*node, c.text), c.matches) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kyt::test
