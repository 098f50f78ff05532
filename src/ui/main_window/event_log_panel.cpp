/*
 * Builds the event log panel. Each event joins the model's waiting queue. The first queued event
 * starts a single-shot timer, and when it fires the whole queue moves into the bounded
 * TNodeEventLog in one model update. A TEventNodeFilter proxy sits between the model and the
 * QTableView and narrows the rows to the text typed in the field. Copy and save both read the rows
 * the proxy shows, mapped back to log entries, in the table's order.
 */
#include "ui/main_window/event_log_panel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

namespace kyt {

// The log as a table: the entries of a TNodeEventLog, with the new ones added in batches.
class TEventLogModel final : public QAbstractTableModel {
 public:
  enum Column { TimeColumn, NodeColumn, MacColumn, EventColumn, DetailsColumn, ColumnCount };

  // The log's capacity is the most rows the table ever holds; ShowWaiting keeps it by dropping the
  // oldest rows.
  explicit TEventLogModel(std::size_t capacity) : log_(capacity) {}

  const TNodeEventLog& Log() const { return log_; }
  void Queue(TLoggedNodeEvent entry) { waiting_.push_back(std::move(entry)); }
  bool HasWaiting() const { return !waiting_.empty(); }

  // Moves the waiting entries into the log: one removal of the oldest rows and one insertion.
  void ShowWaiting() {
    if (waiting_.empty()) return;
    const std::size_t capacity = log_.Capacity();
    // When the batch alone fills the log, only its last `capacity` entries can survive, so one
    // reset replaces removing every old row. For example, with capacity 1000 and 1500 waiting,
    // entries 500 to 1499 are kept and the rest are discarded.
    if (waiting_.size() >= capacity) {
      beginResetModel();
      log_.Clear();
      for (std::size_t i = waiting_.size() - capacity; i < waiting_.size(); ++i) log_.Add(std::move(waiting_[i]));
      waiting_.clear();
      endResetModel();
      return;
    }
    const std::size_t size = log_.Entries().size();
    // This is the number of oldest rows to drop so that old plus new fits. For example, with
    // capacity 1000, 990 shown and 30 waiting, 20 rows are removed, leaving 970, and the 30 new
    // rows are inserted at rows 970 to 999.
    const std::size_t dropped = size + waiting_.size() > capacity ? size + waiting_.size() - capacity : 0;
    if (dropped > 0) {
      // Rows 0 to dropped-1 are announced because DropOldest takes the front entries, which are
      // the top rows of the table.
      beginRemoveRows({}, 0, static_cast<int>(dropped) - 1);
      for (std::size_t i = 0; i < dropped; ++i) log_.DropOldest();
      endRemoveRows();
    }
    const int first = static_cast<int>(log_.Entries().size());
    // New entries always go at the end. The range is never empty because an empty queue returned
    // above.
    beginInsertRows({}, first, first + static_cast<int>(waiting_.size()) - 1);
    for (TLoggedNodeEvent& entry : waiting_) log_.Add(std::move(entry));
    waiting_.clear();
    endInsertRows();
  }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(log_.Entries().size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : ColumnCount; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // The row number indexes the log directly, so row 0 is the oldest entry kept.
    const TLoggedNodeEvent& entry = log_.Entries()[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
      case TimeColumn: return QString::fromStdString(EventTimeText(entry.Time));
      case NodeColumn: return QString::fromStdString(entry.Event.Node);
      case MacColumn: return QString::fromStdString(entry.Event.Mac);
      case EventColumn: {
        const std::string_view kind = NodeEventKindText(entry.Event.Kind);
        return QString::fromUtf8(kind.data(), static_cast<qsizetype>(kind.size()));
      }
      case DetailsColumn: return QString::fromStdString(entry.Event.Text);
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const Titles[ColumnCount] = {"Time", "Node", "MAC", "Event", "Details"};
    // A section outside the five columns gets an empty header.
    return section >= 0 && section < ColumnCount ? QVariant(Titles[section]) : QVariant();
  }

 private:
  TNodeEventLog log_;
  std::vector<TLoggedNodeEvent> waiting_;
};

// Keeps the rows whose node name or MAC contains the text, without regard to case.
class TEventNodeFilter final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  const QString& Text() const { return text_; }
  void SetText(const QString& text) {
    text_ = text;
    // Re-runs filterAcceptsRow over the source rows so the table follows the new text at once.
    invalidateRowsFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (text_.isEmpty()) return true;
    for (const int column : {TEventLogModel::NodeColumn, TEventLogModel::MacColumn})
      if (sourceModel()->index(row, column, parent).data().toString().contains(text_, Qt::CaseInsensitive)) return true;
    return false;
  }

 private:
  QString text_;
};

TEventLogPanel::TEventLogPanel(std::size_t capacity, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<TEventLogModel>(capacity)) {
  setObjectName("EventLog");
  // The proxy and the view are Qt children of the panel, while the model is owned by model_. That
  // is why the destructor detaches the proxy from the model.
  shown_ = new TEventNodeFilter(this);
  shown_->setSourceModel(model_.get());

  table_ = new QTableView(this);
  table_->setObjectName("EventTable");
  table_->setModel(shown_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // The row height is the font height plus 4 px; sizeHint uses it to reserve five rows.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
  table_->horizontalHeader()->setStretchLastSection(true);
  // Column widths are multiples of a digit's width so they scale with the font. Details has no
  // width set because the last section stretches.
  const int digit = table_->fontMetrics().horizontalAdvance('0');
  table_->setColumnWidth(TEventLogModel::TimeColumn, 24 * digit);
  table_->setColumnWidth(TEventLogModel::NodeColumn, 16 * digit);
  table_->setColumnWidth(TEventLogModel::MacColumn, 18 * digit);
  table_->setColumnWidth(TEventLogModel::EventColumn, 10 * digit);

  node_ = new QLineEdit(this);
  node_->setObjectName("EventNode");
  node_->setPlaceholderText(NodePlaceholder);
  node_->setClearButtonEnabled(true);
  node_->setMinimumWidth(node_->fontMetrics().horizontalAdvance(NodePlaceholder) + 40);
  // The text is trimmed so stray spaces around a pasted MAC or name do not stop matches.
  connect(node_, &QLineEdit::textChanged, this, [this](const QString& text) { shown_->SetText(text.trimmed()); });

  auto* copy = new QPushButton("Copy", this);
  copy->setObjectName("EventCopy");
  connect(copy, &QPushButton::clicked, this, [this] { CopyShown(); });
  auto* save = new QPushButton("Save...", this);
  save->setObjectName("EventSave");
  connect(save, &QPushButton::clicked, this, [this] { SaveShown(); });

  // By default this asks with a file dialog.
  ChooseSaveFile = [this] { return QFileDialog::getSaveFileName(this, "Save the event log", "events.log"); };

  auto* controls = new QHBoxLayout;
  controls->setContentsMargins(0, 0, 0, 0);
  controls->addWidget(new QLabel("Event log", this));
  controls->addStretch(1);
  controls->addWidget(node_);
  controls->addWidget(copy);
  controls->addWidget(save);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addLayout(controls);
  layout->addWidget(table_, 1);

  // The timer is single-shot and Add starts it only when it is idle. A steady stream of events is
  // therefore shown every BatchIntervalMs instead of being postponed by each new event.
  batch_ = new QTimer(this);
  batch_->setSingleShot(true);
  batch_->setInterval(BatchIntervalMs);
  connect(batch_, &QTimer::timeout, this, [this] { ShowWaiting(); });
}

TEventLogPanel::~TEventLogPanel() {
  // The view lets go of the model before the model goes.
  shown_->setSourceModel(nullptr);
}

QSize TEventLogPanel::sizeHint() const {
  constexpr int ShownRows = 5;
  const int rows = table_->horizontalHeader()->sizeHint().height() + ShownRows * table_->verticalHeader()->defaultSectionSize();
  return {QWidget::sizeHint().width(), node_->sizeHint().height() + rows + 2 * table_->frameWidth() + 4};
}

// The time is taken on arrival, not when the batch is shown.
void TEventLogPanel::Add(const TNodeEvent& event) { Add(TLoggedNodeEvent{std::chrono::system_clock::now(), event}); }

void TEventLogPanel::Add(TLoggedNodeEvent entry) {
  model_->Queue(std::move(entry));
  if (!batch_->isActive()) batch_->start();
}

void TEventLogPanel::ShowWaiting() {
  // Stopping the timer lets a direct call flush early without the pending timeout running again on
  // an empty queue.
  batch_->stop();
  if (!model_->HasWaiting()) return;
  // Follows the newest entries unless the operator has scrolled up to read older ones.
  QScrollBar* bar = table_->verticalScrollBar();
  // The position is read before the update, because inserted rows raise the scroll bar's maximum.
  const bool atBottom = bar->value() == bar->maximum();
  model_->ShowWaiting();
  if (atBottom) table_->scrollToBottom();
}

const TNodeEventLog& TEventLogPanel::Log() const { return model_->Log(); }

std::string TEventLogPanel::NodeShown() const { return shown_->Text().toStdString(); }

void TEventLogPanel::ShowNode(const std::string& text) { node_->setText(QString::fromStdString(text)); }

int TEventLogPanel::RowsShown() const { return shown_->rowCount(); }

std::string TEventLogPanel::ShownText() const {
  std::string text;
  for (int row = 0; row < shown_->rowCount(); ++row)
    text += EventLine(Log().Entries()[static_cast<std::size_t>(shown_->mapToSource(shown_->index(row, 0)).row())]) + "\n";
  return text;
}

void TEventLogPanel::CopyShown() const { QApplication::clipboard()->setText(QString::fromStdString(ShownText())); }

void TEventLogPanel::SaveShown() {
  // Without a ChooseSaveFile, or with an empty answer, nothing is saved and nothing is reported.
  const QString path = ChooseSaveFile ? ChooseSaveFile() : QString();
  if (path.isEmpty()) return;
  QSaveFile file(path);
  const std::string text = ShownText();
  // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open, a
  // short write or a failed commit leaves any existing file as it was.
  const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Text) &&
                     file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
                     file.commit();
  // With no OnSaveFailed set, a failed save passes silently.
  if (!saved && OnSaveFailed) OnSaveFailed("The event log was not saved: " + file.errorString());
}

}  // namespace kyt
