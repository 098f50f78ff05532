#pragma once
// The generic browser over any object tree. Each row stands for one object and is laid out by the
// column set of that object's class; the header shows the focused row's columns. The browser never
// copies object data: it asks the objects whenever it paints, learns of structural and field
// changes from the notification broadcast, and of status changes of the cells on screen from the
// status list, repainting just those cells through a 50 ms timer.
#include <QFrame>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/field_kind.h"
#include "model/object_menu.h"
#include "model/ui_hooks.h"
#include "notify/listener.h"
#include "ui/browser/browser_tree.h"
#include "ui/browser/cell_text.h"
#include "ui/browser/column_cache.h"
#include "ui/browser/drag.h"
#include "ui/browser/drop_menu.h"
#include "ui/browser/visible_items.h"
#include "ui/controls/field_hooks.h"

class QAction;
class QMenu;

namespace kyt {

namespace platform {
class Timer;
class TimerFactory;
}  // namespace platform

class TCustomVornEditLink;
class TImageList;
class TImagedata;
class TListenerRegistry;
class TParameterFilter;
class TStatuslist;

// What a cell-paint handler gets to draw with.
struct TCellPaintInfo {
  QPainter* Painter = nullptr;
  QRect CellRect;
  QRect ContentRect;
  bool Selected = false;
};

class TVornBrowser final : public QFrame, public TListener, private TBrowserTreeClient, private TBrowserSetup {
  Q_OBJECT

 public:
  // ---- events ----
  using TTreeViewChange = std::function<void(TVornObject* object, int column, const TColumnDef* def, TBrowserNode* node)>;
  using TOnEdit = std::function<void(TVornBrowser& browser, bool& allow, TVornObject* object, TSFieldKind kind,
                                     std::uint32_t fieldId, Qt::KeyboardModifiers shift)>;
  using TOnSPaintCell = std::function<void(TVornBrowser& browser, bool& allow, TVornObject* object, TSFieldKind kind,
                                           std::uint32_t fieldId, const TCellPaintInfo& paintInfo)>;
  using TAddBrowserProc = std::function<bool(TVornBrowser& browser, TBrowserNode* node, TVornObject* object, bool anyway)>;
  using TOnGetImageIndex = std::function<int(TVornObject* object, TBrowserNode* node)>;
  using TVBSelectionClick = std::function<void(TVornBrowser& browser, TBrowserNode* node, TVornObject* object)>;
  using TNotifyEvent = std::function<void(TVornBrowser& browser)>;
  // Asked before the Insert or Delete key (or menu entry) acts on the focused object, with the focused
  // row's index and column; the browser goes on only when the handler sets doDefault.
  using TOnBrowserDelete = std::function<void(TVornObject* object, std::uint32_t nodeIndex, std::int32_t column,
                                              bool& doDefault)>;
  // Decides whether an object gets a node (none is asked when the root is cleared).
  using TNodeFilter = std::function<bool(TVornObject* object, bool& visible, std::uint8_t& checkType)>;
  // Objects shown as further children of an object, after its sub-objects, without being them (such
  // as the blocks of the area a connection offers). They must live as long as the object does.
  using TExtraChildren = std::function<std::vector<TVornObject*>(TVornObject* object)>;

  TTreeViewChange OnChange;          // focus changed
  TOnEdit OnEdit;                    // asked before acting on a cell
  TOnSPaintCell OnPaintCell;         // may take over a cell's painting
  TAddBrowserProc AddProc;           // replaces the making of child nodes
  TOnGetImageIndex OnGetImageIndex;  // replaces the node picture
  TVBSelectionClick OnSelectClick;
  TVBSelectionClick OnSelectDblClick;  // double click or Enter, outside column mode
  TNotifyEvent OnVisibleChanged;     // after each rebuild of the cells on screen
  TNotifyEvent OnRootChanged;
  TNotifyEvent OnFilterChanged;
  TOnBrowserDelete OnInsert;
  TOnBrowserDelete OnDelete;
  TExtraChildren ExtraChildren;
  // After the user resized a column of the focused row: its object, the column and the new width
  // (pixels at 100 %).
  std::function<void(TVornObject* rowObject, int column, std::int32_t width)> OnColumnResized;
  TsaSetField OnSetField;            // handed to the inline editors in place of their own write
  TsaIncField OnIncField;            // handed to the inline text editors in place of IncrementField
  // Reports an error of the browser's own making (an in-place edit that cannot open); without a
  // handler the message goes to the log.
  std::function<void(const std::string& message)> OnError;

  static constexpr int RepaintDelayMs = 50;
  static constexpr int MinZoom = 100;
  static constexpr int MaxZoom = 200;

  TVornBrowser(TListenerRegistry& listeners, TStatuslist& statusList, platform::TimerFactory& timers,
               QWidget* parent = nullptr);
  ~TVornBrowser() override;

  // ---- properties ----
  TVornObject* RootObject() const { return rootObject_; }
  void SetRootObject(TVornObject* object);
  bool WithColumns() const { return withColumns_; }
  void SetWithColumns(bool on);
  bool AsListView() const { return asListView_; }
  void SetAsListView(bool on);
  bool AutoExpand() const { return autoExpand_; }
  void SetAutoExpand(bool on) { autoExpand_ = on; }
  bool TreeEditAllowed() const { return treeEditAllowed_; }
  void SetTreeEditAllowed(bool on) { treeEditAllowed_ = on; }
  bool InsertAllowed() const { return insertAllowed_; }
  void SetOnGetPDef(TGetPdef hook);
  // Where column sets take the widths of an earlier run from.
  void SetWidthMemory(TColumnColl::TWidthMemory memory) { columnCache_.SetWidthMemory(std::move(memory)); }
  int Zoom() const { return zoom_; }
  void SetZoom(int percent);
  // The pictures of nodes and cells, and the state pictures; the browser does not own them.
  void SetImages(const TImageList* images, const TImageList* stateImages);
  const TImageList* Images() const { return images_; }
  // Where the picture sets a root object may ask for come from (PrepareBrowser); not owned.
  void SetImageCatalogue(const TImagedata* catalogue) { imageCatalogue_ = catalogue; }

  // ---- operations ----
  void SetNodeFilter(TNodeFilter filter);
  void ReapplyFilter();
  // Focuses the object's node and makes it the only selected one; nothing when it has no node.
  void ShowObject(TVornObject* object);
  TBrowserNode* FindNode(const TVornObject* object) const;
  TVornObject* NodeObject(const TBrowserNode* node) const { return node ? node->Object : nullptr; }
  TVornObject* FocusedObject() const;
  // The field object of the focused cell, or the focused object.
  TVornObject* FocusedCellObject();
  std::vector<TVornObject*> GetSelectedObjects() const;
  // What another window asks the browser about its selection (query 1): the selected objects when
  // more than one row is selected; none otherwise, and for any other query.
  std::optional<std::vector<TVornObject*>> SelectionQuery(int query) const;
  TColumndefs* ColumnSetOf(TBrowserNode* node);
  // Enter, or a double click in the focused cell: toggles, writes or runs the cell's field.
  void ActOnFocusedCell(Qt::KeyboardModifiers shift);
  // Writes one value into the same field of every selected row that shows it in the focused column.
  void ApplyToSelection(TSFieldKind kind, std::int32_t fieldId, std::int64_t value);
  // The field write of choice editors that act on the whole selection.
  bool WriteToSelection(TVornObject* object, TSFieldKind kind, std::int32_t fieldId, std::int64_t value);
  void CollapseAll();
  void ExpandAllFromThis();

  // ---- sorting rows (vorn_browser_sort.cpp) ----
  // Sorts the focused row and its siblings by what their cells in the column say, in natural order
  // (numbers as numbers). Rows that come later under the same parent go to their sorted place;
  // rows whose values change keep their place until the next sort.
  void SortSiblingsOfFocused(int column, Qt::SortOrder order);
  // The parent object whose rows are kept sorted; none when the rows follow the sub-objects' order.
  const TVornObject* SortedOwner() const { return siblingSort_.Owner; }

  // ---- context menu, insertion and deletion (vorn_browser_menu.cpp) ----
  // Inserts a new sibling before the focused object, which then gets the focus.
  void InsertBeforeFocused();
  // Deletes the selected rows' objects (or the focused one) after one confirmation; a selection
  // holding an object that may not be deleted is refused as a whole. In live mode the browser
  // pauses briefly after each deletion so that a running show keeps up.
  void DeleteSelected();
  // The hooks the objects' menu commands use: the yes/no question, selecting a new object, windows.
  TMenuWindow& MenuWindow() { return menuWindow_; }

  // ---- drag and drop (vorn_browser_drop.cpp) ----
  // What a drag started from the focused cell carries: the selection when several rows are
  // selected, else the focused cell's field object; none when nothing there may be dragged.
  std::shared_ptr<TSDrag> MakeDrag();
  // Whether the row under the point takes the drag.
  bool DragOverAt(const TSDrag& drag, const QPoint& viewportPos);
  // Drops the drag on the row under the point: carried out at once when the row's object says so,
  // otherwise offered in the drop menu. The menu acts on the drop only while every object it
  // names still exists.
  void DropAt(const std::shared_ptr<TSDrag>& drag, const QPoint& viewportPos);
  QMenu* DropMenu() const { return dropMenu_->Menu(); }  // "PopupMenu1"

  // ---- in-place editing (vorn_browser_editing.cpp) ----
  // Opens the editor of the focused cell when the cell may be edited in place (column mode, a
  // definition with option 0x0001); a field kind without an editor is reported through OnError.
  // Answers whether an editor opened.
  bool EditFocusedCell();
  // Ends the edit in progress (a text editor writes what was typed), or throws it away.
  void EndEditNode();
  void CancelEditNode();
  bool IsEditing() const { return editLink_ != nullptr; }
  TCustomVornEditLink* EditLink() const { return editLink_.get(); }

  // ---- parts ----
  TBrowserTree* Tree() const { return tree_; }  // "STreeView1"
  TParameterFilter* ParameterFilter() const { return parameterFilter_; }
  QMenu* PopupMenu() const { return popupMenu_; }  // "PopupMenu2"
  const TVisibleColl& VisibleItems() const { return visibleItems_; }

  // ---- notifications ----
  void HandleNotification(const TListenerMessage& message) override;
  bool IsBeingDestroyed() const override { return destroying_; }

 private:
  // ---- nodes (vorn_browser.cpp) ----
  bool ColumnMode() const;
  void AddObject(TBrowserNode* parent, TVornObject* object, bool fillNow);
  void FillNode(TBrowserNode* node, TVornObject* object, bool fillNow);
  void AddChildren(TBrowserNode* node, TVornObject* object, bool fillNow, bool atListRoot);
  std::vector<TVornObject*> ExtrasOf(TVornObject* object) const;
  bool ShowsChildren(TVornObject* object) const;
  bool PassesFilter(TVornObject* object, bool& visible, std::uint8_t& checkType) const;
  TBrowserNode* NodeOf(const TVornObject* object) const;
  void FocusOnly(TBrowserNode* node);
  void BuildPopupMenu();

  // ---- context menu (vorn_browser_menu.cpp) ----
  // Fills the tree menu for a request on the node (none: the focused one for the keyboard, empty
  // space for the mouse); answers whether there is a menu to show.
  bool PrepareContextMenu(TBrowserNode* node, bool fromKeyboard);
  void InstallMenuHooks();
  void ApplyZoom();

  // ---- object notifications (vorn_browser_notify.cpp) ----
  void Inserted(TVornObject* object);
  void Removed(TVornObject* owner);
  void Deleted(TVornObject* object);
  void Exchanged(TVornObject* oldObject, TVornObject* newObject);
  void Rebuild(TVornObject* object);
  void Show(TVornObject* object);
  void RemoveNodeKeepingFocus(TBrowserNode* node);
  void RepaintCells(const TVornObject* object, std::uint32_t statusBits, std::uint32_t dataBits, bool every);
  // Repaints at once the cells collected since the repaint timer was started.
  void RepaintPendingCells();

  // ---- sorting rows (vorn_browser_sort.cpp) ----
  // The text a row is sorted by: its cell in the sorted column.
  std::string SortKey(TVornObject* object) const;
  bool SortsBefore(const std::string& a, const std::string& b) const;
  // Sorts the node's children when they are the ones kept sorted.
  void KeepChildrenSorted(TBrowserNode* node);
  // Where a new row for the object goes among the node's sorted children; none when unsorted.
  std::optional<std::size_t> SortedPlace(TBrowserNode* ownerNode, TVornObject* object) const;

  // ---- columns (vorn_browser_columns.cpp) ----
  void SyncHeader();
  int HeaderImage(const TColumnDef& def, TVornObject* rowObject) const;
  int Z(int x) const;

  // ---- cells (vorn_browser_cells.cpp) ----
  void PaintMainImages(QPainter& painter, TBrowserNode* node, int& x, const QRect& cell);
  void PaintCellText(QPainter& painter, const QRect& area, const QString& text, Qt::Alignment alignment,
                     const TCellStyle& style = {});
  void PaintDefinedCell(QPainter& painter, const TCellPaintContext& cell, const TColumnDef* def);
  QString CaptionOf(TVornObject* object) const;
  void RebuildVisibleItems();
  void AddRowItems(TBrowserNode* node, int top);
  bool WriteField(TVornObject* object, TSFieldKind kind, std::int32_t fieldId, std::int64_t value);

  // ---- in-place editing (vorn_browser_editing.cpp) ----
  bool CanEditFocusedCell(const TColumnDef*& def);
  void ReportError(const std::string& message);
  // Asks an OnInsert or OnDelete handler about the object; without a handler the browser goes on.
  bool HookAllows(const TOnBrowserDelete& hook, TVornObject* object);
  // Cancels an edit whose field object is the object or lies below it.
  void CancelEditOf(const TVornObject* object);

  // ---- TBrowserTreeClient ----
  std::vector<TRowCell> RowCells(TBrowserNode* node, int indent) override;
  void PaintCell(QPainter& painter, const TCellPaintContext& cell) override;
  int HitColumn(TBrowserNode* node, int x, int indent) override;
  int ColumnCount(TBrowserNode* node) override;
  QString CellHint(TBrowserNode* node, int column, int cellWidth) override;
  void Expanding(TBrowserNode* node) override;
  bool Collapsing(TBrowserNode* node) override;
  void Collapsed(TBrowserNode*) override {}
  void FocusChanging(TBrowserNode* oldNode, TBrowserNode* newNode, int oldColumn, int newColumn) override;
  void FocusChanged(TBrowserNode* node, int column) override;
  bool KeyPressed(QKeyEvent& event) override;
  bool WheelTurned(QWheelEvent& event) override;
  void NodeClicked(TBrowserNode* node) override;
  void NodeDoubleClicked(TBrowserNode* node, int column, Qt::MouseButton button) override;
  void ContextMenuAt(TBrowserNode* node, bool fromKeyboard, const QPoint& globalPos) override;
  void HeaderClicked(int column) override;
  void ColumnResized(int column, int newSize) override;
  void BeforePaint() override;
  void AfterPaint() override { RebuildVisibleItems(); }
  void DragStarting() override;
  bool DragMoving(const QMimeData* mime, const QPoint& viewportPos) override;
  bool Dropping(const QMimeData* mime, const QPoint& viewportPos) override;

  // ---- drag and drop (vorn_browser_drop.cpp) ----
  // The object under the point and the definition of its cell there (none outside column mode
  // and outside a row).
  TVornObject* DropTargetAt(const QPoint& viewportPos, const TColumnDef*& def);
  // Makes drags and the drop state that name the object, or anything inside it, inert.
  void ForgetDropsOf(const TVornObject* object);

  // ---- TBrowserSetup ----
  void UseImages(TBrowserImages images) override;

  TListenerRegistry& listeners_;
  TStatuslist& statusList_;
  std::unique_ptr<platform::Timer> timer1_;
  std::unique_ptr<TCustomVornEditLink> editLink_;
  TParameterFilter* parameterFilter_;
  TBrowserTree* tree_;
  QMenu* popupMenu_ = nullptr;
  TDropMenu* dropMenu_ = nullptr;
  std::shared_ptr<TSDrag> outgoingDrag_;
  QAction* expandAllAction_ = nullptr;
  std::vector<QObject*> objectEntries_;  // what the objects added to the tree menu last time
  TMenuWindow menuWindow_;
  const TImageList* images_ = nullptr;
  const TImageList* stateImages_ = nullptr;
  const TImagedata* imageCatalogue_ = nullptr;

  TColumnColl columnCache_;
  TVisibleColl visibleItems_;
  TPixelRect pendingRect_;
  TNodeFilter nodeFilter_;
  TVornObject* rootObject_ = nullptr;
  bool withColumns_ = false;
  bool asListView_ = false;
  bool autoExpand_ = false;
  bool treeEditAllowed_ = true;
  bool insertAllowed_ = false;
  bool destroying_ = false;
  int paintLock_ = 0;
  int headerSync_ = 0;
  int zoom_ = 100;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  // The rows kept sorted: the children of Owner (compared by address only; forgotten when it goes),
  // by the text the definition reads from each row.
  struct TSiblingSort {
    const TVornObject* Owner = nullptr;
    TColumnDef Key;
    int Column = -1;
    Qt::SortOrder Order = Qt::AscendingOrder;
  };
  TSiblingSort siblingSort_;
};

}  // namespace kyt
