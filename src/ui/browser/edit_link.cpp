/*
 * Creates and drives the inline editor for one browser cell. The constructor picks a text edit, a
 * choice combo, a bit-flag check combo or a calendar by field kind, sets it up from the
 * descriptor's options and leaves it hidden. The browser then calls PrepareEdit, BeginEdit and
 * SetBounds, and finally EndEdit or CancelEdit. The editor reports back through RequestEnd and
 * RequestCancel, which go to the browser so that the browser ends the edit. stopped_ makes each
 * ending happen once, and the destructor frees the editor on a later event-loop pass.
 */
#include "ui/browser/edit_link.h"

#include <algorithm>
#include <variant>

#include "model/errors.h"
#include "model/vorn_object.h"
#include "ui/browser/inline_editors.h"
#include "ui/browser/row_layout.h"
#include "ui/browser/vorn_browser.h"

namespace kyt {
namespace {
constexpr std::uint8_t RightAligned = 1;
constexpr std::uint8_t Centred = 2;
constexpr int LevelBarRoom = 2;

// Field kinds edited as typed text; a kind that none of these helpers accepts and that is not
// FK_Date makes the constructor throw.
bool HasTextEditor(TSFieldKind kind) {
  switch (kind) {
    case FK_Text: case FK_Byte: case FK_Word: case FK_SmallInt: case FK_Integer: case FK_LongWord:
    case FK_TimeDate: case FK_Single: case FK_Pros1000: case FK_CalibrateValue: case FK_ShortInt:
      return true;
    default:
      return false;
  }
}

bool HasChoiceEditor(TSFieldKind kind) { return kind == FK_WordKind || kind == FK_ByteKind || kind == FK_IntegerKind; }
bool HasBitsEditor(TSFieldKind kind) { return kind == Fk_LongBits || kind == FK_ByteBits || kind == FK_WordBits; }

// A choice value as the selection-wide write takes it.
std::int64_t ChoiceNumber(const TFieldValue& value) {
  return std::visit(
      [](const auto& v) -> std::int64_t {
        if constexpr (std::is_integral_v<std::decay_t<decltype(v)>>) {
          return static_cast<std::int64_t>(v);
        } else {
          return 0;
        }
      },
      value.Value());
}

// Any alignment value other than 1 or 2 falls back to left.
Qt::Alignment EditorAlignment(std::uint8_t alignment) {
  if (alignment == RightAligned) return Qt::AlignRight | Qt::AlignVCenter;
  if (alignment == Centred) return Qt::AlignHCenter | Qt::AlignVCenter;
  return Qt::AlignLeft | Qt::AlignVCenter;
}
}  // namespace

TCustomVornEditLink::TCustomVornEditLink(TVornBrowser& browser, TListenerRegistry& listeners,
                                         TStatuslist& statusList, const TLParam& descriptor,
                                         const TsaSetField& onSetField, const TsaIncField& onIncField,
                                         std::uint8_t startKey)
    : browser_(browser), descriptor_(descriptor), startKey_(startKey) {
  // Editors are children of the tree's viewport, so SetBounds places them in viewport coordinates.
  QWidget* parent = browser.Tree()->viewport();
  const std::uint32_t options = descriptor.Options;
  if (HasTextEditor(descriptor.Kind)) {
    auto* edit = new TBEdit(*this, listeners, statusList, parent);
    edit->SetFieldKind(descriptor.Kind);
    edit->SetFieldId(static_cast<std::uint32_t>(descriptor.FieldId));
    edit->SetFieldParam2(static_cast<std::uint16_t>(descriptor.SubIndex));
    edit->SetProsKind(options & PO_Percent);
    edit->SetDivBy10Kind(options & PO_DivBy10);
    edit->SetWheelInc(options & PO_WheelInc);
    edit->SetZeroAsOne(descriptor.OneBased != 0);
    edit->SetDmxStyle(options & PO_DmxStyle);
    edit->OnSetField = onSetField;
    edit->OnIncField = onIncField;
    editor_ = edit;
  } else if (HasChoiceEditor(descriptor.Kind)) {
    auto* combo = new TBCombo(*this, listeners, statusList, parent);
    combo->SetFieldKind(descriptor.Kind);
    combo->SetFieldId(static_cast<std::uint32_t>(descriptor.FieldId));
    combo->SetFieldParam2(static_cast<std::uint16_t>(descriptor.SubIndex));
    if (options & PO_DrawnChoice) combo->SetGraphicMode(true);
    // A caller's write hook wins; only without one does PO_WriteSelection send the choice to the
    // browser's selection-wide write.
    if (onSetField) {
      combo->OnSetField = onSetField;
    } else if (options & PO_WriteSelection) {
      // The lambda holds a reference to browser, so the browser must outlive the combo.
      combo->OnSetField = [&browser](QWidget*, TVornObject* object, const TFieldValue& value, std::uint32_t fieldId,
                                     TSFieldKind kind) {
        return browser.WriteToSelection(object, kind, static_cast<std::int32_t>(fieldId), ChoiceNumber(value));
      };
    }
    editor_ = combo;
  } else if (HasBitsEditor(descriptor.Kind)) {
    auto* checks = new TBCheckCombo(*this, listeners, statusList, parent);
    checks->SetFieldKind(descriptor.Kind);
    checks->SetFieldId(static_cast<std::uint32_t>(descriptor.FieldId));
    editor_ = checks;
  } else if (descriptor.Kind == FK_Date) {
    auto* calendar = new TBCalendarEdit(*this, listeners, statusList, parent);
    calendar->SetFieldId(static_cast<std::uint32_t>(descriptor.FieldId));
    editor_ = calendar;
  } else {
    throw EVornException(UnknownEditorKindText);
  }
  // Every editor starts hidden; BeginEdit shows it.
  editor_->hide();
}

TCustomVornEditLink::~TCustomVornEditLink() {
  if (!editor_) return;
  // Released and unbound before hiding, because hiding a focused editor moves the focus and runs
  // its focus-out handler.
  InlineEditor()->ReleaseLink();
  InlineEditor()->Unbind();
  editor_->hide();
  editor_->deleteLater();  // the editor may be the one whose key or focus event ended the edit
}

TInlineEditor* TCustomVornEditLink::InlineEditor() const { return dynamic_cast<TInlineEditor*>(editor_.data()); }

bool TCustomVornEditLink::PrepareEdit(TBrowserNode* node, int column, const QString& cellText) {
  // A stopped link, or an editor already deleted (the QPointer is then null), refuses to prepare.
  if (stopped_ || !editor_ || !node) return false;
  column_ = column;
  // The editor binds to the descriptor's object; node only has to be non-null here.
  TVornObject* fieldObject = descriptor_.Obj;
  if (auto* edit = dynamic_cast<TBEdit*>(editor_.data())) {
    edit->setText(cellText);
    edit->Bind(fieldObject);
    // The masks are watched only when at least one of them is set.
    if (descriptor_.StatusMask || descriptor_.DataMask) edit->Watch(descriptor_.StatusMask, descriptor_.DataMask);
    edit->setAlignment(EditorAlignment(descriptor_.Alignment));
  } else if (auto* combo = dynamic_cast<TBCombo*>(editor_.data())) {
    combo->Bind(fieldObject);
  } else if (auto* checks = dynamic_cast<TBCheckCombo*>(editor_.data())) {
    checks->Bind(fieldObject);
  } else if (auto* calendar = dynamic_cast<TBCalendarEdit*>(editor_.data())) {
    calendar->Bind(fieldObject);
  }
  editor_->setLayoutDirection(browser_.Tree()->layoutDirection());
  return true;
}

bool TCustomVornEditLink::BeginEdit() {
  if (stopped_ || !editor_) return false;
  editor_->show();
  editor_->raise();
  editor_->setFocus(Qt::OtherFocusReason);
  // Choice and bit editors open their list as soon as the edit begins.
  if (auto* combo = dynamic_cast<TBCombo*>(editor_.data())) combo->showPopup();
  if (auto* checks = dynamic_cast<TBCheckCombo*>(editor_.data())) checks->showPopup();
  return true;
}

bool TCustomVornEditLink::EndEdit() {
  if (stopped_) return false;
  // Marked stopped before hiding: hiding a focused TBEdit fires its focus-out, and that handler
  // then sees Stopped and does not call RequestEnd again.
  stopped_ = true;
  if (editor_) editor_->hide();  // a text editor writes as it loses the focus
  return true;
}

bool TCustomVornEditLink::CancelEdit() {
  // Cancellation is marked on the editor even when already stopped, so a later focus-out of a text
  // editor writes nothing.
  if (TInlineEditor* editor = editor_ ? InlineEditor() : nullptr) editor->MarkCancelled();
  if (stopped_) return false;
  stopped_ = true;
  if (editor_) editor_->hide();
  return true;
}

QRect TCustomVornEditLink::GetBounds() const { return editor_ ? editor_->geometry() : QRect(); }

void TCustomVornEditLink::SetBounds(QRect) {
  if (stopped_ || !editor_) return;
  TBrowserTree& tree = *browser_.Tree();
  TBrowserNode* node = tree.FocusedNode();
  TColumndefs* set = browser_.ColumnSetOf(node);
  // The rectangle passed in is ignored and the geometry is rebuilt from the focused row and
  // column; without a column set or a row top, the editor stays where it is.
  const std::optional<int> top = tree.RowTop(node);
  if (!set || !top) return;
  const int indent = tree.Indent(node);
  const int column = tree.FocusedColumn();
  const TCellSpan span = ColumnSpan(*set, column, indent, browser_.Zoom());
  // Only the main column is shifted right by the tree indent; both edges are moved into viewport
  // coordinates by the horizontal scroll offset.
  int left = span.Left + (column == MainColumn ? indent : 0) - tree.HorizontalOffset();
  int right = span.Right - tree.HorizontalOffset();
  left = std::max(left, 0);
  // A cell narrower than MinEditorWidth is widened: right-aligned fields grow to the left, others
  // to the right. Left 100 and right 120 give 100 to 130, or 90 to 120 when right-aligned.
  if (right - left < MinEditorWidth) {
    if (descriptor_.Alignment == RightAligned) {
      left = right - MinEditorWidth;
    } else {
      right = left + MinEditorWidth;
    }
  }
  // The right edge is clipped to the viewport only after widening.
  right = std::min(right, tree.viewport()->width());
  int bottom = *top + tree.RowHeight();
  // A level bar leaves 2 pixels at the bottom of the row uncovered.
  if (descriptor_.Options & PO_LevelBar) bottom -= LevelBarRoom;
  editor_->setGeometry(left, *top, right - left, bottom - *top);
}

void TCustomVornEditLink::RequestEnd() {
  // Ignored once stopped, so a late report from the editor does not ask the browser a second time.
  if (!stopped_) browser_.EndEditNode();
}

void TCustomVornEditLink::RequestCancel() {
  if (!stopped_) browser_.CancelEditNode();
}

}  // namespace kyt
