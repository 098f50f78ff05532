#include "platform/qt/qt_dispatcher.h"

#include <QThread>

#include <utility>

namespace kyt::platform {

void QtDispatcher::Post(Task task) {
  QMetaObject::invokeMethod(&receiver_, std::move(task), Qt::QueuedConnection);
}

void QtDispatcher::Send(Task task) {
  // A blocking queued call onto the calling thread's own event loop would wait for ever.
  if (IsMainThread()) {
    task();
    return;
  }
  QMetaObject::invokeMethod(&receiver_, std::move(task), Qt::BlockingQueuedConnection);
}

bool QtDispatcher::IsMainThread() const { return QThread::currentThread() == receiver_.thread(); }

}  // namespace kyt::platform
