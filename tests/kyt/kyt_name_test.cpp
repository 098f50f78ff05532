#include "kyt/kyt_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kyt/kyt_wire.h"

namespace kyt {
namespace {

// A name is cut to 31 characters as the wire encoder counts them, so it encodes to the same bytes
// whether it was cut on assignment or would have been cut by the encoder.
TEST(KytName, KeepsWhatTheWireCarries) {
  struct Case {
    const char* Label;
    std::string Text;
    std::string Kept;
  };
  std::string eAcute31;
  for (int i = 0; i < 31; ++i) eAcute31 += "\u00e9";
  const std::vector<Case> cases{
      {"Short", "Stage left", "Stage left"},
      {"Long", std::string(40, 'x'), std::string(31, 'x')},
      {"TwoByteCharacters", eAcute31 + "\u00e9\u00e9", eAcute31},
      {"BeyondLatin1", std::string(30, 'a') + "\u20ac\u20ac", std::string(30, 'a') + "\u20ac"},
      {"InvalidBytesAreCharacters", std::string(30, 'a') + "\xFF\xFF", std::string(30, 'a') + "\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    const KytName name(c.Text);
    EXPECT_EQ(name, c.Kept);
    EXPECT_EQ(NameAsCarried(name.View()), NameAsCarried(c.Text));
  }
}

TEST(KytName, ReadsLatin1Bytes) {
  const std::vector<std::uint8_t> bytes{'B', 0xFC, 'h', 'n', 'e'};
  EXPECT_EQ(KytName::FromLatin1(bytes), "B\u00fchne");
  EXPECT_EQ(KytName::FromLatin1(std::vector<std::uint8_t>(40, 0xE9)).View().size(), 62u);
  EXPECT_TRUE(KytName().empty());
}

}  // namespace
}  // namespace kyt
