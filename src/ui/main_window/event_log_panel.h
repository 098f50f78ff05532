#pragma once
// The window's event log: every node event of the session with its time, newest at the bottom, in
// a table the operator can narrow to the nodes whose name or MAC contains a text, copy and save. Events arrive in bursts (a network
// of thousands of nodes appearing at once), so they are shown in batches a few times a second and
// the log keeps a bounded number.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "kyt/node_event_log.h"

class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace kyt {

class TEventLogModel;
class TEventNodeFilter;

class TEventLogPanel final : public QWidget {
 public:
  static constexpr int BatchIntervalMs = 100;
  static constexpr const char* NodePlaceholder = "Events of: node name or MAC";

  explicit TEventLogPanel(std::size_t capacity = TNodeEventLog::DefaultCapacity, QWidget* parent = nullptr);
  ~TEventLogPanel() override;

  // A few rows high: the tree above it takes the rest of the window.
  QSize sizeHint() const override;

  // Takes an event, stamped now; it is shown with the next batch.
  void Add(const TNodeEvent& event);
  void Add(TLoggedNodeEvent entry);
  // Shows what waits for the next batch at once.
  void ShowWaiting();

  const TNodeEventLog& Log() const;
  // The text that narrows the list to the nodes whose name or MAC contains it; empty: every node.
  std::string NodeShown() const;
  void ShowNode(const std::string& text);
  // How many rows the table shows now.
  int RowsShown() const;

  // Asks where to save the log; an empty answer cancels. Replaceable so that tests need no dialog.
  std::function<QString()> ChooseSaveFile;
  // Told of a save that failed, with the reason.
  std::function<void(const QString&)> OnSaveFailed;

  // The lines of the rows shown, each ended by a new line: what "Copy" and "Save..." take.
  std::string ShownText() const;
  void CopyShown() const;
  void SaveShown();

 private:
  std::unique_ptr<TEventLogModel> model_;
  TEventNodeFilter* shown_ = nullptr;
  QTableView* table_ = nullptr;
  QLineEdit* node_ = nullptr;
  QTimer* batch_ = nullptr;
};

}  // namespace kyt
