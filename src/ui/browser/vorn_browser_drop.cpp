// Dragging rows out of the browser and dropping objects on its rows: the drag object, and which
// row and cell a drag is over; the drop itself goes through TDropMenu.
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
  return target && TDropMenu::Accepts(*target, drag);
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
  if (!target) return;
  dropMenu_->Drop(drag, *target, def ? &def->Descriptor : nullptr, tree_->viewport()->mapToGlobal(viewportPos));
}

void TVornBrowser::ForgetDropsOf(const TVornObject* object) {
  if (!object) return;
  if (outgoingDrag_ && outgoingDrag_->Involves(object)) outgoingDrag_->Forget();
  dropMenu_->Forget(object);
}

}  // namespace kyt
