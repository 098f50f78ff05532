/*
 * Keeps each finished timing run by its name while the console table is printed, so a program's
 * closing lines can look runs up afterwards and set one run's CPU time against another's.
 * RunBenchmarks wraps the library's initialise, run and shut-down steps.
 */
#include "bench_runner.h"

#include <cstdio>

#include <unistd.h>

namespace kyt::bench {

RatioReporter::RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  // Only plain iteration runs that finished without error are kept, so aggregate rows never
  // replace them; a later run of the same name overwrites an earlier one.
  for (const Run& run : runs)
    if (run.run_type == Run::RT_Iteration && !run.error_occurred) runs_[run.benchmark_name()] = run;
  ConsoleReporter::ReportRuns(runs);
}

const RatioReporter::Run* RatioReporter::Find(const std::string& name) const {
  const auto found = runs_.find(name);
  return found == runs_.end() ? nullptr : &found->second;
}

std::optional<CpuTimes> RatioReporter::Compare(const std::string& measured, const std::string& reference) const {
  const Run* measuredRun = Find(measured);
  const Run* referenceRun = Find(reference);
  // The reference must be above zero so that Ratio never divides by zero.
  if (!measuredRun || !referenceRun || referenceRun->GetAdjustedCPUTime() <= 0) return std::nullopt;
  return CpuTimes{measuredRun->GetAdjustedCPUTime(), referenceRun->GetAdjustedCPUTime()};
}

bool RunBenchmarks(int& argc, char** argv, benchmark::BenchmarkReporter* reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(reporter);
  benchmark::Shutdown();
  return true;
}

}  // namespace kyt::bench
