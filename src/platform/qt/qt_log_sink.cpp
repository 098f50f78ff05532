#include "platform/qt/qt_log_sink.h"

#include <QLoggingCategory>

namespace kyt::platform {
namespace {

Q_LOGGING_CATEGORY(ModelLog, "kyt.model")
Q_LOGGING_CATEGORY(NotifyLog, "kyt.notify")
Q_LOGGING_CATEGORY(UiLog, "kyt.ui")

const QLoggingCategory& CategoryOf(TLogModule module) {
  switch (module) {
    case TLogModule::Model: return ModelLog();
    case TLogModule::Notify: return NotifyLog();
    case TLogModule::Ui: return UiLog();
  }
  return ModelLog();
}

QUtf8StringView Utf8(std::string_view text) { return QUtf8StringView(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

void QtLogSink::Swallowed(TLogModule module, std::string_view where, std::string_view what) {
  qCWarning(CategoryOf(module)).noquote() << Utf8(where) << "failed and was contained:" << Utf8(what);
}

}  // namespace kyt::platform
