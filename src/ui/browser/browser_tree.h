#pragma once
// The browser's tree control: a scroll area with its own flat list of the rows on display and a
// header on top. It keeps the nodes, their expansion, focus and selection, scrolls, and paints only
// the rows on screen; what a row holds and how it is laid out comes from its client, row by row, so
// rows of different classes can each have their own columns.
#include <QAbstractScrollArea>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ui/browser/browser_node.h"

class QHeaderView;
class QKeyEvent;
class QMimeData;
class QWheelEvent;

namespace kyt {

class THeaderModel;

// One cell of a row, in content coordinates (before horizontal scrolling).
struct TRowCell {
  int Column = 0;
  int Left = 0;
  int Right = 0;
};

struct TCellPaintContext {
  TBrowserNode* Node = nullptr;
  int Column = 0;
  QRect CellRect;       // the cell in viewport coordinates
  int ContentLeft = 0;  // where the cell's content starts (after the indent in the main column)
  bool Selected = false;
  bool FocusedCell = false;
};

// What the tree asks of, and tells, the object that owns it.
class TBrowserTreeClient {
 public:
  virtual ~TBrowserTreeClient() = default;

  // Layout and contents of one row; `indent` is where the row's content starts.
  virtual std::vector<TRowCell> RowCells(TBrowserNode* node, int indent) = 0;
  virtual void PaintCell(QPainter& painter, const TCellPaintContext& cell) = 0;
  virtual int HitColumn(TBrowserNode* node, int x, int indent) = 0;
  virtual int ColumnCount(TBrowserNode* node) = 0;
  virtual QString CellHint(TBrowserNode* node, int column, int cellWidth) = 0;

  // Expansion: Expanding fills a node that has no children yet; Collapsing may refuse.
  virtual void Expanding(TBrowserNode* node) = 0;
  virtual bool Collapsing(TBrowserNode* node) = 0;
  virtual void Collapsed(TBrowserNode* node) = 0;

  virtual void FocusChanging(TBrowserNode* oldNode, TBrowserNode* newNode, int oldColumn, int newColumn) = 0;
  virtual void FocusChanged(TBrowserNode* node, int column) = 0;

  // Input the client may take before the tree's own handling; true means consumed.
  virtual bool KeyPressed(QKeyEvent& event) = 0;
  virtual bool WheelTurned(QWheelEvent& event) = 0;
  virtual void NodeClicked(TBrowserNode* node) = 0;
  virtual void NodeDoubleClicked(TBrowserNode* node, int column, Qt::MouseButton button) = 0;
  // A menu request: from the keyboard (node none), or by the mouse on the node (none: empty space).
  virtual void ContextMenuAt(TBrowserNode* node, bool fromKeyboard, const QPoint& globalPos) = 0;

  // Header events.
  virtual void HeaderClicked(int column) = 0;
  virtual void ColumnResized(int column, int newSize) = 0;

  // Dragging: the left button moved far enough with a row pressed; a drag moving over, or
  // dropped on, the view (answers whether it is taken).
  virtual void DragStarting() = 0;
  virtual bool DragMoving(const QMimeData* mime, const QPoint& viewportPos) = 0;
  virtual bool Dropping(const QMimeData* mime, const QPoint& viewportPos) = 0;

  // Painting brackets: before the rows are painted and after, with the first row on screen.
  virtual void BeforePaint() = 0;
  virtual void AfterPaint() = 0;
};

class TBrowserTree final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TBrowserTree(TBrowserTreeClient& client, QWidget* parent = nullptr);
  ~TBrowserTree() override;

  // ---- nodes ----
  TBrowserNode* RootNode() const { return root_.get(); }
  TBrowserNode* InsertChild(TBrowserNode* parent, std::size_t position, TVornObject* object);
  TBrowserNode* AddChild(TBrowserNode* parent, TVornObject* object);
  // Deletes a node with its subtree; focus and selection inside it are dropped.
  void DeleteNode(TBrowserNode* node);
  void DeleteChildren(TBrowserNode* node);
  void Clear();
  std::size_t NodeCount() const { return nodesByObject_.size(); }  // every node below the invisible root
  void SetHasChildren(TBrowserNode* node, bool hasChildren);
  // Puts the node's children in the order of `less` (stable); focus and selection stay with their
  // nodes.
  void SortChildren(TBrowserNode* parent,
                    const std::function<bool(const TBrowserNode& a, const TBrowserNode& b)>& less);
  void SetNodeVisible(TBrowserNode* node, bool visible);
  // The first node in depth-first order whose object is `object`.
  TBrowserNode* FindNode(const TVornObject* object) const;
  // The child of `parent` whose object is `object`, or none.
  TBrowserNode* ChildFor(const TBrowserNode* parent, const TVornObject* object) const;

  // ---- expansion ----
  // Expanding a node without children asks the client to fill it; a node that stays empty loses
  // its expand mark. Collapsing frees the children (the client may refuse).
  void SetExpanded(TBrowserNode* node, bool expanded);
  void ToggleNode(TBrowserNode* node);
  void FullExpand(TBrowserNode* node);
  void FullCollapse(TBrowserNode* node);  // none: every top-level node

  // ---- focus and selection ----
  TBrowserNode* FocusedNode() const { return focused_; }
  int FocusedColumn() const { return focusedColumn_; }
  // Moves the focus to a cell; the client hears of it before and after.
  void SetFocus(TBrowserNode* node, int column);
  void SetFocusedNode(TBrowserNode* node) { SetFocus(node, focusedColumn_); }
  void SetFocusedColumn(int column) { SetFocus(focused_, column); }
  void ClearSelection();
  // Selection holds siblings only: selecting a node of another parent drops the others.
  void Select(TBrowserNode* node, bool selected);
  const std::vector<TBrowserNode*>& SelectedNodes() const { return selection_; }
  void SetAutoScrollOnFocus(bool on) { autoScrollOnFocus_ = on; }

  // ---- geometry and painting ----
  int RowHeight() const { return rowHeight_; }
  void SetRowHeight(int height);
  void SetTreeIndent(int indent);
  static constexpr int Margin = 2;
  // Where the content of the node's row starts: its level's indent, the margin and the root lines.
  int Indent(const TBrowserNode* node) const;
  int RowCount();
  TBrowserNode* RowAt(int row);
  int RowOf(const TBrowserNode* node);
  int FirstRowOnScreen() const;
  TBrowserNode* TopNode();
  // The top of the node's row in the viewport, or none when it is not on display.
  std::optional<int> RowTop(const TBrowserNode* node);
  TBrowserNode* NodeAtY(int y);
  void ScrollVertically(int dy);
  void ScrollIntoView(const TBrowserNode* node);
  int HorizontalOffset() const;

  // Between BeginUpdate and the matching EndUpdate rows are neither rebuilt nor repainted; the end
  // does both once, when anything in between asked for it.
  void BeginUpdate();
  void EndUpdate();
  void InvalidateNode(const TBrowserNode* node);
  void InvalidateViewport();

  QHeaderView* Header() const { return header_; }
  THeaderModel& HeaderModel() const { return *headerModel_; }
  void SetHeaderVisible(bool visible);
  void SetHeaderHeight(int height);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  // What a row on screen shows of the tree's structure; the client paints the rest.
  struct TRowLook {
    const TBrowserNode* Node = nullptr;
    std::uint64_t Lines = 0;  // per level, from the row's own: a line goes on down to a next sibling
    std::uint8_t Marks = 0;   // expanded, expand button, selected, the very first row
    bool operator==(const TRowLook&) const = default;
  };
  std::vector<TRowLook> RowsOnScreen();

  void MarkRowsDirty();
  void EnsureRows();
  void AppendRows(TBrowserNode* parent);
  void RenumberFrom(TBrowserNode* parent, std::size_t position);
  // Drops focus, selection and the object look-up entries that lie in the node's subtree.
  void ForgetSubtree(TBrowserNode* node);
  void UpdateScrollBars();
  void LayoutHeader();
  bool ShowsExpandButton(const TBrowserNode* node) const;
  bool HitsExpandButton(const TBrowserNode* node, int contentX) const;
  void PaintTreeLines(QPainter& painter, TBrowserNode* node, int top, int xOffset);
  void MoveFocusTo(TBrowserNode* node, int column, Qt::KeyboardModifiers modifiers);
  void SelectRange(TBrowserNode* from, TBrowserNode* to);
  void MoveFocusedColumn(int step);

  TBrowserTreeClient& client_;
  std::unique_ptr<TBrowserNode> root_;
  // Every node below the root by its object, so that finding an object's node walks nothing.
  std::unordered_multimap<const TVornObject*, TBrowserNode*> nodesByObject_;
  std::vector<TBrowserNode*> rows_;
  bool rowsDirty_ = true;
  // The rows on screen at the last paint: a change of the rows that leaves these as they were
  // (nodes added or removed further down) repaints nothing.
  std::vector<TRowLook> paintedRows_;
  TBrowserNode* focused_ = nullptr;
  int focusedColumn_ = 0;
  TBrowserNode* selectionAnchor_ = nullptr;
  std::vector<TBrowserNode*> selection_;
  bool autoScrollOnFocus_ = false;
  std::optional<QPoint> pressPoint_;  // where the left button went down on a row
  int rowHeight_ = 18;
  int treeIndent_ = 18;
  int contentWidth_ = 0;
  int updateCount_ = 0;
  bool refreshAfterUpdate_ = false;  // something asked for a rebuild or repaint during an update
  QHeaderView* header_;
  THeaderModel* headerModel_;
};

}  // namespace kyt
