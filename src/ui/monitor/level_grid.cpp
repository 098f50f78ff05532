/*
 * Draws the 512 levels into an off-screen RGB32 image, canvas_, which is rebuilt at every resize;
 * paintEvent only copies that image and frames the selected cell. SetLevels recolours the changed
 * cells in the canvas and schedules repaints of just those cells, or redraws every cell when many
 * changed. Cell geometry comes from CellPitch, the widget size divided into 32 columns and 16
 * rows, and CellRect, SlotAt and both drawing routines derive from it, so they agree on where each
 * cell lies. Mouse moves, tooltips and left clicks map positions to slots through SlotAt and
 * report hover and click through the two callbacks.
 */
#include "ui/monitor/level_grid.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cmath>

#include "model/value_format.h"

namespace kyt {
namespace {

// The last pixel column and row of every cell are left as spacing.
constexpr int CellSpacing = 1;
// Small enough for 16 monitors to share one screen, large enough to point at a cell.
constexpr int PreferredPitch = 12;
// Gives a minimum size hint of 32*6 = 192 by 16*6 = 96 pixels.
constexpr int SmallestPitch = 6;
// Past this many changed cells, recolouring every row of cells and repainting the whole grid is
// cheaper than going cell by cell.
constexpr std::size_t MostCellsRepaintedApart = 64;
const QColor GridBackground(40, 40, 40);
const QColor SelectedFrame(Qt::white);

// Level 0 gives qRgb(26, 26, 31) and level 255 gives qRgb(255, 204, 0), after rounding 255 times
// each factor.
std::array<QRgb, 256> MakeLevelColors() {
  std::array<QRgb, 256> colors{};
  // From a dark grey that still shows an empty cell, through deep red, to amber; 8 bits a channel,
  // as the screen shows them.
  for (int level = 0; level < 256; ++level) {
    const double x = level / 255.0;
    const auto channel = [](double value) { return static_cast<int>(std::lround(255 * value)); };
    colors[static_cast<std::size_t>(level)] =
        qRgb(channel(0.1 + 0.9 * x), channel(0.1 + 0.7 * x * x), channel(0.12 * (1 - x)));
  }
  return colors;
}

QRgb LevelRgb(std::uint8_t level) {
  // A function-local static, so the table is built on the first call only.
  static const std::array<QRgb, 256> colors = MakeLevelColors();
  return colors[level];
}

}  // namespace

TLevelGrid::TLevelGrid(QWidget* parent) : QWidget(parent) {
  setObjectName("LevelGrid");
  setMouseTracking(true);
  // Cells cover the widget; nothing below needs drawing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor TLevelGrid::LevelColor(std::uint8_t level) { return QColor::fromRgb(LevelRgb(level)); }

QSize TLevelGrid::sizeHint() const { return {Columns * PreferredPitch, Rows * PreferredPitch}; }

QSize TLevelGrid::minimumSizeHint() const { return {Columns * SmallestPitch, Rows * SmallestPitch}; }

// Integer division leaves the remainder unused: a 400-pixel width gives a pitch of 12 and 16 spare
// pixels on the right. The floor of 1 keeps SlotAt from dividing by zero in a tiny widget.
QSize TLevelGrid::CellPitch() const { return {std::max(1, width() / Columns), std::max(1, height() / Rows)}; }

QRect TLevelGrid::CellRect(int slot) const {
  const QSize pitch = CellPitch();
  const int column = slot % Columns;
  const int row = slot / Columns;
  // At pitch 12 a cell is 11 by 11; slot 33 is column 1, row 1, giving (12, 12, 11, 11).
  return {column * pitch.width(), row * pitch.height(), std::max(1, pitch.width() - CellSpacing),
          std::max(1, pitch.height() - CellSpacing)};
}

std::optional<int> TLevelGrid::SlotAt(QPoint point) const {
  const QSize pitch = CellPitch();
  // Negatives are rejected first because integer division truncates toward zero, so x = -5 would
  // otherwise land in column 0.
  if (point.x() < 0 || point.y() < 0) return std::nullopt;
  const int column = point.x() / pitch.width();
  const int row = point.y() / pitch.height();
  if (column >= Columns || row >= Rows) return std::nullopt;
  const int slot = row * Columns + column;
  // Points on the spacing line lie within the pitch but outside the cell: with pitch 12, x = 11 is
  // column 0 yet gives none.
  if (!CellRect(slot).contains(point)) return std::nullopt;
  return slot;
}

QString TLevelGrid::SlotText(int slot) const {
  const std::uint8_t level = levels_[static_cast<std::size_t>(slot)];
  return QString("Channel %1: %2 (%3 %)").arg(slot + 1).arg(level).arg(LevelPercent(level));
}

void TLevelGrid::SetLevels(const TDmxBlock::Levels& levels, const Changes& changed) {
  // Levels are stored even when nothing changed, so tooltips and later full redraws use the
  // current values.
  levels_ = levels;
  if (changed.none()) return;
  // More than 64 changed cells take the full redraw and one repaint of the whole widget.
  if (changed.count() > MostCellsRepaintedApart) {
    DrawAllCells();
    update();
  } else {
    for (int slot = 0; slot < TDmxBlock::SlotCount; ++slot) {
      if (!changed[static_cast<std::size_t>(slot)]) continue;
      DrawCell(slot);
      update(CellRect(slot));
    }
  }
  // The open hover text follows the value under the mouse.
  if (hovered_ && changed[static_cast<std::size_t>(*hovered_)] && QToolTip::isVisible())
    QToolTip::showText(QCursor::pos(), SlotText(*hovered_), this);
}

void TLevelGrid::SetSelected(std::optional<int> slot) {
  // Both the old and the new cell are repainted, so the old frame disappears and the new one is
  // drawn.
  if (slot == selected_) return;
  if (selected_) update(CellRect(*selected_));
  selected_ = slot;
  if (selected_) update(CellRect(*selected_));
}

void TLevelGrid::DrawCell(int slot) {
  // Clipping to the canvas keeps writes inside the image when cells lie beyond it, and for an
  // empty canvas before the first resize the loop does not run.
  const QRect cell = CellRect(slot).intersected(canvas_.rect());
  const QRgb color = LevelRgb(levels_[static_cast<std::size_t>(slot)]);
  uchar* const bits = canvas_.bits();
  const auto bytesPerLine = static_cast<std::size_t>(canvas_.bytesPerLine());
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    // Format_RGB32 holds one 32-bit QRgb per pixel, so a line can be filled directly; stepping by
    // bytesPerLine allows for padded lines.
    auto* line = reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * bytesPerLine);
    std::fill_n(line + cell.left(), cell.width(), color);
  }
}

void TLevelGrid::DrawAllCells() {
  const QSize pitch = CellPitch();
  const int cellWidth = std::max(1, pitch.width() - CellSpacing);
  const int cellHeight = std::max(1, pitch.height() - CellSpacing);
  // Pixels right of the last cell are never touched here and keep the background laid down at
  // resize.
  const int lineWidth = std::min(canvas_.width(), Columns * pitch.width());
  uchar* const bits = canvas_.bits();
  const auto bytesPerLine = static_cast<std::size_t>(canvas_.bytesPerLine());
  const QRgb background = GridBackground.rgb();
  for (int row = 0; row < Rows; ++row) {
    const int top = row * pitch.height();
    if (top >= canvas_.height()) break;
    auto* first = reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(top) * bytesPerLine);
    // The line is first set to the background so that the spacing pixel after each cell keeps that
    // colour once the cells are filled over it.
    std::fill_n(first, lineWidth, background);
    for (int column = 0; column < Columns; ++column) {
      const int left = column * pitch.width();
      if (left >= lineWidth) break;
      std::fill_n(first + left, std::min(cellWidth, lineWidth - left),
                  LevelRgb(levels_[static_cast<std::size_t>(row * Columns + column)]));
    }
    // Only the cell's own lines are copied; the spacing line below each row keeps the background
    // from the resize fill.
    const int bottom = std::min(top + cellHeight, canvas_.height());
    for (int y = top + 1; y < bottom; ++y)
      std::copy_n(first, lineWidth, reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * bytesPerLine));
  }
}

void TLevelGrid::resizeEvent(QResizeEvent* event) {
  // A new canvas at each resize discards the old pixels, and the background fill covers the
  // margins no cell reaches.
  canvas_ = QImage(size(), QImage::Format_RGB32);
  canvas_.fill(GridBackground);
  DrawAllCells();
  QWidget::resizeEvent(event);
}

void TLevelGrid::paintEvent(QPaintEvent* event) {
  ++paintCount_;
  QPainter painter(this);
  const QRect dirty = event->rect();
  // Drawn whole, the painter's clip keeps it to the part asked for; a source rectangle would make
  // the painter copy that part first.
  painter.drawImage(QPoint(0, 0), canvas_);
  // The frame goes onto the screen only, never into the canvas, so clearing the selection needs
  // just a repaint of that cell.
  if (selected_ && CellRect(*selected_).intersects(dirty)) {
    painter.setPen(SelectedFrame);
    // Shrinking by one keeps the pen's right and bottom lines inside the cell rectangle.
    painter.drawRect(CellRect(*selected_).adjusted(0, 0, -1, -1));
  }
}

bool TLevelGrid::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (const std::optional<int> slot = SlotAt(help->pos())) {
      // Passing the cell's rectangle makes Qt hide the tooltip once the mouse leaves that cell.
      QToolTip::showText(help->globalPos(), SlotText(*slot), this, CellRect(*slot));
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    // The tooltip event is consumed either way; off the cells it is marked ignored after any open
    // tooltip is hidden.
    return true;
  }
  return QWidget::event(event);
}

// Reports only changes of cell, so moving within one cell or along the spacing calls nothing.
void TLevelGrid::Hover(std::optional<int> slot) {
  if (slot == hovered_) return;
  hovered_ = slot;
  if (OnSlotHovered) OnSlotHovered(slot);
}

void TLevelGrid::mouseMoveEvent(QMouseEvent* event) {
  Hover(SlotAt(event->position().toPoint()));
  QWidget::mouseMoveEvent(event);
}

void TLevelGrid::leaveEvent(QEvent* event) {
  Hover(std::nullopt);
  QWidget::leaveEvent(event);
}

void TLevelGrid::mousePressEvent(QMouseEvent* event) {
  const std::optional<int> slot = SlotAt(event->position().toPoint());
  // Other buttons and presses off the cells go to QWidget; a left press on a cell selects it and
  // reports it without passing it on.
  if (event->button() != Qt::LeftButton || !slot) {
    QWidget::mousePressEvent(event);
    return;
  }
  SetSelected(slot);
  if (OnSlotClicked) OnSlotClicked(*slot);
}

}  // namespace kyt
