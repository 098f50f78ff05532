// In-place editing of the browser's cells: opening the focused cell's editor through an edit link,
// and ending or cancelling it when the operator or the object tree says so.
#include <QtGlobal>

#include "model/errors.h"
#include "model/vorn_object.h"
#include "ui/browser/cell_text.h"
#include "ui/browser/edit_link.h"
#include "ui/browser/vorn_browser.h"

namespace kyt {

bool TVornBrowser::CanEditFocusedCell(const TColumnDef*& def) {
  TBrowserNode* node = tree_->FocusedNode();
  if (!ColumnMode() || !node || !node->Object) return false;
  def = columnCache_.CellFor(node->Index, node->Object, true, tree_->FocusedColumn());
  return def && !def->Hidden && (def->Descriptor.Options & PO_Editable);
}

bool TVornBrowser::EditFocusedCell() {
  EndEditNode();  // one edit at a time
  const TColumnDef* def = nullptr;
  if (!CanEditFocusedCell(def)) return false;
  TBrowserNode* node = tree_->FocusedNode();
  const int column = tree_->FocusedColumn();
  const TLParam descriptor = def->Descriptor;
  const QString text = QString::fromStdString(CellText(node->Object, def, column, columnCache_.BuildOptions()));
  try {
    // Editing is started by Enter, a double click or F2 here, never by a typed character: start key 0.
    editLink_ = std::make_unique<TCustomVornEditLink>(*this, listeners_, statusList_, descriptor, OnSetField,
                                                      OnIncField, 0);
  } catch (const EVornException& error) {
    ReportError(error.what());
    return false;
  }
  tree_->ScrollIntoView(node);
  if (!editLink_->PrepareEdit(node, column, text)) {
    editLink_.reset();
    return false;
  }
  editLink_->SetBounds({});
  editLink_->BeginEdit();
  return true;
}

void TVornBrowser::EndEditNode() {
  if (!editLink_) return;
  // Taken out first: ending the edit runs the editor's focus events, which may ask to end it again.
  const std::unique_ptr<TCustomVornEditLink> link = std::move(editLink_);
  const bool editorHadFocus = link->Editor() && link->Editor()->hasFocus();
  link->EndEdit();
  if (editorHadFocus) tree_->setFocus(Qt::OtherFocusReason);
  tree_->InvalidateViewport();
}

void TVornBrowser::CancelEditNode() {
  if (!editLink_) return;
  const std::unique_ptr<TCustomVornEditLink> link = std::move(editLink_);
  const bool editorHadFocus = link->Editor() && link->Editor()->hasFocus();
  link->CancelEdit();
  if (editorHadFocus) tree_->setFocus(Qt::OtherFocusReason);
  tree_->InvalidateViewport();
}

void TVornBrowser::CancelEditOf(const TVornObject* object) {
  if (editLink_ && TVornObject::IsInChain(editLink_->Descriptor().Obj, object)) CancelEditNode();
}

void TVornBrowser::ReportError(const std::string& message) {
  if (OnError) {
    OnError(message);
  } else {
    qWarning("%s", message.c_str());
  }
}

}  // namespace kyt
