// The run-length code of the pool and ShowNet: encoding and decoding one universe of four kinds
// (all zero, a ramp with no equal neighbours, random levels, a stage look of a few runs), against a
// memcpy of 512 bytes and, when the library is installed, against libola's RunLengthEncoder on the
// same inputs (each code in its own format). Goals: encode at most 0.5 and decode at most 1.0 times
// libola's time.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "ethernet_dmx/run_length.h"
#include "ethernet_dmx/universe_patterns.h"

#ifdef KYT_HAVE_OLA
#include <ola/DmxBuffer.h>
#include <ola/dmx/RunLengthEncoder.h>
#endif

namespace {

using kyt::test::Universe;

// Room for the longest encoding of either code.
constexpr std::size_t TokenCapacity = 2 * 512 + 64;
using Tokens = std::array<std::uint8_t, TokenCapacity>;

// One benchmark input: Name becomes the suffix of the registered benchmark names and of the rows
// printed by PrintRatios.
struct Input {
  const char* Name;
  Universe Slots;
};

// Built once on the first call, so RegisterPerInput and PrintRatios walk the same four inputs in
// the same order and rebuild identical names.
const std::vector<Input>& Inputs() {
  static const std::vector<Input> inputs{{"zero", kyt::test::ZeroUniverse()},
                                         {"ramp", kyt::test::RampUniverse()},
                                         {"random", kyt::test::RandomUniverse()},
                                         {"stage", kyt::test::StageLookUniverse()}};
  return inputs;
}

// Length of the encoding written into tokens, or 0 when EncodeRunLength returns no value.
std::size_t Encoded(const Universe& slots, Tokens& tokens) {
  return kyt::EncodeRunLength(slots, tokens).value_or(0);
}

// The token buffer is reused across iterations; ClobberMemory makes the written tokens count as
// observed, so the encode is not dropped. The bytes counter comes from one more encode after the
// loop, outside the timing.
void BM_Encode(benchmark::State& state, const Universe& slots) {
  Tokens tokens{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(kyt::EncodeRunLength(slots, tokens));
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = static_cast<double>(Encoded(slots, tokens));
}

// Encodes once before the loop, so only decoding is timed, and decodes just the first length
// tokens.
void BM_Decode(benchmark::State& state, const Universe& slots) {
  Tokens tokens{};
  const std::size_t length = Encoded(slots, tokens);
  Universe out{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(kyt::DecodeRunLength(std::span(tokens).first(length), out));
    benchmark::ClobberMemory();
  }
  // Checked after the loop: a run whose last decode does not match its input is reported as an
  // error instead of a time.
  if (out != slots) state.SkipWithError("decoding does not give the universe back");
}

// Reference for every input: copying a whole universe of 512 slots, the run each encode and decode
// row is compared with in PrintRatios.
void BM_Memcpy512(benchmark::State& state) {
  const Universe slots = kyt::test::RandomUniverse();
  Universe out{};
  for (auto _ : state) {
    std::memcpy(out.data(), slots.data(), slots.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy512);

#ifdef KYT_HAVE_OLA
// The size argument goes in as the room in tokens and comes out as the bytes written; a failed
// encode gives 0.
unsigned OlaEncoded(const ola::DmxBuffer& buffer, Tokens& tokens) {
  ola::dmx::RunLengthEncoder encoder;
  unsigned size = TokenCapacity;
  return encoder.Encode(buffer, tokens.data(), &size) ? size : 0;
}

void BM_OlaEncode(benchmark::State& state, const Universe& slots) {
  const ola::DmxBuffer buffer(slots.data(), static_cast<unsigned>(slots.size()));
  ola::dmx::RunLengthEncoder encoder;
  Tokens tokens{};
  for (auto _ : state) {
    // Reset each iteration, since Encode replaces the capacity with the length written.
    unsigned size = TokenCapacity;
    benchmark::DoNotOptimize(encoder.Encode(buffer, tokens.data(), &size));
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = static_cast<double>(OlaEncoded(buffer, tokens));
}

void BM_OlaDecode(benchmark::State& state, const Universe& slots) {
  const ola::DmxBuffer buffer(slots.data(), static_cast<unsigned>(slots.size()));
  Tokens tokens{};
  const unsigned length = OlaEncoded(buffer, tokens);
  ola::dmx::RunLengthEncoder encoder;
  ola::DmxBuffer out;
  for (auto _ : state) {
    // Decodes from slot 0 into out, reusing the same buffer each iteration.
    benchmark::DoNotOptimize(encoder.Decode(0, tokens.data(), length, &out));
    benchmark::ClobberMemory();
  }
  if (!(out == buffer)) state.SkipWithError("decoding does not give the universe back");
}
#endif

// Registers four benchmarks per input when libola is present, two otherwise, named step/input; it
// has to run before RunBenchmarks in main.
void RegisterPerInput() {
  for (const Input& input : Inputs()) {
    benchmark::RegisterBenchmark((std::string("BM_Encode/") + input.Name).c_str(), BM_Encode, input.Slots);
    benchmark::RegisterBenchmark((std::string("BM_Decode/") + input.Name).c_str(), BM_Decode, input.Slots);
#ifdef KYT_HAVE_OLA
    benchmark::RegisterBenchmark((std::string("BM_OlaEncode/") + input.Name).c_str(), BM_OlaEncode, input.Slots);
    benchmark::RegisterBenchmark((std::string("BM_OlaDecode/") + input.Name).c_str(), BM_OlaDecode, input.Slots);
#endif
  }
}

void PrintRatios(const kyt::bench::RatioReporter& reporter) {
  std::printf("\nCPU time per universe; ratio against a memcpy of 512 bytes");
#ifdef KYT_HAVE_OLA
  std::printf(" and against libola (goal: encode <= 0.5, decode <= 1.0)");
#else
  std::printf(" (libola is not installed: no comparison with it)");
#endif
  std::printf("\n");
  for (const Input& input : Inputs()) {
    for (const char* step : {"Encode", "Decode"}) {
      const std::string ours = std::string("BM_") + step + "/" + input.Name;
      const auto copy = reporter.Compare(ours, "BM_Memcpy512");
      // A row is printed only when both our run and the memcpy run are in the reporter.
      if (!copy) continue;
      std::printf("%-6s %-7s %8.1f ns, memcpy %.1f ns, ratio %.1f", step, input.Name, copy->Measured,
                  copy->Reference, copy->Ratio());
#ifdef KYT_HAVE_OLA
      // The libola part is appended only when its run of the same step and input was recorded.
      if (const auto ola = reporter.Compare(ours, std::string("BM_Ola") + step + "/" + input.Name))
        std::printf("; libola %.1f ns, ratio %.2f", ola->Reference, ola->Ratio());
#endif
      std::printf("\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterPerInput();
  kyt::bench::RatioReporter reporter;
  // Exit 1 if the runs fail, without printing the summary.
  if (!kyt::bench::RunBenchmarks(argc, argv, &reporter)) return 1;
  PrintRatios(reporter);
  return 0;
}
