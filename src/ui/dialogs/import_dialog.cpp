/*
 * Shows a node plan as a two-level tree and drives the apply run from it. Each node gets one
 * top-level item in plan order, and each of its changes gets one child in change order. Apply
 * creates a TNodeConfigApply sequencer over the same plan and a TVornMess relay that forwards each
 * data-changed object to it. The sequencer reports each result through OnResult and the end
 * through OnFinished. Rows are found by position, so the tree must keep the plan's order after
 * construction.
 */
#include "ui/dialogs/import_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "kyt/kyt_wire.h"
#include "kyt/node_config_apply.h"
#include "notify/vorn_mess.h"

namespace kyt {
namespace {

constexpr QSize FirstSize(640, 420);

}  // namespace

TImportDialog::TImportDialog(TKytBoxes& boxes, TListenerRegistry& listeners, platform::TimerFactory& timers,
                             std::vector<TNodePlan> plan, QWidget* parent)
    : QDialog(parent), boxes_(boxes), listeners_(listeners), timers_(timers), plan_(std::move(plan)) {
  setObjectName("ImportDialog");
  setWindowTitle(Caption);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("Plan");
  tree_->setHeaderLabels({"Node / setting", "From", "To", "Result"});
  tree_->setRootIsDecorated(true);
  for (const TNodePlan& node : plan_) {
    auto* nodeItem = new QTreeWidgetItem(tree_, {QString::fromStdString(node.Caption)});
    // A node whose state is not Changes shows its state text in the Result column of its own row.
    if (node.State != TNodePlanState::Changes)
      nodeItem->setText(ColumnResult, QString::fromStdString(NodePlanStateText(node.State)));
    for (const TConfigChange& change : node.Changes) {
      new QTreeWidgetItem(nodeItem, {QString::fromStdString(ConfigItemLabel(change.Item)),
                                     QString::fromStdString(change.From), QString::fromStdString(change.To)});
    }
  }
  tree_->expandAll();
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

  status_ = new QLabel(this);
  status_->setObjectName("Status");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  applyButton_ = buttons->addButton("Apply", QDialogButtonBox::ApplyRole);
  applyButton_->setObjectName("ApplyButton");
  // The button stays disabled for a plan with nothing to change; Apply() checks the same itself,
  // so a call from code does nothing either.
  applyButton_->setEnabled(PlanHasChanges(plan_));
  if (!PlanHasChanges(plan_)) status_->setText("Nothing to change.");
  connect(applyButton_, &QPushButton::clicked, this, [this] { Apply(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_, 1);
  layout->addWidget(status_);
  layout->addWidget(buttons);
  resize(FirstSize);
}

TImportDialog::~TImportDialog() = default;

void TImportDialog::Apply() {
  // apply_ is only set below, so one dialog applies its plan at most once.
  if (apply_ || !PlanHasChanges(plan_)) return;
  applyButton_->setEnabled(false);
  status_->setText("Sending, one command at a time...");
  apply_ = std::make_unique<TNodeConfigApply>(boxes_, timers_, plan_, kKytCommandTimeout.count());
  apply_->OnResult = [this](const TApplyResult& result) { ShowResult(result); };
  apply_->OnFinished = [this] { ShowFinished(); };
  // The relay is made once apply_ exists and its handlers are set, so the relay's handler never
  // finds apply_ empty.
  relay_ = std::make_unique<TVornMess>(listeners_);
  relay_->OnDataChanged = [this](std::uint32_t, TVornObject* object) { apply_->NodeChanged(object); };
  apply_->Start();
}

void TImportDialog::ShowResult(const TApplyResult& result) {
  // result.Node indexes both plan_ and the tree's top-level items. The row is the child at the
  // position of the change whose item matches; for example, the third change of node 1 is child 2
  // of top-level item 1.
  const std::vector<TConfigChange>& changes = plan_[result.Node].Changes;
  const auto change = std::find_if(changes.begin(), changes.end(),
                                   [&](const TConfigChange& c) { return c.Item == result.Item; });
  QTreeWidgetItem* nodeItem = tree_->topLevelItem(static_cast<int>(result.Node));
  // An item that is not among the node's changes, or a node index with no tree item, leaves the
  // tree unchanged.
  if (change == changes.end() || !nodeItem) return;
  QTreeWidgetItem* row = nodeItem->child(static_cast<int>(change - changes.begin()));
  const std::string outcome = ApplyOutcomeText(result.Outcome);
  // When a reason is given, it follows the outcome text after a colon.
  row->setText(ColumnResult, QString::fromStdString(result.Reason.empty() ? outcome : outcome + ": " + result.Reason));
  tree_->scrollToItem(row);
}

void TImportDialog::ShowFinished() {
  // The totals come from the sequencer's own list of results, not from the rows shown.
  const TApplyCounts counts = CountOutcomes(apply_->Results());
  status_->setText(
      QString("Done: %1 confirmed, %2 refused, %3 timed out.").arg(counts.Confirmed).arg(counts.Refused).arg(counts.TimedOut));
}

}  // namespace kyt
