/*
 * Routes the programs' log calls to Qt logging, mapping each module to its own category. Swallowed
 * failures are written as warnings; traces are debug messages, and Traces asks whether the
 * module's category has debug enabled so callers can skip building lines.
 */
#include "platform/qt/qt_log_sink.h"

#include <QLoggingCategory>

namespace kyt::platform {
namespace {

Q_LOGGING_CATEGORY(ModelLog, "kyt.model")
Q_LOGGING_CATEGORY(NotifyLog, "kyt.notify")
Q_LOGGING_CATEGORY(UiLog, "kyt.ui")
// Its debug messages trace the node traffic: off unless the logging rules switch them on.
Q_LOGGING_CATEGORY(NodesLog, "kyt.nodes", QtInfoMsg)

const QLoggingCategory& CategoryOf(TLogModule module) {
  switch (module) {
    case TLogModule::Model: return ModelLog();
    case TLogModule::Notify: return NotifyLog();
    case TLogModule::Ui: return UiLog();
    case TLogModule::Nodes: return NodesLog();
  }
  // Reached only for a module value outside the enum's cases; it falls back to the model category.
  return ModelLog();
}

// Views the bytes as UTF-8 without copying them.
QUtf8StringView Utf8(std::string_view text) { return QUtf8StringView(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

bool QtLogSink::Traces(TLogModule module) const { return CategoryOf(module).isDebugEnabled(); }

void QtLogSink::Trace(TLogModule module, std::string_view line) {
  qCDebug(CategoryOf(module)).noquote() << Utf8(line);
}

void QtLogSink::Swallowed(TLogModule module, std::string_view where, std::string_view what) {
  qCWarning(CategoryOf(module)).noquote() << Utf8(where) << "failed and was contained:" << Utf8(what);
}

}  // namespace kyt::platform
