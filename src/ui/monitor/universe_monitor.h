#pragma once
// A window on one DMX block's levels: the 32 x 16 grid, who sent them, how often they arrive, and
// the last minute of the channel clicked. It looks at the block only when told (TUniverseMonitors
// does so at the display rate), so datagrams arriving faster cost it nothing.
//
// The window keeps a watch on its block in the status list as a guarded reference: the watch goes
// with the block however the block is destroyed, and a look without it touches nothing. A deleted
// block (or one of its owners) announced as such closes the window at once.
#include <QWidget>
#include <cstdint>
#include <optional>

#include "dmx/universe_watch.h"
#include "notify/listener.h"
#include "platform/steady_clock.h"

class QLabel;

namespace kyt {

class TChannelHistoryPlot;
class TLevelGrid;
class TListenerRegistry;
class TStatuslist;

class TUniverseMonitor final : public QWidget, public TListener {
 public:
  // The registry and the status list outlive the window.
  TUniverseMonitor(TDmxBlock& block, TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent = nullptr);
  ~TUniverseMonitor() override;
  TUniverseMonitor(const TUniverseMonitor&) = delete;
  TUniverseMonitor& operator=(const TUniverseMonitor&) = delete;

  // The block shown; none once it is gone.
  TDmxBlock* Block() const { return BlockStillThere() ? block_ : nullptr; }
  // Looks at the block: repaints the cells that changed, and every quarter second the texts and
  // the history plot. A monitor whose block is gone closes instead.
  void Refresh();
  // Shows the last minute of the 0-based slot (as a click on its cell does).
  void SelectSlot(int slot);

  TLevelGrid& Grid() const { return *grid_; }
  TChannelHistoryPlot& History() const { return *plot_; }
  QString SenderText() const;
  QString RateText() const;

  void HandleNotification(const TListenerMessage& message) override;
  bool IsBeingDestroyed() const override { return destroying_; }

 private:
  std::int64_t NowMs() const;
  bool BlockStillThere() const;
  void Forget();
  void UpdateTexts();
  void UpdatePlot();
  void ShowHovered(std::optional<int> slot);

  TDmxBlock* block_;
  TListenerRegistry& listeners_;
  TStatuslist& statusList_;
  TUniverseWatch watch_;
  platform::SteadyClock steadyClock_;  // for blocks without a clock in their owner chain
  std::int64_t lastQuarter_ = -1;
  std::int64_t lastLookMs_ = 0;
  std::optional<int> hovered_;
  bool destroying_ = false;
  TLevelGrid* grid_;
  TChannelHistoryPlot* plot_;
  QLabel* title_;
  QLabel* sender_;
  QLabel* rate_;
  QLabel* channel_;
};

}  // namespace kyt
