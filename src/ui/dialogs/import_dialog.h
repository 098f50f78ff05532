#pragma once
// The import dialog: per node of a node configuration document, what importing it would change
// (setting, from, to) as a tree; "Apply" sends the changes one confirmed command at a time and
// shows each result in the setting's row as it arrives.
#include <QDialog>

#include <memory>
#include <vector>

#include "kyt/node_config_plan.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kyt {

namespace platform {
class TimerFactory;
}

class TKytBoxes;
class TListenerRegistry;
class TNodeConfigApply;
class TVornMess;
struct TApplyResult;

class TImportDialog final : public QDialog {
 public:
  static constexpr const char* Caption = "Import node settings";
  // The columns of the plan.
  enum Column { ColumnSetting, ColumnFrom, ColumnTo, ColumnResult };

  // The dialog hears the nodes' data-changed notifications through the listeners while it applies.
  TImportDialog(TKytBoxes& boxes, TListenerRegistry& listeners, platform::TimerFactory& timers,
                std::vector<TNodePlan> plan, QWidget* parent = nullptr);
  ~TImportDialog() override;

  // "Apply": starts sending; nothing when nothing is to change or it has started.
  void Apply();
  QTreeWidget* Tree() const { return tree_; }

 private:
  void ShowResult(const TApplyResult& result);
  void ShowFinished();

  TKytBoxes& boxes_;
  TListenerRegistry& listeners_;
  platform::TimerFactory& timers_;
  std::vector<TNodePlan> plan_;
  QTreeWidget* tree_ = nullptr;
  QPushButton* applyButton_ = nullptr;
  QLabel* status_ = nullptr;
  // The relay goes before the sequencer it feeds.
  std::unique_ptr<TNodeConfigApply> apply_;
  std::unique_ptr<TVornMess> relay_;
};

}  // namespace kyt
