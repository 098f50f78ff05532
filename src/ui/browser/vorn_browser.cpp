// The browser frame: its parts, the building of nodes from the object tree, expansion, focus, keys,
// the tree menu and zoom.
#include "ui/browser/vorn_browser.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "model/vorn_object.h"
#include "notify/listener_registry.h"
#include "notify/status_list.h"
#include "platform/timer.h"
#include "ui/browser/edit_link.h"
#include "ui/browser/header_model.h"
#include "ui/browser/parameter_filter.h"
#include "ui/browser/row_layout.h"
#include "ui/images/image_data.h"

namespace kyt {
namespace {
// Sizes in pixels at 100 % zoom; ApplyZoom scales each of them through Scaled.
constexpr int BaseRowHeight = 18;
constexpr int BaseIndent = 18;
constexpr int BaseHeaderHeight = 22;
constexpr int BaseFontPixels = 13;
constexpr int BaseHeaderFontPixels = 11;
// Percent added or removed for each Shift+wheel notch.
constexpr int ZoomWheelStep = 5;

// Rounds to nearest: 13 pixels at 150 % is 19.5, which gives 20.
int Scaled(int base, int zoom) { return static_cast<int>(std::lround(base * zoom / 100.0)); }
}  // namespace

TVornBrowser::TVornBrowser(TListenerRegistry& listeners, TStatuslist& statusList, platform::TimerFactory& timers,
                           QWidget* parent)
    : QFrame(parent),
      listeners_(listeners),
      statusList_(statusList),
      timer1_(timers.CreateTimer()),
      parameterFilter_(new TParameterFilter(this)),
      tree_(new TBrowserTree(*this, this)) {
  setObjectName("VornBrowser");
  tree_->setObjectName("STreeView1");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(parameterFilter_);
  layout->addWidget(tree_);
  parameterFilter_->hide();
  // A filter change first tells the owner, then rechecks every node's visibility and finally
  // repaints.
  parameterFilter_->SetOnChange([this](TParameterFilter&) {
    if (OnFilterChanged) OnFilterChanged(*this);
    ReapplyFilter();
    tree_->InvalidateViewport();
  });
  // While the filter bar is hidden, column sets are built as for display mode 0, Auto.
  columnCache_.SetDisplayModeSource(
      [this] { return parameterFilter_->isVisibleTo(this) ? parameterFilter_->DisplayMode() : 0; });

  // Single shot, so the cells collected for repaint are painted once, RepaintDelayMs after the
  // timer is started.
  timer1_->SetIntervalMs(RepaintDelayMs);
  timer1_->SetSingleShot(true);
  timer1_->SetCallback([this] { RepaintPendingCells(); });

  BuildPopupMenu();
  ApplyZoom();
  listeners_.RegisterListener(this);
}

TVornBrowser::~TVornBrowser() {
  // Set first so that work done during teardown no longer runs the root object's PrepareBrowser.
  destroying_ = true;
  editLink_.reset();
  // Stopped so that no pending repaint runs while the browser is being torn down.
  timer1_->Stop();
  statusList_.Unwatch(this);
  listeners_.UnregisterListener(this);
  delete tree_;  // the tree calls back into this object, so it goes while this object is whole
  tree_ = nullptr;
}

// ---- properties ----

void TVornBrowser::SetRootObject(TVornObject* object) {
  // An open edit belongs to the old rows, which AddObject clears.
  CancelEditNode();
  siblingSort_ = {};
  // A null parent clears the tree and makes object the new root.
  AddObject(nullptr, object, false);
  if (OnRootChanged) OnRootChanged(*this);
}

void TVornBrowser::SetWithColumns(bool on) {
  withColumns_ = on;
  // The header starts without columns whichever way the switch goes.
  tree_->HeaderModel().SetColumns({});
  tree_->SetHeaderVisible(on);
  tree_->SetAutoScrollOnFocus(on);
  tree_->InvalidateViewport();
}

void TVornBrowser::SetAsListView(bool on) {
  if (on == asListView_) return;
  asListView_ = on;
  // The two modes lay out the nodes differently, so the whole tree is rebuilt from the root.
  if (rootObject_) SetRootObject(rootObject_);
}

void TVornBrowser::SetOnGetPDef(TGetPdef hook) {
  columnCache_.SetOnGetPDef(std::move(hook));
  tree_->InvalidateViewport();
}

void TVornBrowser::SetImages(const TImageList* images, const TImageList* stateImages) {
  images_ = images;
  stateImages_ = stateImages;
  tree_->InvalidateViewport();
}

void TVornBrowser::UseImages(TBrowserImages images) {
  // Only the network images are known; any other value, or a missing catalogue, leaves the images
  // as they are.
  if (images == TBrowserImages::Network && imageCatalogue_)
    SetImages(&imageCatalogue_->VornNetImages(), &imageCatalogue_->StateImages());
}

// Columns are shown when switched on or when a descriptor hook is set.
bool TVornBrowser::ColumnMode() const { return withColumns_ || columnCache_.OnGetPDef(); }

// ---- zoom ----

void TVornBrowser::SetZoom(int percent) {
  // Out-of-range values are clamped first, so an unchanged zoom after clamping does nothing.
  percent = std::clamp(percent, MinZoom, MaxZoom);
  if (percent == zoom_) return;
  zoom_ = percent;
  ApplyZoom();
}

void TVornBrowser::ApplyZoom() {
  // Fonts, header height, row height and indent change together inside one update.
  tree_->BeginUpdate();
  QFont font("Arial");
  font.setPixelSize(Scaled(BaseFontPixels, zoom_));
  tree_->setFont(font);
  QFont headerFont = tree_->Header()->font();
  headerFont.setPixelSize(Scaled(BaseHeaderFontPixels, zoom_));
  tree_->Header()->setFont(headerFont);
  tree_->Header()->setMinimumSectionSize(Z(16));
  tree_->SetHeaderHeight(Scaled(BaseHeaderHeight, zoom_));
  tree_->SetRowHeight(Scaled(BaseRowHeight, zoom_));
  tree_->SetTreeIndent(Scaled(BaseIndent, zoom_));
  tree_->EndUpdate();
}

bool TVornBrowser::WheelTurned(QWheelEvent& event) {
  // Shift+wheel zooms, except while a cell is being edited.
  if (!(event.modifiers() & Qt::ShiftModifier) || IsEditing()) return false;
  const QPoint delta = event.angleDelta();
  const int turn = delta.y() != 0 ? delta.y() : delta.x();  // some platforms turn Shift+wheel sideways
  // Each notch moves the zoom by one step, whatever its size, for example from 100 to 105; SetZoom
  // clamps the result.
  SetZoom(zoom_ + (turn > 0 ? ZoomWheelStep : -ZoomWheelStep));
  event.accept();
  return true;
}

// ---- building nodes ----

bool TVornBrowser::PassesFilter(TVornObject* object, bool& visible, std::uint8_t& checkType) const {
  // These defaults apply when there is no filter: visible, check type 0, and the object passes.
  visible = true;
  checkType = 0;
  return !nodeFilter_ || nodeFilter_(object, visible, checkType);
}

void TVornBrowser::AddObject(TBrowserNode* parent, TVornObject* object, bool fillNow) {
  tree_->BeginUpdate();
  if (!parent) {
    tree_->Clear();
    rootObject_ = object;
    // Only a new root runs the object's browser preparation, and never while the browser is being
    // destroyed.
    if (object && !destroying_) object->PrepareBrowser(*this);
  }
  bool visible = true;
  std::uint8_t checkType = 0;
  if (PassesFilter(object, visible, checkType) && object) {
    // In list view the root object has no row of its own: its children go straight under the
    // tree's root node and are filled at once.
    const bool atListRoot = asListView_ && !parent;
    TBrowserNode* node = atListRoot ? tree_->RootNode() : tree_->AddChild(parent, object);
    if (!atListRoot) {
      node->Visible = visible;
      node->CheckType = checkType;
    }
    AddChildren(node, object, fillNow, atListRoot);
    if (!parent) {
      // Reports the focus of the rebuilt tree as being in column 0.
      if (OnChange && tree_->FocusedNode()) FocusChanged(tree_->FocusedNode(), 0);
      // In tree mode the single top-level row, the root object's, is opened.
      if (!asListView_) tree_->SetExpanded(tree_->RootNode()->Children.front().get(), true);
    }
  }
  tree_->EndUpdate();
}

void TVornBrowser::AddChildren(TBrowserNode* node, TVornObject* object, bool fillNow, bool atListRoot) {
  // When AddProc is set, it fills the node entirely and the default filling is skipped.
  if (AddProc) {
    AddProc(*this, node, object, fillNow);
    return;
  }
  if (!ShowsChildren(object)) {
    tree_->SetHasChildren(node, false);
  } else if (fillNow || atListRoot) {
    // Children are added with fillNow false, so this fills only one level and deeper levels wait
    // for expansion.
    for (std::int32_t i = 0; i < object->SubCount(); ++i) AddObject(node, object->SubAt(i), false);
    for (TVornObject* extra : ExtrasOf(object)) AddObject(node, extra, false);
  } else {
    tree_->SetHasChildren(node, true);  // children come on expansion
  }
}

std::vector<TVornObject*> TVornBrowser::ExtrasOf(TVornObject* object) const {
  // Without the ExtraChildren hook, or without an object, there are no extras.
  return ExtraChildren && object ? ExtraChildren(object) : std::vector<TVornObject*>{};
}

bool TVornBrowser::ShowsChildren(TVornObject* object) const {
  return object && (object->SubCount() > 0 || !ExtrasOf(object).empty());
}

void TVornBrowser::FillNode(TBrowserNode* node, TVornObject* object, bool fillNow) {
  bool visible = true;
  std::uint8_t checkType = 0;
  // A null or filtered-out object gets no children.
  if (!object || !PassesFilter(object, visible, checkType)) return;
  tree_->BeginUpdate();
  AddChildren(node, object, fillNow, false);
  KeepChildrenSorted(node);
  // When filling lazily, the root object's row opens by itself if it has children.
  if (!fillNow && object == rootObject_ && node->HasChildren) tree_->SetExpanded(node, true);
  tree_->EndUpdate();
}

void TVornBrowser::SetNodeFilter(TNodeFilter filter) { nodeFilter_ = std::move(filter); }

void TVornBrowser::ReapplyFilter() {
  if (!nodeFilter_) return;
  tree_->BeginUpdate();  // the rows are rebuilt once, not once per node that changes
  // Walks every node below the root depth first, using an explicit stack. The filter's return
  // value is not used here, only the visibility and check type it writes.
  std::vector<TBrowserNode*> pending{tree_->RootNode()};
  while (!pending.empty()) {
    TBrowserNode* node = pending.back();
    pending.pop_back();
    for (const auto& child : node->Children) {
      bool visible = true;
      std::uint8_t checkType = 0;
      nodeFilter_(child->Object, visible, checkType);
      tree_->SetNodeVisible(child.get(), visible);
      child->CheckType = checkType;
      pending.push_back(child.get());
    }
  }
  tree_->EndUpdate();
}

// ---- expansion ----

void TVornBrowser::Expanding(TBrowserNode* node) {
  // A node that already has children just opens. An empty one is filled one level now, and its
  // object is told it is expanded.
  if (!node->Children.empty()) return;
  FillNode(node, node->Object, true);
  if (node->Object) node->Object->SetBrowserExpanded(true);
}

bool TVornBrowser::Collapsing(TBrowserNode* node) {
  // The root object's row stays open in tree mode.
  const bool allowed = asListView_ || node->Parent != tree_->RootNode();
  if (allowed && node->Object) node->Object->SetBrowserExpanded(false);
  return allowed;
}

void TVornBrowser::CollapseAll() { tree_->FullCollapse(nullptr); }

void TVornBrowser::ExpandAllFromThis() {
  if (TBrowserNode* node = tree_->FocusedNode()) tree_->FullExpand(node);
}

// ---- finding nodes and objects ----

TBrowserNode* TVornBrowser::NodeOf(const TVornObject* object) const {
  // In list view the root object stands for the tree's root node rather than for a row.
  if (asListView_ && object && object == rootObject_) return tree_->RootNode();
  return tree_->FindNode(object);
}

TBrowserNode* TVornBrowser::FindNode(const TVornObject* object) const { return tree_->FindNode(object); }

void TVornBrowser::FocusOnly(TBrowserNode* node) {
  // The tree's root node is never focused.
  if (!node || node == tree_->RootNode()) return;
  tree_->SetFocusedNode(node);
  tree_->ClearSelection();
  tree_->Select(node, true);
}

void TVornBrowser::ShowObject(TVornObject* object) { FocusOnly(FindNode(object)); }

TVornObject* TVornBrowser::FocusedObject() const { return NodeObject(tree_->FocusedNode()); }

TVornObject* TVornBrowser::FocusedCellObject() {
  TBrowserNode* node = tree_->FocusedNode();
  if (!node) return nullptr;
  TColumndefs* set = ColumnSetOf(node);
  const TColumnDef* def = set ? set->At(tree_->FocusedColumn()) : nullptr;
  // A column with a field object yields that object; otherwise the row's own object is returned.
  return def && def->FieldObject() ? def->FieldObject() : node->Object;
}

std::optional<std::vector<TVornObject*>> TVornBrowser::SelectionQuery(int query) const {
  constexpr int SelectedObjectsQuery = 1;
  // Only query 1 is answered, and only when more than one node is selected; everything else gets
  // std::nullopt.
  if (query != SelectedObjectsQuery || tree_->SelectedNodes().size() <= 1) return std::nullopt;
  return GetSelectedObjects();
}

std::vector<TVornObject*> TVornBrowser::GetSelectedObjects() const {
  std::vector<TVornObject*> objects;
  for (const TBrowserNode* node : tree_->SelectedNodes())
    if (node->Object) objects.push_back(node->Object);
  return objects;
}

TColumndefs* TVornBrowser::ColumnSetOf(TBrowserNode* node) {
  return node && node->Object ? columnCache_.SetFor(node->Index, node->Object, false) : nullptr;
}

// ---- focus ----

void TVornBrowser::FocusChanging(TBrowserNode* oldNode, TBrowserNode* newNode, int oldColumn, int newColumn) {
  EndEditNode();  // the edit belongs to the cell that had the focus
  // Multi-selection stays within one sibling group and one column.
  const bool siblings = oldNode && newNode && oldNode->Parent == newNode->Parent && oldColumn == newColumn;
  // A move to another sibling group or another column drops the selection.
  if (!siblings) tree_->ClearSelection();
}

void TVornBrowser::FocusChanged(TBrowserNode* node, int column) {
  if (!node || !node->Object) return;
  if (OnChange) {
    TColumndefs* set = ColumnMode() ? ColumnSetOf(node) : nullptr;
    OnChange(node->Object, column, set ? set->At(column) : nullptr, node);
  }
  TVornObject* cellObject = FocusedCellObject();
  TVornObject* owner = cellObject ? cellObject->Owner() : nullptr;
  // Insert is allowed only when the owner of the focused cell's object lists at least one class.
  insertAllowed_ = owner && !owner->GetClassArr().empty();
}

// ---- keys and clicks ----

bool TVornBrowser::KeyPressed(QKeyEvent& event) {
  // Returns true for the keys it handled and false for the rest.
  TBrowserNode* focused = tree_->FocusedNode();
  const bool ctrl = event.modifiers() & Qt::ControlModifier;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (ColumnMode()) {
        ActOnFocusedCell(event.modifiers());
      } else if (OnSelectDblClick && focused && focused->Object) {
        OnSelectDblClick(*this, focused, focused->Object);
      }
      return true;
    case Qt::Key_Left:
      // Only Ctrl+Left and Ctrl+Right are taken here; plain arrows return false.
      if (!ctrl) return false;
      // Ctrl+Left closes an open row, or else moves to the parent row, but never up to the root
      // object's row.
      if (focused && focused->Expanded) {
        tree_->SetExpanded(focused, false);
      } else if (focused && focused->Parent && focused->Parent->Object &&
                 focused->Parent->Object != rootObject_) {
        FocusOnly(focused->Parent);
      }
      return true;
    case Qt::Key_Right:
      if (!ctrl) return false;
      if (focused && !focused->Expanded) tree_->SetExpanded(focused, true);
      return true;
    case Qt::Key_F2:
      EditFocusedCell();
      return true;
    case Qt::Key_Insert:
      // insertAllowed_ comes from the last focus change; without it, Insert is not handled.
      if (!insertAllowed_) return false;
      InsertBeforeFocused();
      return true;
    case Qt::Key_Delete:
      DeleteSelected();
      return true;
    case Qt::Key_F9:
      // F9 toggles the row; Ctrl+F9 collapses an open row together with everything below it.
      if (!ctrl) {
        tree_->ToggleNode(focused);
      } else if (focused && focused->Expanded) {
        tree_->FullCollapse(focused);
      }
      return true;
    default:
      return false;
  }
}

void TVornBrowser::NodeClicked(TBrowserNode* node) {
  if (OnSelectClick && node->Object) OnSelectClick(*this, node, node->Object);
}

void TVornBrowser::NodeDoubleClicked(TBrowserNode* node, int column, Qt::MouseButton button) {
  // Only a double click on the cell that already has the focus acts.
  if (node != tree_->FocusedNode() || column != tree_->FocusedColumn()) return;
  if (ColumnMode()) {
    // Only the left button acts on the cell, but the viewport is repainted for any button.
    if (button == Qt::LeftButton) ActOnFocusedCell(QGuiApplication::keyboardModifiers());
    tree_->InvalidateViewport();
  } else if (OnSelectDblClick && node->Object) {
    OnSelectDblClick(*this, node, node->Object);
  }
}

// ---- the tree menu ----

void TVornBrowser::BuildPopupMenu() {
  popupMenu_ = new QMenu(this);
  popupMenu_->setObjectName("PopupMenu2");
  popupMenu_->addAction("Collapse All", this, [this] { CollapseAll(); });
  expandAllAction_ = popupMenu_->addAction("Expand all from this", this, [this] { ExpandAllFromThis(); });
  QMenu* zoom = popupMenu_->addMenu("Zoom (Shift MouseWheel)");
  // Fixed presets, each going through SetZoom just as the wheel does.
  for (const int percent : {100, 150, 200})
    zoom->addAction(QString("%1%").arg(percent), this, [this, percent] { SetZoom(percent); });
  InstallMenuHooks();
  // After a move or copy through the drop menu, the row of the resulting object is focused.
  dropMenu_ = new TDropMenu(*this, menuWindow_);
  dropMenu_->OnMoved = [this](TVornObject* result, TDropAction action) {
    // The copy's row appears once the insertion has been delivered.
    if (action == daCopy) QCoreApplication::processEvents();
    ShowObject(result);
  };
}

}  // namespace kyt
