// What each cell shows, acting on the focused cell, writing to the selection, and the list of cells
// on screen that the status list is asked to watch.
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include "dmx/content_graph.h"
#include "dmx/dmx_block.h"
#include "model/log_sink.h"
#include "model/real_time.h"
#include "model/vorn_object.h"
#include "notify/status_list.h"
#include "ui/browser/cell_text.h"
#include "ui/browser/row_layout.h"
#include "ui/browser/vorn_browser.h"
#include "ui/images/image_list.h"
#include "ui/images/image_indexes.h"

namespace kyt {
namespace {
// Tested against a definition's options as a whole. Because it includes the NodeImageFallback bit,
// a definition with only that bit also gets a picture before its text.
constexpr std::uint32_t CellImageOptions = 0x2100;
constexpr std::uint32_t NodeImageFallback = 0x2000;
constexpr std::uint32_t HintAsHint = 0x10000;
constexpr std::uint32_t RunsCommand = 0x8000;
// Unzoomed picture size in pixels; every use goes through Z so pictures grow with the zoom.
constexpr int ImageSize = 16;
// Kept free on each side of a cell's text, and counted twice when CellHint decides whether the
// text fits.
constexpr int TextMargin = 2;
// The level bar's thickness at the cell's bottom edge; it is not zoomed.
constexpr int LevelBarHeight = 2;
const QColor AlertColour(Qt::red);
const QColor TentativeColour(Qt::darkGray);
const QColor LevelBarColour(0x40, 0x40, 0x40);
const QColor ContentBackground(Qt::black);
const QColor ContentLevel(Qt::yellow);

// Integer and float kinds, for which a definition with a bit number toggles that bit, and which
// are otherwise opened for editing.
bool IsNumberKind(TSFieldKind kind) {
  switch (kind) {
    case FK_Byte: case FK_Word: case FK_SmallInt: case FK_Integer: case FK_LongWord:
    case FK_Single: case FK_CalibrateValue: case FK_ShortInt:
      return true;
    default:
      return false;
  }
}

// Kinds whose cells Enter and a double click open for editing in place.
bool IsEditedInPlace(TSFieldKind kind) {
  switch (kind) {
    case FK_Text: case FK_TimeDate: case FK_WordKind: case FK_ByteKind: case FK_IntegerKind:
    case Fk_LongBits: case FK_ByteBits: case FK_WordBits: case FK_Date: case FK_Pros1000:
      return true;
    default:
      return false;
  }
}

// The value cut to the width the kind stores, as a selection-wide write hands it on.
std::int64_t NarrowToKind(TSFieldKind kind, std::int64_t value) {
  // Example: FK_Byte with 300 gives 44 (300 mod 256), and FK_Word with -1 gives 65535. Other kinds
  // pass the value through whole.
  switch (kind) {
    case FK_Byte: case FK_ByteKind: return static_cast<std::uint8_t>(value);
    case FK_Word: case FK_WordKind: return static_cast<std::uint16_t>(value);
    case FK_Integer: case FK_IntegerKind: return static_cast<std::int32_t>(value);
    default: return value;
  }
}
// A block's "Content" cell: on black, one yellow one-pixel column per slot as high as its level.
void PaintContent(QPainter& painter, const QRect& cell, std::span<const std::uint8_t> levels) {
  // One pixel is kept free above and below, so the content graph never touches the row's grid
  // lines.
  const QRect area = cell.adjusted(0, 1, 0, -1);
  painter.fillRect(area, ContentBackground);
  // Each entry is the height of one pixel column, counted from the area's left edge. Index i is
  // drawn at area.left() + i, growing up from the bottom.
  const std::vector<int> heights = ContentColumnHeights(levels, area.width(), area.height());
  for (std::size_t i = 0; i < heights.size(); ++i) {
    // A zero height draws nothing, so the black background shows through for an empty slot.
    if (heights[i] > 0)
      painter.fillRect(area.left() + static_cast<int>(i), area.bottom() + 1 - heights[i], 1, heights[i], ContentLevel);
  }
}
}  // namespace

QString TVornBrowser::CaptionOf(TVornObject* object) const {
  try {
    // A null object gives an empty caption. PaintCellText then draws nothing for it.
    return object ? QString::fromStdString(object->GetCaption()) : QString();
  } catch (...) {
    // A throwing object only loses its caption for this paint; the exception is logged and goes no
    // further.
    ReportSwallowedException(TLogModule::Ui, "an object's caption");
    return {};
  }
}

// ---- painting ----

void TVornBrowser::PaintMainImages(QPainter& painter, TBrowserNode* node, int& x, const QRect& cell) {
  const int size = Z(ImageSize);
  const QRect slot(0, cell.top() + (cell.height() - size) / 2, size, size);
  // The object is asked for its state index only when state pictures are set.
  const int state = stateImages_ ? node->Object->GetStateIndex() : -1;
  // x moves on only when a picture was really drawn, so an index with no picture leaves no gap
  // before the text.
  if (stateImages_ && stateImages_->Draw(painter, slot.translated(x, 0), state)) x += size + 2;
  // OnGetImageIndex replaces the object's own choice. The object is asked with 1 when the node is
  // expanded and 0 otherwise, so it can show an open picture.
  const int image = !images_ ? -1
                    : OnGetImageIndex ? OnGetImageIndex(node->Object, node)
                                      : node->Object->GetImageIndex(node->Expanded ? 1 : 0, 0);
  if (images_ && images_->Draw(painter, slot.translated(x, 0), image)) x += size + 2;
}

void TVornBrowser::PaintCellText(QPainter& painter, const QRect& area, const QString& text, Qt::Alignment alignment,
                                 const TCellStyle& style) {
  // An empty text changes neither font nor pen.
  if (text.isEmpty()) return;
  QFont font = tree_->font();
  font.setBold(style.Bold);
  font.setItalic(style.Tentative);
  painter.setFont(font);
  // Alert wins over tentative, and tentative wins over plain black.
  painter.setPen(style.Alert ? AlertColour : style.Tentative ? TentativeColour : QColor(Qt::black));
  const QRect inner = area.adjusted(TextMargin, 0, -TextMargin, 0);
  // Text too wide for the cell is cut with an ellipsis. CellHint then offers the whole text as a
  // hint.
  const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, inner.width());
  painter.drawText(inner, static_cast<int>(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

void TVornBrowser::PaintCell(QPainter& painter, const TCellPaintContext& cell) {
  TBrowserNode* node = cell.Node;
  if (!node->Object) return;
  int x = cell.ContentLeft;
  // Only the main column carries the node's state and object pictures, and x comes back past them.
  if (cell.Column == MainColumn) PaintMainImages(painter, node, x, cell.CellRect);
  const QRect textArea(x, cell.CellRect.top(), cell.CellRect.right() + 1 - x, cell.CellRect.height());
  // Outside column mode every cell shows just the object's caption; column definitions are never
  // asked for.
  if (!ColumnMode()) {
    PaintCellText(painter, textArea, CaptionOf(node->Object), Qt::AlignLeft);
    return;
  }
  TColumndefs* set = ColumnSetOf(node);
  const TColumnDef* def = set ? set->At(cell.Column) : nullptr;
  TCellPaintContext content = cell;
  content.ContentLeft = x;
  PaintDefinedCell(painter, content, def);
}

void TVornBrowser::PaintDefinedCell(QPainter& painter, const TCellPaintContext& cell, const TColumnDef* def) {
  TVornObject* object = cell.Node->Object;
  const QRect& rect = cell.CellRect;
  QRect textArea(cell.ContentLeft, rect.top(), rect.right() + 1 - cell.ContentLeft, rect.height());
  bool paintText = true;
  if (OnPaintCell) {
    const TCellPaintInfo info{&painter, rect, textArea, cell.Selected};
    // The handler sees the definition's field object when there is one, else the row's object.
    // Without a definition it gets FK_Undefined and field 0.
    OnPaintCell(*this, paintText, def && def->FieldObject() ? def->FieldObject() : object,
                def ? def->Descriptor.Kind : FK_Undefined, def ? static_cast<std::uint32_t>(def->Descriptor.FieldId) : 0,
                info);
  }
  if (!paintText) return;  // the handler painted the cell itself
  const QString text = QString::fromStdString(CellText(object, def, cell.Column, columnCache_.BuildOptions()));
  if (!def) {
    PaintCellText(painter, textArea, text, Qt::AlignLeft);
    return;
  }
  const TLParam& d = def->Descriptor;
  TVornObject* fieldObject = def->FieldObject() ? def->FieldObject() : object;
  // A block's graphic field is drawn as the content graph in place of any text.
  if (const auto* block = dynamic_cast<const TDmxBlock*>(fieldObject); block && d.Kind == FK_Graphic) {
    PaintContent(painter, rect, block->Data());
    return;
  }
  // The level bar, like the colour fill below, paints no text itself and falls through, so the
  // cell's text is drawn over it.
  if (d.Kind == FK_Word && (d.Options & PO_LevelBar)) {
    const std::int64_t value = fieldObject->GetFieldInt(FK_Word, d.FieldId, 0, 0);
    // Example: a value of 0x8000 in a 100-pixel cell gives 32768 * 100 / 65535 = 50 pixels.
    const int width = static_cast<int>(value * rect.width() / 0xFFFF);
    painter.fillRect(QRect(rect.left(), rect.bottom() + 1 - LevelBarHeight, width, LevelBarHeight),
                     dynamic_cast<TRealTime*>(fieldObject) ? QColor(Qt::red) : LevelBarColour);
  } else if (d.Kind == FK_Color) {
    const auto rgb = static_cast<QRgb>(fieldObject->GetFieldInt(FK_Color, d.FieldId, 0, 0));
    painter.fillRect(rect, QColor(rgb));
  } else if (d.Kind == FK_Bool && (d.Options & PO_CheckImage)) {
    const int size = Z(ImageSize);
    // Any value of 1 or more counts as checked. The picture is centred in the whole cell and no
    // text follows.
    const int image = fieldObject->GetFieldInt(FK_Bool, d.FieldId, 0, 0) >= 1 ? NetImageChecked : NetImageUnchecked;
    if (images_) images_->Draw(painter, QRect(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size), image);
    return;
  }
  // The main column is skipped here because PaintMainImages already drew its pictures.
  if (cell.Column != MainColumn && (d.Options & CellImageOptions) && images_) {
    TVornObject* target = d.Obj ? d.Obj->NotifyTarget() : object;
    int image = target->GetCellImage(d.Kind, d.FieldId, &d);
    // A cell with no picture of its own (negative index) takes the object's node picture when the
    // fallback bit is set.
    if (image < 0 && (d.Options & NodeImageFallback)) image = target->GetImageIndex(0, 0);
    const int size = Z(ImageSize);
    if (images_->Draw(painter, QRect(textArea.left(), rect.top() + (rect.height() - size) / 2, size, size), image))
      textArea.setLeft(textArea.left() + size + 2);
  }
  // Any non-zero alignment value centres the text horizontally.
  PaintCellText(painter, textArea, text, d.Alignment == 0 ? Qt::AlignLeft : Qt::AlignHCenter, CellStyle(*def));
}

QString TVornBrowser::CellHint(TBrowserNode* node, int column, int cellWidth) {
  if (!node->Object) return {};
  QString text;
  if (ColumnMode()) {
    const TColumnDef* def = columnCache_.CellFor(node->Index, node->Object, false, column);
    // For these definitions the hint is the descriptor's fixed hint, whether or not the text fits.
    if (def && (def->Descriptor.Options & (PO_CheckImage | HintAsHint)))
      return QString::fromStdString(def->Descriptor.Hint);
    // The field object's word on the value (an edit waiting for confirmation) always shows.
    if (def)
      if (const TCellStyle style = CellStyle(*def); !style.Hint.empty()) return QString::fromStdString(style.Hint);
    text = QString::fromStdString(CellText(node->Object, def, column, columnCache_.BuildOptions()));
  } else {
    text = CaptionOf(node->Object);
  }
  // In the main column the indent and room for two pictures (state and node), each with a 2-pixel
  // gap, are taken from the cell's width before measuring.
  const int room = cellWidth - (column == MainColumn ? tree_->Indent(node) + 2 * (Z(ImageSize) + 2) : 0);
  // A cell whose text fits shows no hint; a cut one shows its whole text.
  return QFontMetrics(tree_->font()).horizontalAdvance(text) + 2 * TextMargin > room ? text : QString();
}

// ---- acting on cells ----

bool TVornBrowser::WriteField(TVornObject* object, TSFieldKind kind, std::int32_t fieldId, std::int64_t value) {
  // Every stored kind takes its value from the low bytes (little-endian); floats need their own form.
  if (kind == FK_Single) {
    // The value is converted as a number (3 becomes 3.0f), not reinterpreted from its bits.
    const float number = static_cast<float>(value);
    return EditField(object, true, kind, 0, 0, &number, fieldId);
  }
  return EditField(object, true, kind, 0, 0, &value, fieldId);
}

void TVornBrowser::ActOnFocusedCell(Qt::KeyboardModifiers shift) {
  TBrowserNode* node = tree_->FocusedNode();
  if (!node || !node->Object) return;
  // Example: a value of 5 with bit number 3 is XORed with 4, giving 1; applied again it gives 5
  // back.
  const TColumnDef* def = columnCache_.CellFor(node->Index, node->Object, true, tree_->FocusedColumn());
  if (!def) return;
  const TLParam d = def->Descriptor;  // a copy: the writes below may ask descriptors again
  TVornObject* target = d.Obj ? d.Obj->NotifyTarget() : node->Object;
  bool allow = true;
  if (OnEdit) OnEdit(*this, allow, target, d.Kind, static_cast<std::uint32_t>(d.FieldId), shift);
  // OnEdit may veto by clearing allow. A definition without a field object leaves the cell
  // untouched even when allowed.
  if (!allow || !d.Obj) return;
  if (IsNumberKind(d.Kind) && d.BitNumber >= 1 && d.BitNumber <= 32) {
    const std::int64_t value = d.Obj->GetFieldInt(d.Kind, d.FieldId, 0, 0) ^ (std::int64_t{1} << (d.BitNumber - 1));
    WriteField(d.Obj, d.Kind, d.FieldId, value);
  } else if (d.Kind == FK_Bool) {
    const std::int64_t negated = target->GetFieldInt(FK_Bool, d.FieldId, 0, 0) == 0 ? 1 : 0;
    // With several rows selected, each matching row gets the negation of the focused row's value,
    // not of its own, so mixed rows all end alike.
    if (tree_->SelectedNodes().size() > 1) {
      ApplyToSelection(FK_Bool, d.FieldId, negated);
    } else {
      WriteField(target, FK_Bool, d.FieldId, negated);
    }
  } else if ((d.Kind == FK_Special || d.Kind == FK_Status) && (d.Options & RunsCommand)) {
    WriteField(d.Obj, d.Kind, d.FieldId, 0);  // the object runs the field as a command
  } else if (IsNumberKind(d.Kind) || IsEditedInPlace(d.Kind)) {
    // Number kinds without a bit number and text-like kinds open the in-place editor. Any other
    // kind does nothing here.
    EditFocusedCell();
  }
}

void TVornBrowser::ApplyToSelection(TSFieldKind kind, std::int32_t fieldId, std::int64_t value) {
  // The value is narrowed once, so every row gets the same stored value.
  value = NarrowToKind(kind, value);
  const int column = tree_->FocusedColumn();
  // Writes may change the tree, so the selection is taken first.
  const std::vector<TBrowserNode*> selected = tree_->SelectedNodes();
  std::vector<TVornObject*> targets;
  for (TBrowserNode* node : selected) {
    if (!node->Object) continue;
    const TColumnDef* def = columnCache_.CellFor(node->Index, node->Object, true, column);
    // Only rows whose cell in the focused column shows the same kind and field id are written;
    // other rows in the selection are left alone.
    if (!def || def->Descriptor.Kind != kind || def->Descriptor.FieldId != fieldId) continue;
    targets.push_back(def->Descriptor.Obj ? def->Descriptor.Obj->NotifyTarget() : node->Object);
  }
  // Writing only after every target is collected keeps node pointers out of use once a write has
  // changed the tree.
  for (TVornObject* target : targets) WriteField(target, kind, fieldId, value);
}

bool TVornBrowser::WriteToSelection(TVornObject* object, TSFieldKind kind, std::int32_t fieldId, std::int64_t value) {
  // With one row or none selected, only the given object is written, even when it is not in the
  // selection.
  if (tree_->SelectedNodes().size() < 2) {
    WriteField(object, kind, fieldId, value);
  } else {
    ApplyToSelection(kind, fieldId, value);
  }
  return false;
}

// ---- the cells on screen ----

void TVornBrowser::RebuildVisibleItems() {
  // A rebuild started from OnVisibleChanged, or a paint it causes, returns here instead of
  // clearing the list while it is being filled.
  if (paintLock_ > 0) return;
  ++paintLock_;
  // Every earlier watch by this browser is dropped, so afterwards only the cells now on screen are
  // watched.
  statusList_.Unwatch(this);
  visibleItems_.Clear();
  const int height = tree_->viewport()->height();
  const int rowHeight = tree_->RowHeight();
  // A row partly scrolled out gets a negative top. Example: row height 20, first row 5, scroll
  // value 110 gives a top of -10.
  int top = tree_->FirstRowOnScreen() * rowHeight - tree_->verticalScrollBar()->value();
  for (int row = tree_->FirstRowOnScreen(); top < height; ++row, top += rowHeight) {
    TBrowserNode* node = tree_->RowAt(row);
    if (!node) break;
    AddRowItems(node, top);
  }
  if (OnVisibleChanged) OnVisibleChanged(*this);
  --paintLock_;
}

void TVornBrowser::AddRowItems(TBrowserNode* node, int top) {
  if (!node->Object) return;
  const int bottom = top + tree_->RowHeight();
  const int offset = tree_->HorizontalOffset();
  const int viewWidth = tree_->viewport()->width();
  TColumndefs* set = ColumnMode() ? ColumnSetOf(node) : nullptr;
  if (!set) {
    // Without columns the row is one cell of its own object, so that its changes repaint it.
    visibleItems_.Add({node->Object, node, {0, top, viewWidth, bottom}, 0, 0});
    return;
  }
  const int indent = tree_->Indent(node);
  TPixelRect own;
  for (int column = 0; column < set->Count(); ++column) {
    const TCellSpan span = ColumnSpan(*set, column, indent, zoom_);
    // Columns scrolled wholly off the left are skipped. The first column starting past the right
    // edge ends the row, because spans grow from left to right.
    if (span.Empty() || span.Right - offset <= 0) continue;
    if (span.Left - offset >= viewWidth) break;
    const TPixelRect cell{span.Left - offset, top, span.Right - offset, bottom};
    const TColumnDef& def = *set->At(column);
    TVornObject* fieldObject = def.FieldObject();
    // Cells that read the row's own object are merged into one rectangle and added once, after the
    // loop.
    if (!fieldObject) {
      own.Merge(cell);
      continue;
    }
    // Every field cell is listed so that its field changes repaint it. The status list is asked to
    // watch it only when a status or data mask is set.
    visibleItems_.Add({fieldObject, node, cell, def.Descriptor.StatusMask, def.Descriptor.DataMask});
    if (def.Descriptor.StatusMask || def.Descriptor.DataMask)
      statusList_.Watch(fieldObject, this, def.Descriptor.StatusMask, def.Descriptor.DataMask);
  }
  if (!own.Empty()) visibleItems_.Add({node->Object, node, own, 0, 0});
}

}  // namespace kyt
