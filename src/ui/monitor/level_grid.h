#pragma once
// The 512 levels of a universe as a grid of 32 x 16 cells, channel 1 at the top left, each cell
// coloured by its level. Hovering a cell tells its channel and value; clicking it selects the
// channel. New levels repaint only the cells they change.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "dmx/dmx_block.h"
#include "dmx/universe_watch.h"

namespace kyt {

class TLevelGrid final : public QWidget {
 public:
  static constexpr int Columns = 32;
  static constexpr int Rows = 16;
  using Changes = TUniverseWatch::Changes;

  explicit TLevelGrid(QWidget* parent = nullptr);

  // Takes the levels, scheduling a repaint of the changed cells only.
  void SetLevels(const TDmxBlock::Levels& levels, const Changes& changed);
  const TDmxBlock::Levels& Levels() const { return levels_; }

  // The selected slot (0-based) is framed; none: no frame.
  void SetSelected(std::optional<int> slot);
  std::optional<int> Selected() const { return selected_; }

  // The 0-based slot of the cell under the point, none between or beside the cells.
  std::optional<int> SlotAt(QPoint point) const;
  QRect CellRect(int slot) const;
  // "Channel 37: 128 (50 %)".
  QString SlotText(int slot) const;
  // Dark for 0 rising to bright amber for 255.
  static QColor LevelColor(std::uint8_t level);

  // Told of a click on a cell, with its slot.
  std::function<void(int slot)> OnSlotClicked;
  // Told when the mouse moves onto another cell, or off the cells (none).
  std::function<void(std::optional<int> slot)> OnSlotHovered;

  // The paint events handled so far: lets tests see that writes between two display ticks cost one
  // repaint.
  int PaintCount() const { return paintCount_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QSize CellPitch() const;
  // Colours the cell in the canvas.
  void DrawCell(int slot);
  // Colours every cell, a row of cells at a time: one line of pixels made and copied down.
  void DrawAllCells();
  void Hover(std::optional<int> slot);

  TDmxBlock::Levels levels_{};
  // The cells as painted, at the widget's size: new levels recolour their cells here, and a paint
  // only copies the part asked for, which costs far less than filling 512 rectangles.
  QImage canvas_;
  std::optional<int> selected_;
  std::optional<int> hovered_;
  int paintCount_ = 0;
};

}  // namespace kyt
