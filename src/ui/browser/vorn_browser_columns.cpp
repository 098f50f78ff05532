// Column mode: each row laid out by its own class's column set, the header following the focused
// row, and the user's column resizes and sort clicks kept in the sets.
#include <QHeaderView>
#include <algorithm>

#include "model/vorn_object.h"
#include "ui/browser/header_model.h"
#include "ui/browser/row_layout.h"
#include "ui/browser/vorn_browser.h"
#include "ui/images/image_list.h"

namespace kyt {
namespace {
// Header images are skipped when this bit is set in a descriptor's Options. ImageSize is in
// unzoomed pixels, and every use scales it with Z.
constexpr std::uint32_t NoHeaderImage = 0x0800;
constexpr int ImageSize = 16;
}  // namespace

// Converts an unzoomed width or offset to pixels at the browser's current zoom.
int TVornBrowser::Z(int x) const { return Zoomed(x, zoom_); }

// A row's cells come from one of three cases: a single full-width cell outside column mode, a
// single main cell for a row whose class has no column set, or one cell per non-empty column span
// of that set.
std::vector<TRowCell> TVornBrowser::RowCells(TBrowserNode* node, int indent) {
  if (!ColumnMode()) {
    // One cell for the whole row, at least as wide as the view.
    const QFontMetrics metrics(tree_->font());
    // Two image slots of Z(ImageSize) plus 2 pixels each, then the caption, then an 8-pixel
    // margin. Where Z leaves values unchanged, an indent of 20 and a caption 50 pixels wide give
    // 20 + 36 + 50 + 8 = 114.
    const int content = indent + 2 * (Z(ImageSize) + 2) + metrics.horizontalAdvance(CaptionOf(node->Object)) + 8;
    // The scroll offset is added to the viewport width so that the cell still reaches the right
    // edge of the view when the view is scrolled sideways.
    return {{MainColumn, 0, std::max(content, tree_->viewport()->width() + tree_->HorizontalOffset())}};
  }
  TColumndefs* set = ColumnSetOf(node);
  if (!set) {
    // A row without columns shows its main cell where the header has it.
    const int width = tree_->Header()->count() > 0 ? tree_->Header()->sectionSize(MainColumn) : Z(120) + indent;
    return {{MainColumn, 0, width}};
  }
  std::vector<TRowCell> cells;
  for (int column = 0; column < set->Count(); ++column) {
    const TCellSpan span = ColumnSpan(*set, column, indent, zoom_);
    // Columns whose span is empty get no cell. The result can then hold fewer cells than
    // set->Count(), and its column numbers can have gaps.
    if (!span.Empty()) cells.push_back({column, span.Left, span.Right});
  }
  return cells;
}

int TVornBrowser::HitColumn(TBrowserNode* node, int x, int indent) {
  if (!ColumnMode()) return MainColumn;
  if (TColumndefs* set = ColumnSetOf(node)) return kyt::HitColumn(*set, x, indent, zoom_);
  // RowCells always returns exactly one cell here, so front() is valid. Only points left of that
  // cell's right edge hit the main column.
  return x < RowCells(node, indent).front().Right ? MainColumn : NoColumnHit;
}

int TVornBrowser::ColumnCount(TBrowserNode* node) {
  if (!ColumnMode()) return 1;
  TColumndefs* set = ColumnSetOf(node);
  return set ? set->Count() : 1;
}

void TVornBrowser::BeforePaint() {
  // The header is synced before each paint so that it follows whichever row is focused at that
  // time.
  columnCache_.ClearMemo();  // descriptors are asked afresh on every paint
  if (withColumns_) SyncHeader();
}

// Returns -1 when the descriptor suppresses header images. Otherwise it asks for an image field
// from the descriptor object's notify target, or from the row object when the descriptor has no
// object. It passes 1 when the target is the row object itself and 0 otherwise, together with the
// low 16 bits of FieldId.
int TVornBrowser::HeaderImage(const TColumnDef& def, TVornObject* rowObject) const {
  const TLParam& d = def.Descriptor;
  if (d.Options & NoHeaderImage) return -1;
  TVornObject* target = d.Obj ? d.Obj->NotifyTarget() : rowObject;
  return static_cast<int>(target->GetFieldInt(FK_FieldImage, d.Kind, target == rowObject ? 1 : 0, d.FieldId & 0xFFFF));
}

void TVornBrowser::SyncHeader() {
  TBrowserNode* focused = tree_->FocusedNode();
  if (!focused || !focused->Object) return;
  TColumndefs* set = columnCache_.SetFor(focused->Index, focused->Object, tree_->NodeCount() < 2);
  if (!set) return;
  // ColumnResized returns early while this count is above zero. This keeps the widths set below
  // from being stored back into the set as if the user had resized them.
  ++headerSync_;
  const int indent = tree_->Indent(focused);
  std::vector<THeaderColumn> columns;
  for (const TColumnDef& def : set->Defs()) {
    THeaderColumn column;
    column.Text = QString::fromStdString(def.Descriptor.Caption);
    column.Hint = QString::fromStdString(def.Descriptor.Hint);
    const int image = images_ ? HeaderImage(def, focused->Object) : -1;
    if (image >= 0) column.Image = images_->Pixmap(image, Z(ImageSize));
    column.Alignment = (def.Descriptor.Alignment == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    columns.push_back(column);
  }
  tree_->HeaderModel().SetColumns(columns);
  QHeaderView* header = tree_->Header();
  for (int column = 0; column < set->Count(); ++column) {
    const TColumnDef& def = *set->At(column);
    // The main column's section also holds the tree indent. A width of 100 with an indent of 40
    // gives a 140-pixel section when Z leaves values unchanged; ColumnResized subtracts the indent
    // again.
    const int width = Z(def.Descriptor.Width) + (column == MainColumn ? indent : 0);
    if (header->sectionSize(column) != width) header->resizeSection(column, width);
    header->setSectionHidden(column, def.Hidden);
  }
  header->setSortIndicatorShown(set->SortColumn() >= 0);
  if (set->SortColumn() >= 0) header->setSortIndicator(set->SortColumn(), sortOrder_);
  const int focusedColumn = tree_->FocusedColumn();
  // If the focused column is past the end of this row's set or is hidden, focus moves to a visible
  // column, searching from the focused column or from 0. A negative result falls back to column 0.
  if (focusedColumn >= set->Count() || (set->At(focusedColumn) && set->At(focusedColumn)->Hidden)) {
    const int visible = VisibleColumnFrom(*set, focusedColumn >= set->Count() ? 0 : focusedColumn);
    tree_->SetFocusedColumn(std::max(0, visible));
  }
  --headerSync_;
}

void TVornBrowser::ColumnResized(int column, int newSize) {
  if (headerSync_ > 0) return;
  TBrowserNode* focused = tree_->FocusedNode();
  TColumndefs* set = ColumnSetOf(focused);
  if (!set || !set->At(column)) return;
  const bool main = column == MainColumn;
  // Undoes SyncHeader's sizing. The indent is removed from the main column and the width is
  // unzoomed. The main column keeps at least ImageSize and other columns at least 1: dragging the
  // main section to 45 with an indent of 40 leaves 5, which is raised to 16.
  const int shown = main ? newSize - tree_->Indent(focused) : newSize;
  const std::int32_t width = std::max(main ? ImageSize : 1, Unzoomed(shown, zoom_));
  columnCache_.ResizeColumn(*set, column, width, main);
  if (OnColumnResized && focused && focused->Object) OnColumnResized(focused->Object, column, width);
  tree_->InvalidateViewport();
}

void TVornBrowser::HeaderClicked(int column) {
  if (!tree_->FocusedNode()) return;
  // The set is looked up for the focused cell's object rather than for the row object.
  TColumndefs* set = columnCache_.SetFor(tree_->FocusedNode()->Index, FocusedCellObject(), false);
  if (set && set->IsSortable(column)) {
    // Clicking the current sort column only reverses the order; any other sortable column becomes
    // the sort column. Focus moves to the clicked column even when that column is not sortable.
    if (set->SortColumn() == column) {
      sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
      columnCache_.SetSortColumn(*set, column);
      sortOrder_ = Qt::AscendingOrder;  // a new sort column starts from the smallest value
    }
    SortSiblingsOfFocused(column, sortOrder_);
  }
  tree_->SetFocusedColumn(column);
  tree_->InvalidateViewport();
}

}  // namespace kyt
