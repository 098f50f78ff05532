/*
 * A top-level window, deleted on close, that shows one DMX block through a TUniverseWatch.
 * Refresh, called from outside, has the watch look at the block, hands changed levels to the grid,
 * and once per history bucket updates the sender and rate texts and the plot. The block pointer is
 * used only while the status list still holds this window's watch on it. Once that watch is gone,
 * or a deletion or exchange notification concerns the block's chain, Forget drops the pointer,
 * leaves the registry and the status list, and queues the close. Grid callbacks feed the selection
 * into the plot and the hovered cell into the channel text.
 */
#include "ui/monitor/universe_monitor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "model/field_kind.h"
#include "notify/listener_registry.h"
#include "notify/status_list.h"
#include "ui/monitor/history_plot.h"
#include "ui/monitor/level_grid.h"
#include "ui/controls/named_label.h"

namespace kyt {
namespace {

// The fewer updates a second, the more a tenth says.
QString RateFigure(double perSecond) {
  // Below 10 one decimal is shown, 7.46 reading "7.5"; from 10 up the rate is rounded, 44.6
  // reading "45".
  return perSecond < 10 ? QString::number(perSecond, 'f', 1) : QString::number(std::lround(perSecond));
}

}  // namespace

TUniverseMonitor::TUniverseMonitor(TDmxBlock& block, TListenerRegistry& listeners, TStatuslist& statusList,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window),
      block_(&block),
      listeners_(listeners),
      statusList_(statusList),
      grid_(new TLevelGrid(this)),
      plot_(new TChannelHistoryPlot(this)),
      title_(MakeNamedLabel(this, "BlockTitle")),
      sender_(MakeNamedLabel(this, "SenderText")),
      rate_(MakeNamedLabel(this, "RateText")),
      channel_(MakeNamedLabel(this, "ChannelText")) {
  setObjectName("UniverseMonitor");
  setAttribute(Qt::WA_DeleteOnClose);
  const QString reference = QString::fromStdString(block.GetFieldText(FK_Special, FieldId_Caption));
  setWindowTitle(reference);
  title_->setText(QString("%1 (group %2, universe %3)").arg(reference).arg(block.Group()).arg(block.Universe()));

  auto* facts = new QHBoxLayout;
  facts->addWidget(sender_);
  facts->addStretch();
  facts->addWidget(channel_);
  facts->addStretch();
  facts->addWidget(rate_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_);
  layout->addWidget(grid_, 1);
  layout->addLayout(facts);
  layout->addWidget(plot_);

  grid_->OnSlotClicked = [this](int slot) { SelectSlot(slot); };
  grid_->OnSlotHovered = [this](std::optional<int> slot) { ShowHovered(slot); };
  // The watch guards the pointer; the receiving bits keep the rate text honest between quarters.
  statusList_.Watch(block_, this, BlockReceiving | BlockReceivingHigh, 0);
  listeners_.RegisterListener(this);
  // The first Refresh fills the grid and texts at once instead of waiting for the first tick.
  Refresh();
}

TUniverseMonitor::~TUniverseMonitor() {
  // Set first, so notifications that arrive during teardown return at once and IsBeingDestroyed
  // reports true.
  destroying_ = true;
  // A monitor that let its block go has left both already; it may outlive them while it closes.
  if (!block_) return;
  listeners_.UnregisterListener(this);
  statusList_.Unwatch(this);
}

std::int64_t TUniverseMonitor::NowMs() const {
  const platform::Clock* clock = block_ ? block_->TimeSource() : nullptr;
  // Falls back to the window's own steady clock when there is no block or the block gives no
  // clock.
  return clock ? clock->NowMs() : steadyClock_.NowMs();
}

bool TUniverseMonitor::BlockStillThere() const { return block_ && statusList_.Watches(block_, this); }

void TUniverseMonitor::Refresh() {
  if (!BlockStillThere()) {
    Forget();
    return;
  }
  lastLookMs_ = NowMs();
  // Levels reach the grid only when Look returns true.
  if (watch_.Look(*block_, lastLookMs_)) {
    grid_->SetLevels(watch_.Levels(), watch_.Changed());
    // Rewrites the channel text so that the hovered cell's value follows its changes.
    if (hovered_ && watch_.Changed()[static_cast<std::size_t>(*hovered_)]) ShowHovered(hovered_);
  }
  // Texts and plot change only when the bucket index changes; lastQuarter_ starts at -1, so the
  // first Refresh always updates them.
  const std::int64_t quarter = lastLookMs_ / TLevelHistory::BucketMs;
  if (quarter == lastQuarter_) return;
  lastQuarter_ = quarter;
  UpdateTexts();
  UpdatePlot();
}

void TUniverseMonitor::SelectSlot(int slot) {
  // Slots out of range are ignored, leaving the selection and the plot as they were.
  if (slot < 0 || slot >= TDmxBlock::SlotCount) return;
  grid_->SetSelected(slot);
  UpdatePlot();
}

QString TUniverseMonitor::SenderText() const { return sender_->text(); }

QString TUniverseMonitor::RateText() const { return rate_->text(); }

void TUniverseMonitor::UpdateTexts() {
  const std::optional<platform::Ipv4Address> sender = block_->LastSender();
  const QString senderText =
      sender ? "Sender: " + QString::fromStdString(sender->ToString()) : QString("Sender: not known");
  // setText is called only when the text differs, so an unchanged label is left alone every
  // bucket.
  if (sender_->text() != senderText) sender_->setText(senderText);
  const double rate = watch_.UpdatesPerSecond();
  const QString rateText =
      rate > 0 || block_->Level() >= 2 ? RateFigure(rate) + " updates/s" : QString("No data arriving");
  if (rate_->text() != rateText) rate_->setText(rateText);
}

void TUniverseMonitor::UpdatePlot() {
  const std::optional<int> slot = grid_->Selected();
  if (!slot) {
    plot_->Clear();
    return;
  }
  // The history ends at lastLookMs_, so the plot lines up with the latest look.
  plot_->SetHistory(*slot, watch_.History().SlotHistory(static_cast<std::size_t>(*slot), lastLookMs_));
}

void TUniverseMonitor::ShowHovered(std::optional<int> slot) {
  hovered_ = slot;
  channel_->setText(slot ? grid_->SlotText(*slot) : QString());
}

void TUniverseMonitor::Forget() {
  // A second call returns here, so the close is queued once, and the destructor, seeing block_
  // null, does not unregister twice.
  if (!block_) return;
  block_ = nullptr;
  statusList_.Unwatch(this);
  listeners_.UnregisterListener(this);
  rate_->setText("The block was deleted");
  // Closed outside the notification that told of the deletion.
  QTimer::singleShot(0, this, &QWidget::close);
}

void TUniverseMonitor::HandleNotification(const TListenerMessage& message) {
  if (!block_ || destroying_) return;
  // Only deletion, exchange and status-bit messages concern the window.
  if (message.Msg != vnToBeDeleted && message.Msg != vnExchanged && message.Msg != vnStatusBits) return;
  // Status bits of other objects concern no monitor: a pointer compare, before any lookup.
  if (message.Msg == vnStatusBits && message.Obj != block_) return;
  // The owner chain is walked only while the block is known to be there.
  if (!BlockStillThere()) {
    Forget();
    return;
  }
  switch (message.Msg) {
    case vnToBeDeleted:
    case vnExchanged:
      // Forgets the block when IsInChain relates the announced object to the block's chain.
      if (TVornObject::IsInChain(block_, message.Obj)) Forget();
      break;
    case vnStatusBits:
      UpdateTexts();
      break;
    default:
      break;
  }
}

}  // namespace kyt
