/*
 * Checks the run-length token codec. EncodeRunLength fills a caller's buffer and answers the token
 * length, or nothing when the tokens do not fit. DecodeRunLength expands tokens into an output
 * span and answers the slots written. DecodeUniverseData chooses between raw slots and tokens by
 * the data's length. A token byte with the high bit set is a run whose length is its low seven
 * bits, followed by the one level. Without that bit, the byte is a literal count followed by that
 * many levels.
 */
#include "ethernet_dmx/run_length.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ethernet_dmx/universe_patterns.h"
#include "kyt/hex_diff.h"

namespace kyt {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Twice the slot count is room enough for every pattern used here. A failed encoding is reported
// and yields an empty result, so the comparison after it fails too.
Bytes Encode(std::span<const std::uint8_t> slots) {
  Bytes out(2 * slots.size());
  const auto length = EncodeRunLength(slots, out);
  if (!length) ADD_FAILURE() << "the encoding did not fit twice the slot count";
  out.resize(length.value_or(0));
  return out;
}

// Four runs of 127 cover 508 slots and 0x83 covers three more. The last slot goes out as its own
// one-slot literal, because the encoder leaves a run's last slot to start the next token.
TEST(RunLength, ZeroUniverseIsFourLongRunsThenTheLastSlotsAlone) {
  const test::Universe slots = test::ZeroUniverse();
  EXPECT_TRUE(test::BytesEqual(Bytes{0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0x83, 0, 0x01, 0}, Encode(slots)));
}

TEST(RunLength, SmallInputsEncodeTokenByToken) {
  struct Case {
    Bytes Slots;
    Bytes Tokens;
  };
  const Case cases[] = {
      {{}, {}},
      {{9}, {0x01, 9}},
      {{5, 5, 5}, {0x82, 5, 0x01, 5}},          // the run's last slot starts the next token
      {{1, 2, 2}, {0x01, 1, 0x81, 2, 0x01, 2}},  // a literal stops before an equal neighbour
      {{1, 2, 3}, {0x03, 1, 2, 3}},
      {{7, 7}, {0x81, 7, 0x01, 7}},
  };
  for (const Case& c : cases) EXPECT_TRUE(test::BytesEqual(c.Tokens, Encode(c.Slots)));
}

// The ramp never repeats a neighbour, so it goes out as four literals of 127 levels of 128 bytes
// each, then a literal of 4 levels: 4 × 128 + 5 = 517 bytes.
TEST(RunLength, LongLiteralsSplitAt127) {
  const test::Universe ramp = test::RampUniverse();
  const Bytes tokens = Encode(ramp);
  ASSERT_EQ(tokens.size(), 4 * 128 + 5u);
  EXPECT_EQ(tokens[0], 127);
  EXPECT_EQ(tokens[128], 127);
  EXPECT_EQ(tokens[512], 4);
}

// The sizes come from the tests above: the ramp needs 517 bytes and the zero universe needs 12.
TEST(RunLength, EncodingThatDoesNotFitGivesNone) {
  const test::Universe ramp = test::RampUniverse();
  std::array<std::uint8_t, 511> out{};
  EXPECT_FALSE(EncodeRunLength(ramp, out).has_value());
  std::array<std::uint8_t, 11> tooShortForZeros{};
  EXPECT_FALSE(EncodeRunLength(test::ZeroUniverse(), tooShortForZeros).has_value());
  std::array<std::uint8_t, 12> justEnough{};
  EXPECT_EQ(EncodeRunLength(test::ZeroUniverse(), justEnough), 12u);
}

TEST(RunLength, EveryPatternSurvivesARoundTrip) {
  for (const test::Universe& slots : {test::ZeroUniverse(), test::RampUniverse(), test::RandomUniverse(),
                                      test::StageLookUniverse()}) {
    const Bytes tokens = Encode(slots);
    test::Universe decoded{};
    EXPECT_EQ(DecodeRunLength(tokens, decoded), 512u);
    EXPECT_EQ(decoded, slots);
  }
}

TEST(RunLength, DecodingStaysInsideInputAndOutput) {
  struct Case {
    const char* What;
    Bytes Tokens;
    std::size_t OutSize;
    Bytes Expected;  // the output after decoding, its length the answered count
  };
  const Case cases[] = {
      {"run cut at the output's end", {0x85, 4}, 3, {4, 4, 4}},
      {"literal cut at the output's end", {0x03, 1, 2, 3}, 2, {1, 2}},
      {"literal past the input ends it", {0x01, 9, 0x05, 1, 2}, 8, {9}},
      {"run without its value ends it", {0x82, 6, 0x83}, 8, {6, 6}},
      {"zero-length tokens write nothing", {0x00, 0x80, 0, 0x01, 5}, 4, {5}},
  };
  for (const Case& c : cases) {
    // Filling with 0xEE shows any slot written beyond the answered count.
    std::vector<std::uint8_t> out(c.OutSize, 0xEE);
    const std::size_t written = DecodeRunLength(c.Tokens, out);
    ASSERT_EQ(written, c.Expected.size()) << c.What;
    EXPECT_TRUE(test::BytesEqual(c.Expected, std::span(out).first(written))) << c.What;
    for (std::size_t i = written; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << c.What << " wrote past its count";
  }
}

TEST(RunLength, ExactlyFiveHundredTwelveBytesOfDataAreRawSlots) {
  const test::Universe ramp = test::RampUniverse();
  test::Universe out{};
  EXPECT_EQ(DecodeUniverseData(ramp, out), 512u);
  EXPECT_EQ(out, ramp);
  // Any other length is tokens, even when its bytes happen to look like slots.
  std::array<std::uint8_t, 4> tokens{0x82, 5, 0x01, 5};
  test::Universe fromTokens{};
  EXPECT_EQ(DecodeUniverseData(tokens, fromTokens), 3u);
  EXPECT_EQ(fromTokens[2], 5);
}

}  // namespace
}  // namespace kyt
