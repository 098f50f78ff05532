/*
 * Turns a drop on an object into either an immediate action or a popup menu of actions. Drop asks
 * the target through CanAcceptDrop and stores the drag, target, receiver and mode as the pending
 * drop. It then performs the direct action, or shows the entries that the mode's bits allow plus
 * the receiver's own entries. Menu entries call Perform, which takes the pending drop and empties
 * it; Forget clears the drop when an object it names goes away.
 */
#include "ui/browser/drop_menu.h"

#include <QMenu>
#include <QWidget>

#include "model/param_defs.h"
#include "model/vorn_object.h"
#include "ui/browser/menu_entries.h"

namespace kyt {
namespace {
struct TOffer {
  const char* Name;
  const char* Caption;
  TDropAction Action;
  std::uint16_t Bit;  // the receiver's mode bit that shows the entry
};
constexpr TOffer Offers[] = {
    {"Move1", "Move", daMove, dmMove},
    {"Copy1", "Copy", daCopy, dmCopy},
    {"SetReference1", "Fetch Reference", daFetchReference, dmFetchReference},
    {"AddReference1", "Add Reference", daAddReference, dmAddReference},
    {"DeleteRef1", "Delete Reference", daDeleteReference, dmDeleteReference},
    {"ReplaceRef1", "Replace reference", daReplaceReference, dmReplaceReference},
};
}  // namespace

TDropMenu::TDropMenu(QWidget& owner, TMenuWindow& window) : QObject(&owner), window_(window), menu_(new QMenu(&owner)) {
  menu_->setObjectName("PopupMenu1");
  for (const TOffer& offer : Offers) {
    // Each entry captures its own action by value; passing this as the context ties the
    // connection's lifetime to the drop menu.
    QAction* action = menu_->addAction(offer.Caption, this, [this, action = offer.Action] { Perform(action); });
    action->setObjectName(offer.Name);
  }
  menu_->addSeparator();
  // Cancel has no handler: choosing it leaves the pending drop as it is until the next Drop or
  // Forget.
  menu_->addAction("Cancel")->setObjectName("Cancel1");
}

bool TDropMenu::Accepts(TVornObject& target, const TSDrag& drag) {
  if (!drag.Dragged()) return false;
  TDropMode mode;
  TDragInfo info{dsDragMove, drag.FieldKind(), drag.FieldId()};
  // A target that says yes but gives mode 0 offers nothing, so it counts as refusing.
  return target.CanAcceptDrop(drag.Dragged(), mode, info) && mode.Mode != 0;
}

void TDropMenu::Drop(const std::shared_ptr<TSDrag>& drag, TVornObject& target, const TLParam* cell,
                     const QPoint& globalPos) {
  if (!drag || !drag->Dragged()) return;
  TPending pending;
  pending.Drag = drag;
  pending.Target = &target;
  pending.Info = TDragInfo{dsDragMove, drag->FieldKind(), drag->FieldId()};
  // CanAcceptDrop gets a copy, so the info Perform uses stays as the drag described it, whatever
  // the target writes back.
  TDragInfo asked = pending.Info;
  pending.Receiver = target.CanAcceptDrop(drag->Dragged(), pending.Mode, asked);
  // Stored even when refused, so an earlier pending drop is always replaced and cannot be
  // performed later.
  pending_ = pending;
  if (!pending.Receiver || pending.Mode.Mode == 0) return;
  // A direct mode skips the menu and performs DirectAction as the drop action.
  if (pending.Mode.Mode == dmDirect) {
    Perform(static_cast<TDropAction>(pending.Mode.DirectAction));
    return;
  }
  const std::string dragged = drag->Dragged()->GetFieldText(FK_Text, 0);
  const std::string receiver = pending.Receiver->GetFieldText(FK_Text, 0);
  for (const TOffer& offer : Offers)
    menu_->findChild<QAction*>(offer.Name)->setVisible((pending.Mode.Mode & offer.Bit) != 0);
  menu_->findChild<QAction*>("Move1")->setText(QString::fromStdString("Move " + dragged + " to " + receiver));
  menu_->findChild<QAction*>("Copy1")->setText(QString::fromStdString("Copy " + dragged + " to " + receiver));

  // The previous drop's object entries are removed first, so entries do not pile up from drop to
  // drop.
  RemoveObjectEntries(entries_);
  TVornMenuItems items;
  TMenuContext context;
  // With a cell, the receiver builds entries for that cell's field; without one, the target builds
  // entries for its text field with id 0.
  if (cell) {
    pending.Receiver->BuildMenu(&window_, mkDrop, context, &target, cell->FieldId, cell->Kind, items);
  } else {
    target.BuildMenu(&window_, mkDrop, context, &target, 0, FK_Text, items);
  }
  AddObjectEntries(*menu_, items, entries_);
  menu_->popup(globalPos);
}

void TDropMenu::Perform(TDropAction action) {
  // Taken out first: the drop changes the tree, and the pending drop must not be used twice.
  const TPending pending = std::move(pending_);
  pending_ = {};
  if (!pending.Receiver || !pending.Drag || !pending.Drag->Dragged()) return;
  TVornObject* result = pending.Receiver->PerformDrop(pending.Drag->Dragged(), pending.Target, pending.Info, action);
  // Only Copy and Move report their result, and only when PerformDrop returned an object.
  if (result && (action == daCopy || action == daMove) && OnMoved) OnMoved(result, action);
}

void TDropMenu::Forget(const TVornObject* object) {
  if (!object) return;
  const bool named = (pending_.Drag && pending_.Drag->Involves(object)) ||
                     (pending_.Target && TVornObject::IsInChain(pending_.Target, object)) ||
                     (pending_.Receiver && TVornObject::IsInChain(pending_.Receiver, object));
  if (!named) return;
  pending_ = {};
  // An open menu is closed, since its entries would now find no pending drop and do nothing.
  if (menu_->isVisible()) menu_->close();
}

}  // namespace kyt
