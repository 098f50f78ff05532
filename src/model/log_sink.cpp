#include "model/log_sink.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <string>

namespace kyt {
namespace {

std::atomic<TLogSink*> installedLogSink{nullptr};

// What the exception in flight says about itself.
std::string CurrentExceptionText() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return "no exception";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

TLogSink* InstallLogSink(TLogSink* sink) { return installedLogSink.exchange(sink); }

void ReportSwallowedException(TLogModule module, std::string_view where) noexcept {
  try {
    const std::string what = CurrentExceptionText();
    if (TLogSink* sink = installedLogSink.load()) {
      sink->Swallowed(module, where, what);
    } else {
      std::fprintf(stderr, "kyt.%s: %.*s failed and was contained: %s\n", LogModuleName(module).data(), static_cast<int>(where.size()),
                   where.data(), what.c_str());
    }
  } catch (...) {
    // Reporting must never add a failure of its own to the one being contained.
  }
}

bool TraceWanted(TLogModule module) {
  const TLogSink* sink = installedLogSink.load();
  return sink && sink->Traces(module);
}

void TraceLine(TLogModule module, std::string_view line) noexcept {
  try {
    if (TLogSink* sink = installedLogSink.load()) sink->Trace(module, line);
  } catch (...) {
    // A trace that fails is dropped: tracing must not change what the program does.
  }
}

std::string_view LogModuleName(TLogModule module) {
  switch (module) {
    case TLogModule::Model: return "model";
    case TLogModule::Notify: return "notify";
    case TLogModule::Ui: return "ui";
    case TLogModule::Nodes: return "nodes";
  }
  return "unknown";
}

}  // namespace kyt
