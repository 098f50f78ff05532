/*
 * Tests that the stream assembler cuts incoming MIDI bytes into whole messages and hands each to
 * its callback. Each case feeds its pieces to a fresh assembler, one Feed call per piece, then
 * compares the messages handed over and the count of bytes still held. The cases show several
 * rules: a note message is handed over when the next status byte arrives, a control change can be
 * handed over at the end of the call, running status repeats the last channel status, and a system
 * message leaves no running status behind. A last test checks that a message longer than the
 * buffer is cut to its capacity.
 */
#include "midi/midi_stream_assembler.h"

#include <gtest/gtest.h>

#include <vector>

namespace kyt {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One scenario: the byte pieces fed in, the messages expected out, and how many bytes the
// assembler should still hold afterwards.
struct AssemblyCase {
  const char* Name;
  std::vector<Bytes> Pieces;    // fed one call each
  std::vector<Bytes> Messages;  // handed over, in order
  // Bytes held but not yet handed over once every piece has been fed; for example 90 40 7F 80 40
  // leaves the two bytes 80 40.
  std::size_t PendingAfter;
};

TEST(MidiStreamAssembler, CutsPiecesIntoMessages) {
  const AssemblyCase cases[] = {
      {"a status ends the message before it", {{0x90, 0x40, 0x7F, 0x80, 0x40}}, {{0x90, 0x40, 0x7F}}, 2},
      {"a message split across calls", {{0x90, 0x40}, {0x7F}, {0x80}}, {{0x90, 0x40, 0x7F}}, 1},
      {"a control change goes at the end of the call", {{0xB0, 0x07}, {0x64}}, {{0xB0, 0x07, 0x64}}, 0},
      {"running status control changes", {{0xB0, 0x07, 0x64}, {0x08, 0x65}, {0x0A}},
       {{0xB0, 0x07, 0x64}, {0xB0, 0x08, 0x65}}, 2},  // B0 0A waits for its value
      {"running status note ons", {{0x91, 0x3C, 0x40, 0x3E, 0x40, 0x40, 0x40}, {0xF8}},
       {{0x91, 0x3C, 0x40, 0x3E, 0x40, 0x40, 0x40}}, 1},
      {"data without any status before it", {{0x12, 0x34}, {0x90}}, {{0x12, 0x34}}, 1},
      {"quarter frames", {{0xF1, 0x0C, 0xF1, 0x10, 0xF1}}, {{0xF1, 0x0C}, {0xF1, 0x10}}, 1},
      {"no running status after a system message", {{0xF1, 0x0C}, {0xF1}, {0x10}}, {{0xF1, 0x0C}}, 2},
  };
  for (const AssemblyCase& c : cases) {
    std::vector<Bytes> messages;
    // The callback copies each span into a vector, so the expectations compare owned bytes.
    TMidiStreamAssembler assembler([&](std::span<const std::uint8_t> m) { messages.emplace_back(m.begin(), m.end()); });
    for (const Bytes& piece : c.Pieces) assembler.Feed(piece);
    EXPECT_EQ(messages, c.Messages) << c.Name;
    EXPECT_EQ(assembler.Pending(), c.PendingAfter) << c.Name;
  }
}

TEST(MidiStreamAssembler, CutsAnOverlongMessageToTheBuffer) {
  std::vector<Bytes> messages;
  TMidiStreamAssembler assembler([&](std::span<const std::uint8_t> m) { messages.emplace_back(m.begin(), m.end()); });
  // A 3000-byte system exclusive, F0 followed by filler, is longer than the buffer: the held count
  // stops at Capacity, and the closing F7 hands over exactly Capacity bytes that still start with
  // F0.
  Bytes sysex(3000, 0x11);
  sysex.front() = 0xF0;
  assembler.Feed(sysex);
  EXPECT_EQ(assembler.Pending(), TMidiStreamAssembler::Capacity);
  assembler.Feed(Bytes{0xF7});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].size(), TMidiStreamAssembler::Capacity);
  EXPECT_EQ(messages[0].front(), 0xF0);
}

}  // namespace
}  // namespace kyt
