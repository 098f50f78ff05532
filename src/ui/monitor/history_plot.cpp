/*
 * Paints one channel's level history as a strip of bars. SetHistory stores a slot and its ranges
 * and Clear resets the slot to -1; both schedule a repaint, and paintEvent draws only from those
 * two fields. With slot -1 it shows a prompt; otherwise it shows a caption and one bar per known
 * range, spread evenly over the width.
 */
#include "ui/monitor/history_plot.h"

#include <QPainter>

namespace kyt {
namespace {

constexpr int PlotHeight = 72;
const QColor PlotBackground(24, 24, 24);
const QColor PlotTrace(255, 200, 40);
const QColor PlotGuide(80, 80, 80);
const QColor PlotCaption(200, 200, 200);

}  // namespace

TChannelHistoryPlot::TChannelHistoryPlot(QWidget* parent) : QWidget(parent) {
  setObjectName("ChannelHistory");
  setMinimumHeight(PlotHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// One pixel of preferred width per history bucket.
QSize TChannelHistoryPlot::sizeHint() const { return {static_cast<int>(TLevelHistory::BucketCount), PlotHeight}; }

void TChannelHistoryPlot::SetHistory(int slot, std::vector<TLevelRange> ranges) {
  slot_ = slot;
  ranges_ = std::move(ranges);
  update();
}

void TChannelHistoryPlot::Clear() {
  slot_ = -1;
  ranges_.clear();
  update();
}

void TChannelHistoryPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), PlotBackground);
  painter.setPen(PlotCaption);
  const QRect captionRect = rect().adjusted(4, 2, -4, -2);
  if (slot_ < 0) {
    painter.drawText(captionRect, Qt::AlignCenter, "Click a channel to see its last minute");
    return;
  }
  // The slot is 0-based and the caption 1-based: slot 0 reads "Channel 1".
  painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignTop, QString("Channel %1, last minute").arg(slot_ + 1));
  if (ranges_.empty()) return;
  // Level 0 at the bottom, 255 at the top, inside a margin.
  const int top = 4;
  const int bottom = height() - 4;
  const int span = std::max(1, bottom - top);
  painter.setPen(PlotGuide);
  painter.drawLine(0, bottom, width(), bottom);
  // Rounds to the nearest pixel. At the 72-pixel height the span is 64, so 255 maps to top and 128
  // to bottom - (128*64+127)/255 = bottom - 32.
  const auto yOf = [&](std::uint8_t level) { return bottom - (level * span + 127) / 255; };
  const double step = static_cast<double>(width()) / static_cast<double>(ranges_.size());
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    const TLevelRange& range = ranges_[i];
    if (!range.Known) continue;
    const int left = static_cast<int>(static_cast<double>(i) * step);
    // Each bar stays at least one pixel wide even when there are more ranges than pixels.
    const int right = std::max(left + 1, static_cast<int>(static_cast<double>(i + 1) * step));
    // At least one pixel high, so that a steady level shows as a line.
    const int high = yOf(range.High);
    const int low = std::max(high + 1, yOf(range.Low) + 1);
    painter.fillRect(QRect(QPoint(left, high), QPoint(right - 1, low - 1)), PlotTrace);
  }
}

}  // namespace kyt
