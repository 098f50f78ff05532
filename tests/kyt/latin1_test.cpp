/*
 * Tests conversion between Latin-1 bytes and UTF-8 text in both directions. Each byte from 0x80 up
 * becomes a two-byte UTF-8 sequence. Code points up to U+00FF come back as single bytes, and each
 * other or malformed sequence shown here becomes one '?'.
 */
#include "kyt/latin1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kyt {
namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<std::uint8_t> bytes) { return bytes; }

TEST(Latin1, HighBytesBecomeTwoByteUtf8) {
  EXPECT_EQ(Latin1ToUtf8(Bytes({'a', 0xE9, 0xFF, 0x80})), "a\u00e9\u00ff\u0080");
}

TEST(Latin1, Utf8WithinLatin1RoundTrips) {
  EXPECT_EQ(Utf8ToLatin1("a\u00e9\u00ff", 31), Bytes({'a', 0xE9, 0xFF}));
}

TEST(Latin1, OutsideLatin1OrInvalidBecomesQuestionMark) {
  EXPECT_EQ(Utf8ToLatin1("\u20ac1", 31), Bytes({'?', '1'}));            // three-byte sequence
  EXPECT_EQ(Utf8ToLatin1("\U0001F600", 31), Bytes({'?'}));               // four-byte sequence
  EXPECT_EQ(Utf8ToLatin1("\xC3", 31), Bytes({'?'}));                     // cut sequence
  EXPECT_EQ(Utf8ToLatin1("\xC3x", 31), Bytes({'?', 'x'}));               // bad continuation
  EXPECT_EQ(Utf8ToLatin1("\xC1\x81", 31), Bytes({'?'}));                 // overlong 'A'
  EXPECT_EQ(Utf8ToLatin1("\xFF", 31), Bytes({'?'}));
}

TEST(Latin1, CountsCharactersNotBytes) {
  // The limit counts decoded characters, not bytes: six input bytes holding three é give two
  // output bytes.
  EXPECT_EQ(Utf8ToLatin1("\u00e9\u00e9\u00e9", 2), Bytes({0xE9, 0xE9}));
}

}  // namespace
}  // namespace kyt
