#pragma once
// What the main() of every benchmark program shares: running the benchmarks chosen on the command
// line, and a console reporter that keeps each run for the closing lines that set a measurement
// against its reference. Those lines use CPU time, since other work shares the machine.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kyt::bench {

// CPU time per iteration of a measured run and of its reference, each in its run's time unit.
struct CpuTimes {
  double Measured = 0;
  double Reference = 0;
  double Ratio() const { return Measured / Reference; }
};

// The usual console table (coloured only on a terminal, counters in columns), keeping the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter();
  void ReportRuns(const std::vector<Run>& runs) override;

  // The run of that name ("BM_Name", or "BM_Name/50" with an argument) if it finished without error.
  const Run* Find(const std::string& name) const;
  // Both runs' CPU times, when both finished and the reference took a measurable time.
  std::optional<CpuTimes> Compare(const std::string& measured, const std::string& reference) const;

 private:
  std::map<std::string, Run> runs_;
};

// Runs the benchmarks chosen on the command line through `reporter`, or through the library's own
// console output when it is null. False when the command line holds arguments nobody knows (they
// are reported); main then returns 1.
bool RunBenchmarks(int& argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr);

}  // namespace kyt::bench
