/*
 * Tracks one right-button drag: a press arms it, the first move starts it, later moves step it,
 * and End finishes it.
 */
#include "ui/controls/right_drag.h"

#include <QCursor>
#include <QWidget>
#include <utility>

namespace kyt {

void TRightDrag::Arm() {
  armed_ = true;
  changed_ = false;
}

void TRightDrag::Move(QPoint globalPosition, const TStep& step) {
  if (!armed_) return;
  if (!dragging_) {
    dragging_ = true;
    start_ = globalPosition;
    anchor_ = centredAnchor_ ? widget_.mapToGlobal(widget_.rect().center()) : globalPosition;
    widget_.grabMouse(Qt::BlankCursor);
    if (centredAnchor_) QCursor::setPos(anchor_);
    return;
  }
  const QPoint moved = globalPosition - anchor_;
  if (moved.isNull()) return;
  QCursor::setPos(anchor_);
  // Only vertical movement steps, with both axes negated, so 3 px up gives a step of 3; a purely
  // sideways move puts the cursor back and does nothing else.
  if (moved.y() != 0 && step(-moved.y(), -moved.x())) changed_ = true;
}

bool TRightDrag::End() {
  armed_ = false;
  if (std::exchange(dragging_, false)) {
    widget_.releaseMouse();
    QCursor::setPos(start_);
  }
  return std::exchange(changed_, false);
}

}  // namespace kyt
