/*
 * Builds two auto-repeating arrow buttons, stacked with no margins, and each click steps the
 * position by one.
 */
#include "ui/controls/up_down.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kyt {

TUpDown::TUpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  // Held down, an arrow keeps stepping, as a spin box's arrows do.
  for (QToolButton* button : {up_, down_}) {
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(up_);
  layout->addWidget(down_);
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

// Clamps the position without telling anyone; OnStepped hears clicks only.
void TUpDown::SetPosition(std::int32_t position) { position_ = std::clamp(position, min_, max_); }

void TUpDown::SetRange(std::int32_t min, std::int32_t max) {
  // Reversed bounds are swapped, so SetRange(10, 0) keeps 0..10.
  min_ = std::min(min, max);
  max_ = std::max(min, max);
  SetPosition(position_);
}

void TUpDown::Step(std::int32_t direction) {
  const std::int32_t next = std::clamp(position_ + direction, min_, max_);
  // A click at either end tells no one: at a max of 100, the up arrow leaves the position at 100.
  if (next == position_) return;
  position_ = next;
  if (OnStepped) OnStepped(position_);
}

}  // namespace kyt
