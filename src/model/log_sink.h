#pragma once
// Where code reports a failure it contains: an exception caught and not passed on, so that the
// program carries on without losing sight of the failure; and where it traces what it does (the
// node traffic), when asked to. Standard C++ only: the programs install a sink that writes to Qt's
// logging, one category per module; until one is installed, reports go to standard error and
// nothing is traced.
#include <string_view>

namespace kyt {

// The module a report comes from; a sink may route each module on its own.
enum class TLogModule { Model, Notify, Ui, Nodes };

class TLogSink {
 public:
  virtual ~TLogSink() = default;
  // `where` names what failed ("a listener's notification"), `what` the failure. Called from any
  // thread, so it must be thread-safe; it must not throw.
  virtual void Swallowed(TLogModule module, std::string_view where, std::string_view what) = 0;
  // Whether the module's traces are wanted. Asked once when a tracing object starts, so that it
  // spends nothing on traces nobody reads.
  virtual bool Traces(TLogModule) const { return false; }
  virtual void Trace(TLogModule, std::string_view) {}
};

// Makes the sink the process's (none: standard error) and answers the one it replaces, to be put
// back when the sink goes. The sink must stay alive while it is installed.
TLogSink* InstallLogSink(TLogSink* sink);

// Installs a sink for its own lifetime and then puts back the one it replaced.
class TInstalledLogSink {
 public:
  explicit TInstalledLogSink(TLogSink& sink) : replaced_(InstallLogSink(&sink)) {}
  ~TInstalledLogSink() { InstallLogSink(replaced_); }
  TInstalledLogSink(const TInstalledLogSink&) = delete;
  TInstalledLogSink& operator=(const TInstalledLogSink&) = delete;

 private:
  TLogSink* replaced_;
};

// Reports the exception being handled; call it inside the catch block that contains it. The
// failure reads as the exception's what() text, or "unknown exception" for anything else thrown.
void ReportSwallowedException(TLogModule module, std::string_view where) noexcept;

// Whether the installed sink wants the module's traces; traces one line to it.
bool TraceWanted(TLogModule module);
void TraceLine(TLogModule module, std::string_view line) noexcept;

// "model", "notify", "ui", "nodes".
std::string_view LogModuleName(TLogModule module);

}  // namespace kyt
