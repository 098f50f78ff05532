#pragma once
// One channel's last minute as a small plot: per quarter second a bar from the lowest to the
// highest level seen, oldest on the left; stretches nobody watched stay empty.
#include <QWidget>
#include <vector>

#include "dmx/level_history.h"

namespace kyt {

class TChannelHistoryPlot final : public QWidget {
 public:
  explicit TChannelHistoryPlot(QWidget* parent = nullptr);

  // The ranges to show, oldest first, for the 0-based slot.
  void SetHistory(int slot, std::vector<TLevelRange> ranges);
  // No channel chosen: the plot asks for a click.
  void Clear();
  const std::vector<TLevelRange>& Ranges() const { return ranges_; }
  int Slot() const { return slot_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int slot_ = -1;
  std::vector<TLevelRange> ranges_;
};

}  // namespace kyt
