// Dragging rows out of the browser and dropping objects on its rows: the drag object, drag-over,
// the drop menu and carrying out what was chosen through the objects' own drop operations.
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMenu>

#include "model/vorn_object.h"
#include "ui/browser/vorn_browser.h"

namespace kyt {
namespace {
// The CanDo operation that asks whether an object may be dragged (a positive answer refuses).
constexpr std::int32_t CanDoDrag = 4;
}  // namespace

void TVornBrowser::BuildDropMenu() {
  dropMenu_ = new QMenu(this);
  dropMenu_->setObjectName("PopupMenu1");
  struct Entry {
    const char* Name;
    const char* Caption;
    TDropAction Action;
  };
  constexpr Entry Entries[] = {
      {"Move1", "Move", daMove},
      {"Copy1", "Copy", daCopy},
      {"SetReference1", "Fetch Reference", daFetchReference},
      {"AddReference1", "Add Reference", daAddReference},
      {"DeleteRef1", "Delete Reference", daDeleteReference},
      {"ReplaceRef1", "Replace reference", daReplaceReference},
  };
  for (const Entry& entry : Entries) {
    QAction* action = dropMenu_->addAction(entry.Caption, this, [this, action = entry.Action] { PerformPendingDrop(action); });
    action->setObjectName(entry.Name);
  }
  dropMenu_->addSeparator();
  dropMenu_->addAction("Cancel")->setObjectName("Cancel1");
}

std::shared_ptr<TSDrag> TVornBrowser::MakeDrag() {
  TBrowserNode* node = tree_->FocusedNode();
  TVornObject* dragged = node ? node->Object : nullptr;
  if (!dragged) return nullptr;
  const TColumnDef* def = columnCache_.CellFor(node->Index, dragged, true, ColumnMode() ? tree_->FocusedColumn() : 0);
  if (def) {
    if (def->Descriptor.IsReference) return nullptr;
    dragged = def->Descriptor.Obj;
  }
  if (!dragged || dragged->CanDo(CanDoDrag) > 0) return nullptr;
  std::vector<TVornObject*> selected = GetSelectedObjects();
  if (selected.size() >= 2) return TSDrag::OfSelection(std::move(selected));
  return def ? TSDrag::OfObject(*dragged, static_cast<std::uint8_t>(def->Descriptor.Kind),
                                static_cast<std::uint32_t>(def->Descriptor.FieldId))
             : TSDrag::OfObject(*dragged, 0, 0);
}

void TVornBrowser::DragStarting() {
  std::shared_ptr<TSDrag> drag = MakeDrag();
  if (!drag) return;
  outgoingDrag_ = drag;
  auto* qdrag = new QDrag(this);
  qdrag->setMimeData(new TSDragMime(drag));
  qdrag->setPixmap(DragImage(drag->Caption()));
  qdrag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
  // A collection that no drop kept goes with the last reference to the drag.
  outgoingDrag_.reset();
}

TVornObject* TVornBrowser::DropTargetAt(const QPoint& viewportPos, const TColumnDef*& def) {
  def = nullptr;
  TBrowserNode* node = tree_->NodeAtY(viewportPos.y());
  if (!node || !node->Object) return nullptr;
  const int column =
      ColumnMode() ? HitColumn(node, viewportPos.x() + tree_->HorizontalOffset(), tree_->Indent(node)) : 0;
  def = columnCache_.CellFor(node->Index, node->Object, true, std::max(column, 0));
  return node->Object;
}

bool TVornBrowser::DragOverAt(const TSDrag& drag, const QPoint& viewportPos) {
  const TColumnDef* def = nullptr;
  TVornObject* target = DropTargetAt(viewportPos, def);
  if (!target || !drag.Dragged()) return false;
  TDropMode mode;
  TDragInfo info{dsDragMove, drag.FieldKind(), drag.FieldId()};
  return target->CanAcceptDrop(drag.Dragged(), mode, info) && mode.Mode != 0;
}

bool TVornBrowser::DragMoving(const QMimeData* mime, const QPoint& viewportPos) {
  const std::shared_ptr<TSDrag> drag = DragOf(mime);
  return drag && DragOverAt(*drag, viewportPos);
}

bool TVornBrowser::Dropping(const QMimeData* mime, const QPoint& viewportPos) {
  const std::shared_ptr<TSDrag> drag = DragOf(mime);
  if (!drag) return false;
  DropAt(drag, viewportPos);
  return true;
}

void TVornBrowser::DropAt(const std::shared_ptr<TSDrag>& drag, const QPoint& viewportPos) {
  const TColumnDef* def = nullptr;
  TVornObject* target = DropTargetAt(viewportPos, def);
  if (!target || !drag || !drag->Dragged()) return;
  TDropState state;
  state.Drag = drag;
  state.Target = target;
  state.Info = TDragInfo{dsDragMove, drag->FieldKind(), drag->FieldId()};
  TDragInfo asked = state.Info;
  state.Receiver = target->CanAcceptDrop(drag->Dragged(), state.Mode, asked);
  dropState_ = state;
  if (!state.Receiver || state.Mode.Mode == 0) return;
  if (state.Mode.Mode == dmDirect) {
    PerformPendingDrop(static_cast<TDropAction>(state.Mode.DirectAction));
    return;
  }
  const std::string dragged = drag->Dragged()->GetFieldText(FK_Text, 0);
  const std::string receiver = state.Receiver->GetFieldText(FK_Text, 0);
  const struct {
    const char* Name;
    std::uint16_t Bit;
  } offers[] = {{"Move1", dmMove}, {"Copy1", dmCopy}, {"SetReference1", dmFetchReference},
                {"AddReference1", dmAddReference}, {"DeleteRef1", dmDeleteReference},
                {"ReplaceRef1", dmReplaceReference}};
  for (const auto& offer : offers) {
    QAction* action = dropMenu_->findChild<QAction*>(offer.Name);
    action->setVisible((state.Mode.Mode & offer.Bit) != 0);
  }
  dropMenu_->findChild<QAction*>("Move1")->setText(QString::fromStdString("Move " + dragged + " to " + receiver));
  dropMenu_->findChild<QAction*>("Copy1")->setText(QString::fromStdString("Copy " + dragged + " to " + receiver));

  RemoveObjectEntries(dropEntries_);
  TVornMenuItems items;
  TMenuContext context;
  if (def) {
    state.Receiver->BuildMenu(&menuWindow_, mkDrop, context, target, def->Descriptor.FieldId, def->Descriptor.Kind, items);
  } else {
    target->BuildMenu(&menuWindow_, mkDrop, context, target, 0, FK_Text, items);
  }
  AddObjectEntries(*dropMenu_, items, dropEntries_);
  dropMenu_->popup(tree_->viewport()->mapToGlobal(viewportPos));
}

void TVornBrowser::PerformPendingDrop(TDropAction action) {
  // Taken out first: the drop changes the tree, and the state must not be used twice.
  const TDropState state = std::move(dropState_);
  dropState_ = {};
  if (!state.Receiver || !state.Drag || !state.Drag->Dragged()) return;
  TVornObject* result = state.Receiver->PerformDrop(state.Drag->Dragged(), state.Target, state.Info, action);
  if (!result || (action != daCopy && action != daMove)) return;
  // The copy's row appears once the insertion has been delivered.
  if (action == daCopy) QCoreApplication::processEvents();
  ShowObject(result);
}

void TVornBrowser::ForgetDropsOf(const TVornObject* object) {
  if (!object) return;
  if (outgoingDrag_ && outgoingDrag_->Involves(object)) outgoingDrag_->Forget();
  const TDropState& state = dropState_;
  const bool named = (state.Drag && state.Drag->Involves(object)) ||
                     (state.Target && TVornObject::IsInChain(state.Target, object)) ||
                     (state.Receiver && TVornObject::IsInChain(state.Receiver, object));
  if (!named) return;
  dropState_ = {};
  if (dropMenu_->isVisible()) dropMenu_->close();
}

}  // namespace kyt
