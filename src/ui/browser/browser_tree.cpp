/*
 * Draws a tree of TBrowserNode rows in a scroll area and leaves everything about content to a
 * TBrowserTreeClient: the client makes children on expansion, supplies and paints the cells, and
 * answers clicks, keys, drags and tooltips. Nodes are owned through the root's unique_ptr
 * children, nodesByObject_ maps each object to every node that shows it, and rows_ is the flat
 * list of visible rows, rebuilt lazily from the tree whenever rowsDirty_ is set. Repaints and
 * scroll-range updates asked for between BeginUpdate and EndUpdate are held back and done once at
 * the outermost EndUpdate.
 */
#include "ui/browser/browser_tree.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <iterator>
#include <utility>

#include "ui/browser/header_model.h"

namespace kyt {
namespace {
const QColor GridColour(0xc0, 0xc0, 0xc0);
const QColor LineColour(0xa0, 0xa0, 0xa0);
const QColor SelectionColour(0xc0, 0xc0, 0xc0);

// True for top itself and for any node below it; false for a null node.
bool IsInSubtree(const TBrowserNode* node, const TBrowserNode* top) {
  return node && (node == top || top->IsAncestorOf(node));
}
}  // namespace

TBrowserTree::TBrowserTree(TBrowserTreeClient& client, QWidget* parent)
    : QAbstractScrollArea(parent),
      client_(client),
      root_(std::make_unique<TBrowserNode>()),
      header_(new QHeaderView(Qt::Horizontal, this)),
      headerModel_(new THeaderModel(this)) {
  // The invisible root stays expanded so that AppendRows lists its children as the top-level rows;
  // SetExpanded and DeleteChildren never change this flag on it.
  root_->Expanded = true;
  header_->setModel(headerModel_);
  header_->setSectionsClickable(true);
  header_->setSectionsMovable(false);
  header_->setHighlightSections(false);
  header_->setStretchLastSection(false);
  header_->setSectionResizeMode(QHeaderView::Interactive);
  header_->setMinimumSectionSize(16);
  header_->setFixedHeight(22);
  // Hidden until SetHeaderVisible, which also makes room for it through LayoutHeader.
  header_->hide();
  connect(header_, &QHeaderView::sectionResized, this,
          [this](int column, int, int newSize) { client_.ColumnResized(column, newSize); });
  connect(header_, &QHeaderView::sectionClicked, this, [this](int column) { client_.HeaderClicked(column); });
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  // paintEvent fills its area with white itself.
  viewport()->setAutoFillBackground(false);
  viewport()->setAcceptDrops(true);
  // One scroll step is one row; SetRowHeight keeps this in step.
  verticalScrollBar()->setSingleStep(rowHeight_);
  horizontalScrollBar()->setSingleStep(20);
}

TBrowserTree::~TBrowserTree() = default;

// ---- nodes ----

TBrowserNode* TBrowserTree::InsertChild(TBrowserNode* parent, std::size_t position, TVornObject* object) {
  // A null parent means the root, and a position past the end appends: position 10 among 3
  // children inserts at 3.
  if (!parent) parent = root_.get();
  position = std::min(position, parent->Children.size());
  auto node = std::make_unique<TBrowserNode>();
  node->Object = object;
  node->Parent = parent;
  TBrowserNode* added = node.get();
  // Several nodes may show one object, so the map holds several entries per object; ForgetSubtree
  // removes just this node's entry.
  nodesByObject_.emplace(object, added);
  parent->Children.insert(parent->Children.begin() + static_cast<std::ptrdiff_t>(position), std::move(node));
  // Every later sibling moved up one place, so their Index values, which NextSibling and
  // DeleteNode rely on, are redone.
  RenumberFrom(parent, position);
  parent->HasChildren = true;
  MarkRowsDirty();
  return added;
}

TBrowserNode* TBrowserTree::AddChild(TBrowserNode* parent, TVornObject* object) {
  return InsertChild(parent, parent ? parent->Children.size() : root_->Children.size(), object);
}

void TBrowserTree::SortChildren(TBrowserNode* parent,
                                const std::function<bool(const TBrowserNode& a, const TBrowserNode& b)>& less) {
  // Unlike InsertChild, a null parent does nothing here rather than meaning the root.
  if (!parent) return;
  // A stable sort keeps nodes that compare equal in their current order.
  std::stable_sort(parent->Children.begin(), parent->Children.end(),
                   [&less](const auto& a, const auto& b) { return less(*a, *b); });
  RenumberFrom(parent, 0);
  MarkRowsDirty();
}

void TBrowserTree::RenumberFrom(TBrowserNode* parent, std::size_t position) {
  // Index must equal the node's position in Children: NextSibling, PreviousSibling, DeleteNode and
  // SelectRange look siblings up by it.
  for (std::size_t i = position; i < parent->Children.size(); ++i)
    parent->Children[i]->Index = static_cast<std::uint32_t>(i);
}

void TBrowserTree::ForgetSubtree(TBrowserNode* node) {
  // Focus, anchor and selection must not point into a subtree that is about to be freed.
  if (IsInSubtree(focused_, node)) focused_ = nullptr;
  if (IsInSubtree(selectionAnchor_, node)) selectionAnchor_ = nullptr;
  std::erase_if(selection_, [node](TBrowserNode* n) { return IsInSubtree(n, node); });
  // Walks the subtree with an explicit stack instead of recursion.
  std::vector<const TBrowserNode*> pending{node};
  while (!pending.empty()) {
    const TBrowserNode* current = pending.back();
    pending.pop_back();
    auto [first, last] = nodesByObject_.equal_range(current->Object);
    for (; first != last; ++first) {
      // Only the entry for this very node goes; other nodes showing the same object keep theirs.
      if (first->second != current) continue;
      nodesByObject_.erase(first);
      break;
    }
    for (const auto& child : current->Children) pending.push_back(child.get());
  }
}

void TBrowserTree::DeleteNode(TBrowserNode* node) {
  if (!node || node == root_.get()) return;
  // Done before the erase below frees the node and everything under it.
  ForgetSubtree(node);
  TBrowserNode* parent = node->Parent;
  const std::size_t position = node->Index;
  parent->Children.erase(parent->Children.begin() + static_cast<std::ptrdiff_t>(position));
  RenumberFrom(parent, position);
  MarkRowsDirty();
}

void TBrowserTree::DeleteChildren(TBrowserNode* node) {
  if (!node) return;
  for (const auto& child : node->Children) ForgetSubtree(child.get());
  node->Children.clear();
  // Every node but the root collapses; HasChildren is left as it was, so the expand mark stays and
  // the next expansion asks the client again.
  if (node != root_.get()) node->Expanded = false;
  MarkRowsDirty();
}

void TBrowserTree::Clear() {
  DeleteChildren(root_.get());
  focused_ = nullptr;
  selection_.clear();
  selectionAnchor_ = nullptr;
  // Scrolls back to the top-left corner of the now empty tree.
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
}

void TBrowserTree::SetHasChildren(TBrowserNode* node, bool hasChildren) {
  if (!node || node->HasChildren == hasChildren) return;
  node->HasChildren = hasChildren;
  // The rows do not change, only this row's expand mark, so only this row is repainted.
  InvalidateNode(node);
}

void TBrowserTree::SetNodeVisible(TBrowserNode* node, bool visible) {
  if (!node || node->Visible == visible) return;
  node->Visible = visible;
  // A hidden node leaves its whole subtree out of rows_, so the rows are rebuilt.
  MarkRowsDirty();
}

TBrowserNode* TBrowserTree::FindNode(const TVornObject* object) const {
  if (!object) return nullptr;
  const auto [first, last] = nodesByObject_.equal_range(object);
  if (first == last) return nullptr;
  if (std::next(first) == last) return first->second;
  // Several nodes show the object: the first of them in depth-first order.
  std::vector<TBrowserNode*> pending;
  // Children go on the stack in reverse so the first child is popped first: with top-level A then
  // B, B is pushed, then A, and A's subtree is searched before B.
  for (auto it = root_->Children.rbegin(); it != root_->Children.rend(); ++it) pending.push_back(it->get());
  while (!pending.empty()) {
    TBrowserNode* node = pending.back();
    pending.pop_back();
    if (node->Object == object) return node;
    for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) pending.push_back(it->get());
  }
  return nullptr;
}

TBrowserNode* TBrowserTree::ChildFor(const TBrowserNode* parent, const TVornObject* object) const {
  // Among the nodes showing the object, the one directly under parent; null when there is none.
  const auto [first, last] = nodesByObject_.equal_range(object);
  for (auto it = first; it != last; ++it)
    if (it->second->Parent == parent) return it->second;
  return nullptr;
}

// ---- expansion ----

void TBrowserTree::SetExpanded(TBrowserNode* node, bool expanded) {
  // The root, a null node and a request that changes nothing are ignored.
  if (!node || node == root_.get() || node->Expanded == expanded) return;
  if (expanded) {
    // The client is asked to add children only when the node has none yet.
    if (node->Children.empty()) client_.Expanding(node);
    // Still none after asking: the expand mark goes and the node stays collapsed.
    if (node->Children.empty()) {
      node->HasChildren = false;
      InvalidateNode(node);
      return;
    }
    node->Expanded = true;
    node->HasChildren = true;
  } else {
    // The client may refuse the collapse by answering false.
    if (!client_.Collapsing(node)) return;
    // Checked before DeleteChildren, whose ForgetSubtree nulls focused_ when it lay below the
    // node.
    const bool focusInside = focused_ && node->IsAncestorOf(focused_);
    DeleteChildren(node);  // children are made again, fresh from the object, on the next expansion
    node->Expanded = false;
    client_.Collapsed(node);
    // Focus that was inside moves to the collapsed node, which becomes the sole selection.
    if (focusInside) {
      SetFocusedNode(node);
      ClearSelection();
      Select(node, true);
    }
  }
  MarkRowsDirty();
}

void TBrowserTree::ToggleNode(TBrowserNode* node) {
  if (node) SetExpanded(node, !node->Expanded);
}

void TBrowserTree::FullExpand(TBrowserNode* node) {
  // Held in one update so the many expansions refresh the view once.
  BeginUpdate();
  // A null node means the whole tree.
  std::vector<TBrowserNode*> pending{node ? node : root_.get()};
  while (!pending.empty()) {
    TBrowserNode* current = pending.back();
    pending.pop_back();
    // Children are pushed after expanding, so those the client has just made are visited and
    // expanded in turn.
    if (current != root_.get() && (current->HasChildren || !current->Children.empty())) SetExpanded(current, true);
    for (const auto& child : current->Children) pending.push_back(child.get());
  }
  EndUpdate();
}

void TBrowserTree::FullCollapse(TBrowserNode* node) {
  BeginUpdate();
  if (node) {
    SetExpanded(node, false);
  } else {
    // Every top-level node; a refused collapse still collapses what lies below it.
    for (std::size_t i = 0; i < root_->Children.size(); ++i) {
      TBrowserNode* top = root_->Children[i].get();
      SetExpanded(top, false);
      // Collapsing each child deletes its subtree, unless the client refuses that child too.
      if (top->Expanded)
        for (std::size_t j = 0; j < top->Children.size(); ++j) SetExpanded(top->Children[j].get(), false);
    }
  }
  EndUpdate();
}

// ---- focus and selection ----

void TBrowserTree::SetFocus(TBrowserNode* node, int column) {
  // The root cannot hold focus; asking for it clears focus instead.
  if (node == root_.get()) node = nullptr;
  if (node == focused_ && column == focusedColumn_) return;
  // The client sees the old and the new node and column before the change; FocusChanged follows
  // only when a node, not null, got focus.
  client_.FocusChanging(focused_, node, focusedColumn_, column);
  focused_ = node;
  focusedColumn_ = column;
  if (node && autoScrollOnFocus_) ScrollIntoView(node);
  InvalidateViewport();
  if (node) client_.FocusChanged(node, column);
}

void TBrowserTree::ClearSelection() {
  for (TBrowserNode* node : selection_) node->Selected = false;
  // Repaints only when something was selected.
  if (!selection_.empty()) InvalidateViewport();
  selection_.clear();
}

void TBrowserTree::Select(TBrowserNode* node, bool selected) {
  if (!node || node == root_.get() || node->Selected == selected) return;
  if (selected) {
    // The selection holds siblings only: selecting a node under another parent drops the earlier
    // ones.
    if (!selection_.empty() && selection_.front()->Parent != node->Parent) ClearSelection();
    selection_.push_back(node);
  } else {
    std::erase(selection_, node);
  }
  node->Selected = selected;
  InvalidateNode(node);
}

void TBrowserTree::SelectRange(TBrowserNode* from, TBrowserNode* to) {
  ClearSelection();
  // Without an anchor, or across parents, only to is selected.
  if (!from || from->Parent != to->Parent) {
    Select(to, true);
    return;
  }
  // The range runs either way and includes both ends: Index 5 to Index 2 selects 2, 3, 4 and 5,
  // skipping hidden siblings.
  const auto [low, high] = std::minmax(from->Index, to->Index);
  for (std::uint32_t i = low; i <= high; ++i) {
    TBrowserNode* sibling = to->Parent->Children[i].get();
    if (sibling->Visible) Select(sibling, true);
  }
}

void TBrowserTree::MoveFocusTo(TBrowserNode* node, int column, Qt::KeyboardModifiers modifiers) {
  if (!node) return;
  SetFocus(node, column);
  // Shift selects from the anchor, which stays where it was, to the node.
  if (modifiers & Qt::ShiftModifier) {
    SelectRange(selectionAnchor_ ? selectionAnchor_ : node, node);
    return;
  }
  selectionAnchor_ = node;
  // Control moves the anchor and focus but leaves the selection for the caller to toggle.
  if (modifiers & Qt::ControlModifier) return;
  ClearSelection();
  Select(node, true);
}

void TBrowserTree::MoveFocusedColumn(int step) {
  const int count = focused_ ? client_.ColumnCount(focused_) : 0;
  // Clamped to the focused node's columns: with 3 columns, column 2 plus 1 stays 2; with no
  // focused node the column becomes 0.
  const int column = std::clamp(focusedColumn_ + step, 0, std::max(0, count - 1));
  SetFocusedColumn(column);
}

// ---- geometry ----

void TBrowserTree::SetRowHeight(int height) {
  // At least 1, since the scroll position and y coordinates are divided by it to find rows.
  rowHeight_ = std::max(1, height);
  verticalScrollBar()->setSingleStep(rowHeight_);
  MarkRowsDirty();
}

void TBrowserTree::SetTreeIndent(int indent) {
  // At least 1 pixel; the rows themselves do not change, so only a repaint follows.
  treeIndent_ = std::max(1, indent);
  InvalidateViewport();
}

int TBrowserTree::Indent(const TBrowserNode* node) const {
  // With treeIndent_ 16, a level-1 node's content starts at 16 + Margin + 16; the root, at level
  // -1, counts as level 0.
  const int level = node ? std::max(0, node->Level()) : 0;
  return level * treeIndent_ + Margin + treeIndent_;  // the last indent holds the root lines' button
}

void TBrowserTree::MarkRowsDirty() {
  rowsDirty_ = true;
  // During an update only a refresh is noted; EndUpdate repeats this call once.
  if (updateCount_ > 0) {
    refreshAfterUpdate_ = true;
    return;
  }
  UpdateScrollBars();
  // Repaints only when the rows on screen would look different from those last painted, so changes
  // off screen cost no paint.
  if (RowsOnScreen() != paintedRows_) viewport()->update();
}

std::vector<TBrowserTree::TRowLook> TBrowserTree::RowsOnScreen() {
  EnsureRows();
  std::vector<TRowLook> looks;
  const int first = FirstRowOnScreen();
  // The first top can be above 0: with rowHeight_ 20 and scroll value 50, row 2 begins at y -10,
  // partly hidden.
  for (int row = first, top = first * rowHeight_ - verticalScrollBar()->value();
       row < static_cast<int>(rows_.size()) && top < viewport()->height(); ++row, top += rowHeight_) {
    const TBrowserNode* node = rows_[static_cast<std::size_t>(row)];
    TRowLook look{node, 0, 0};
    int level = 0;
    // Bit k of Lines is set when the node k levels up from this one (0 being the node itself) has
    // a next sibling, so a vertical line passes through that indent; at most 64 levels fit.
    for (const TBrowserNode* n = node; n && n != root_.get() && level < 64; n = n->Parent, ++level)
      if (n->NextSibling()) look.Lines |= std::uint64_t{1} << level;
    // Marks: 1 expanded, 2 expand button shown, 4 selected, 8 the very first row.
    look.Marks = static_cast<std::uint8_t>((node->Expanded ? 1 : 0) | (ShowsExpandButton(node) ? 2 : 0) |
                                           (node->Selected ? 4 : 0) | (row == 0 ? 8 : 0));
    looks.push_back(look);
  }
  return looks;
}

void TBrowserTree::AppendRows(TBrowserNode* parent) {
  // Depth-first: a hidden node drops out with its subtree, and a collapsed one contributes only
  // itself.
  for (const auto& child : parent->Children) {
    if (!child->Visible) continue;
    rows_.push_back(child.get());
    if (child->Expanded) AppendRows(child.get());
  }
}

void TBrowserTree::EnsureRows() {
  // rows_ is rebuilt only after something marked it dirty.
  if (!rowsDirty_) return;
  rows_.clear();
  AppendRows(root_.get());
  rowsDirty_ = false;
}

int TBrowserTree::RowCount() {
  EnsureRows();
  return static_cast<int>(rows_.size());
}

TBrowserNode* TBrowserTree::RowAt(int row) {
  EnsureRows();
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(row)] : nullptr;
}

int TBrowserTree::RowOf(const TBrowserNode* node) {
  EnsureRows();
  const auto it = std::find(rows_.begin(), rows_.end(), node);
  // -1 for a node that is on no row: hidden, below a collapsed node or not in the tree.
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

int TBrowserTree::FirstRowOnScreen() const { return verticalScrollBar()->value() / rowHeight_; }

TBrowserNode* TBrowserTree::TopNode() { return RowAt(FirstRowOnScreen()); }

std::optional<int> TBrowserTree::RowTop(const TBrowserNode* node) {
  const int row = RowOf(node);
  if (row < 0) return std::nullopt;
  return row * rowHeight_ - verticalScrollBar()->value();
}

TBrowserNode* TBrowserTree::NodeAtY(int y) {
  if (y < 0) return nullptr;
  // The content row from y plus the scroll value; null above the first row or below the last.
  return RowAt((y + verticalScrollBar()->value()) / rowHeight_);
}

void TBrowserTree::ScrollVertically(int dy) {
  UpdateScrollBars();  // the range may still be the one from before an update
  verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

void TBrowserTree::ScrollIntoView(const TBrowserNode* node) {
  const std::optional<int> top = RowTop(node);
  if (!top) return;
  UpdateScrollBars();
  // Above the viewport: scroll up by the overshoot. Below: scroll down just enough, so with a
  // viewport 100 high, rows 20 high and a top of 90 it scrolls by 10.
  if (*top < 0) {
    ScrollVertically(*top);
  } else if (*top + rowHeight_ > viewport()->height()) {
    ScrollVertically(*top + rowHeight_ - viewport()->height());
  }
}

int TBrowserTree::HorizontalOffset() const { return horizontalScrollBar()->value(); }

void TBrowserTree::UpdateScrollBars() {
  EnsureRows();
  const int height = viewport()->height();
  const int total = static_cast<int>(rows_.size()) * rowHeight_;
  verticalScrollBar()->setPageStep(std::max(rowHeight_, height));
  // The range lets the last row reach the bottom edge; it is 0 when all rows fit.
  verticalScrollBar()->setRange(0, std::max(0, total - height));
  // The width is the widest cell painted so far, or the header's length when the header is shown.
  const int width = std::max(contentWidth_, header_->isVisibleTo(this) ? header_->length() : 0);
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
}

void TBrowserTree::BeginUpdate() { ++updateCount_; }

void TBrowserTree::EndUpdate() {
  // Only the outermost EndUpdate refreshes, and only if something asked for it meanwhile; an
  // EndUpdate without a BeginUpdate does nothing.
  if (updateCount_ > 0 && --updateCount_ == 0 && std::exchange(refreshAfterUpdate_, false)) MarkRowsDirty();
}

void TBrowserTree::InvalidateNode(const TBrowserNode* node) {
  // Deferred like MarkRowsDirty; at EndUpdate it turns into one MarkRowsDirty.
  if (updateCount_ > 0) {
    refreshAfterUpdate_ = true;
    return;
  }
  // Repaints only this row's strip; nothing when the node is on no row.
  if (const std::optional<int> top = RowTop(node))
    viewport()->update(QRect(0, *top, viewport()->width(), rowHeight_));
}

void TBrowserTree::InvalidateViewport() {
  if (updateCount_ > 0) {
    refreshAfterUpdate_ = true;
    return;
  }
  viewport()->update();
}

// ---- header ----

void TBrowserTree::SetHeaderVisible(bool visible) {
  header_->setVisible(visible);
  LayoutHeader();
}

void TBrowserTree::SetHeaderHeight(int height) {
  header_->setFixedHeight(height);
  LayoutHeader();
}

void TBrowserTree::LayoutHeader() {
  // The header sits in a top viewport margin of its own height, none when hidden; isVisibleTo
  // counts it even before the tree is shown.
  const int height = header_->isVisibleTo(this) ? header_->height() : 0;
  setViewportMargins(0, height, 0, 0);
  const QRect area = viewport()->geometry();
  header_->setGeometry(area.left(), area.top() - height, area.width(), height);
  // Keeps the header's columns aligned with the horizontally scrolled content.
  header_->setOffset(HorizontalOffset());
  UpdateScrollBars();
}

// ---- painting ----

bool TBrowserTree::ShowsExpandButton(const TBrowserNode* node) const {
  return node->HasChildren || !node->Children.empty();
}

bool TBrowserTree::HitsExpandButton(const TBrowserNode* node, int contentX) const {
  const int right = Indent(node);
  // The button fills the last treeIndent_ before the content: with Indent 40 and treeIndent_ 16, x
  // from 24 to 39 hits it.
  return ShowsExpandButton(node) && contentX >= right - treeIndent_ && contentX < right;
}

void TBrowserTree::PaintTreeLines(QPainter& painter, TBrowserNode* node, int top, int xOffset) {
  const int middle = top + rowHeight_ / 2;
  auto centreOf = [&](const TBrowserNode* n) { return Indent(n) - treeIndent_ / 2 - xOffset; };
  painter.setPen(LineColour);
  // Each ancestor with a later sibling continues its vertical line through this row.
  for (const TBrowserNode* a = node->Parent; a && a != root_.get(); a = a->Parent)
    if (a->NextSibling()) painter.drawLine(centreOf(a), top, centreOf(a), top + rowHeight_ - 1);
  const int x = centreOf(node);
  const bool first = node->Parent == root_.get() && node->Index == 0;
  // The node's own line starts at mid-row for the very first top-level node and stops at mid-row
  // when no sibling follows, giving the corner shape.
  painter.drawLine(x, first ? middle : top, x, node->NextSibling() ? top + rowHeight_ - 1 : middle);
  painter.drawLine(x, middle, x + treeIndent_ / 2, middle);
  if (!ShowsExpandButton(node)) return;
  const int half = std::max(4, treeIndent_ / 4);
  const QRect box(x - half, middle - half, 2 * half, 2 * half);
  painter.fillRect(box, Qt::white);
  painter.drawRect(box);
  painter.setPen(Qt::black);
  painter.drawLine(box.left() + 2, middle, box.right() - 2, middle);
  // The minus is drawn in every case; the upright stroke turns it into a plus for a collapsed
  // node.
  if (!node->Expanded) painter.drawLine(x, box.top() + 2, x, box.bottom() - 2);
}

void TBrowserTree::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  painter.fillRect(area, Qt::white);
  // Recorded so that MarkRowsDirty can tell whether a later change alters what is on screen.
  paintedRows_ = RowsOnScreen();
  client_.BeforePaint();
  const int xOffset = HorizontalOffset();
  const int first = FirstRowOnScreen();
  int widest = 0;
  int top = first * rowHeight_ - verticalScrollBar()->value();
  for (int row = first; row < static_cast<int>(rows_.size()) && top < viewport()->height();
       ++row, top += rowHeight_) {
    // Rows outside the area to repaint are skipped.
    if (top + rowHeight_ <= area.top() || top > area.bottom()) continue;
    TBrowserNode* node = rows_[static_cast<std::size_t>(row)];
    const int indent = Indent(node);
    for (const TRowCell& cell : client_.RowCells(node, indent)) {
      const QRect cellRect(cell.Left - xOffset, top, cell.Right - cell.Left, rowHeight_);
      // Cell edges are in content coordinates; the widest one seen grows contentWidth_ below.
      widest = std::max(widest, cell.Right);
      if (!cellRect.intersects(area)) continue;
      TCellPaintContext context{node, cell.Column, cellRect, cellRect.left() + (cell.Column == 0 ? indent : 0),
                                node->Selected, node == focused_ && cell.Column == focusedColumn_};
      const QRect contentRect = cellRect.adjusted(context.ContentLeft - cellRect.left(), 0, 0, 0);
      // The selection fill starts at ContentLeft, leaving column 0's indent and tree lines
      // unshaded.
      if (node->Selected) painter.fillRect(contentRect, SelectionColour);
      painter.save();
      // The client's painting cannot spill past its cell.
      painter.setClipRect(cellRect & area);
      client_.PaintCell(painter, context);
      painter.restore();
      // The focus frame shows only while the tree has keyboard focus.
      if (context.FocusedCell && hasFocus()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(contentRect.adjusted(0, 0, -2, -1));
      }
      painter.setPen(GridColour);
      painter.drawLine(cellRect.right(), top, cellRect.right(), top + rowHeight_ - 1);
    }
    PaintTreeLines(painter, node, top, xOffset);
  }
  client_.AfterPaint();
  // contentWidth_ only grows, and the horizontal range follows it.
  if (widest > contentWidth_) {
    contentWidth_ = widest;
    UpdateScrollBars();
  }
}

void TBrowserTree::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  LayoutHeader();
}

void TBrowserTree::scrollContentsBy(int, int) {
  header_->setOffset(HorizontalOffset());
  // The whole viewport is repainted rather than scrolled.
  viewport()->update();
}

// ---- input ----

void TBrowserTree::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  // Only a left press on a row leaves pressPoint_ set, which mouseMoveEvent needs to start a drag.
  pressPoint_.reset();
  TBrowserNode* node = NodeAtY(event->position().toPoint().y());
  if (!node) return;
  if (event->button() == Qt::LeftButton) pressPoint_ = event->position().toPoint();
  const int contentX = event->position().toPoint().x() + HorizontalOffset();
  // A left click on the expand button only toggles, without moving focus or selection.
  if (event->button() == Qt::LeftButton && HitsExpandButton(node, contentX)) {
    ToggleNode(node);
    return;
  }
  const int column = client_.HitColumn(node, contentX, Indent(node));
  // A click outside every column (HitColumn below 0) keeps the current column.
  const int focusColumn = column >= 0 ? column : focusedColumn_;
  // Right-clicking a selected node keeps the whole selection and only moves focus.
  if (event->button() == Qt::RightButton && node->Selected) {
    SetFocus(node, focusColumn);
  } else {
    const bool left = event->button() == Qt::LeftButton;
    // Other buttons act as a plain click: their modifiers are dropped.
    MoveFocusTo(node, focusColumn, left ? event->modifiers() : Qt::NoModifier);
    // Control-click: MoveFocusTo left the selection alone, and the node is toggled here.
    if (left && (event->modifiers() & Qt::ControlModifier)) Select(node, !node->Selected);
  }
  client_.NodeClicked(node);
}

void TBrowserTree::mouseDoubleClickEvent(QMouseEvent* event) {
  TBrowserNode* node = NodeAtY(event->position().toPoint().y());
  if (!node) return;
  const int contentX = event->position().toPoint().x() + HorizontalOffset();
  // Double-clicks on the expand button do not reach the client.
  if (HitsExpandButton(node, contentX)) return;
  client_.NodeDoubleClicked(node, client_.HitColumn(node, contentX, Indent(node)), event->button());
}

void TBrowserTree::mouseMoveEvent(QMouseEvent* event) {
  if (!pressPoint_ || !(event->buttons() & Qt::LeftButton)) return;
  if ((event->position().toPoint() - *pressPoint_).manhattanLength() < QApplication::startDragDistance()) return;
  // Cleared so that DragStarting comes once per press.
  pressPoint_.reset();
  client_.DragStarting();
}

void TBrowserTree::dragEnterEvent(QDragEnterEvent* event) {
  // The client answers for each position; a refusal ignores the event.
  if (client_.DragMoving(event->mimeData(), event->position().toPoint())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TBrowserTree::dragMoveEvent(QDragMoveEvent* event) {
  if (client_.DragMoving(event->mimeData(), event->position().toPoint())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TBrowserTree::dropEvent(QDropEvent* event) {
  if (client_.Dropping(event->mimeData(), event->position().toPoint())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TBrowserTree::keyPressEvent(QKeyEvent* event) {
  if (client_.KeyPressed(*event)) return;
  EnsureRows();
  // No focus gives row -1: Up then lands on row max(0, -2) = 0, Down on row 0, PageDown on row
  // page - 1.
  const int row = focused_ ? RowOf(focused_) : -1;
  // The rows that fit on screen, at least 1: a viewport 95 high with rows of 20 gives 4.
  const int page = std::max(1, viewport()->height() / rowHeight_);
  // On an empty tree last is -1, RowAt answers null and MoveFocusTo does nothing.
  const int last = static_cast<int>(rows_.size()) - 1;
  // Keypad arrows work with Shift and Control like the main ones.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  switch (event->key()) {
    case Qt::Key_Up: MoveFocusTo(RowAt(std::max(0, row - 1)), focusedColumn_, modifiers); break;
    case Qt::Key_Down: MoveFocusTo(RowAt(row < 0 ? 0 : std::min(last, row + 1)), focusedColumn_, modifiers); break;
    case Qt::Key_PageUp: MoveFocusTo(RowAt(std::max(0, row - page)), focusedColumn_, modifiers); break;
    case Qt::Key_PageDown: MoveFocusTo(RowAt(std::min(last, row + page)), focusedColumn_, modifiers); break;
    case Qt::Key_Home: MoveFocusTo(RowAt(0), focusedColumn_, modifiers); break;
    case Qt::Key_End: MoveFocusTo(RowAt(last), focusedColumn_, modifiers); break;
    case Qt::Key_Left:
      if (!focused_) break;
      // Left first moves to an earlier column, then collapses, then goes to the parent.
      if (focusedColumn_ > 0) {
        MoveFocusedColumn(-1);
      } else if (focused_->Expanded) {
        SetExpanded(focused_, false);
      } else if (focused_->Parent != root_.get()) {
        MoveFocusTo(focused_->Parent, focusedColumn_, Qt::NoModifier);
      }
      break;
    case Qt::Key_Right:
      if (!focused_) break;
      // Right moves to a later column, then expands, but does not step into the children.
      if (focusedColumn_ + 1 < client_.ColumnCount(focused_)) {
        MoveFocusedColumn(1);
      } else if (!focused_->Expanded) {
        SetExpanded(focused_, true);
      }
      break;
    // SetExpanded ignores a null focused_.
    case Qt::Key_Plus: SetExpanded(focused_, true); break;
    case Qt::Key_Minus: SetExpanded(focused_, false); break;
    case Qt::Key_Space:
      if (focused_ && (modifiers & Qt::ControlModifier)) Select(focused_, !focused_->Selected);
      break;
    // Other keys go to the base class; the keys handled above are accepted below.
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
}

void TBrowserTree::wheelEvent(QWheelEvent* event) {
  // The client may take the wheel turn; otherwise it scrolls.
  if (client_.WheelTurned(*event)) return;
  QAbstractScrollArea::wheelEvent(event);
}

void TBrowserTree::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Keyboard) {
    // From the keyboard no node is given and the flag says so; from the mouse, the node under the
    // pointer, null below the last row.
    client_.ContextMenuAt(nullptr, true, event->globalPos());
  } else {
    client_.ContextMenuAt(NodeAtY(event->pos().y()), false, event->globalPos());
  }
}

bool TBrowserTree::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
  auto* help = static_cast<QHelpEvent*>(event);
  TBrowserNode* node = NodeAtY(help->pos().y());
  const int contentX = help->pos().x() + HorizontalOffset();
  QString hint;
  if (node) {
    const int indent = Indent(node);
    const int column = client_.HitColumn(node, contentX, indent);
    // The hint is asked for with the width of the cell under the pointer.
    for (const TRowCell& cell : client_.RowCells(node, indent))
      if (cell.Column == column) hint = client_.CellHint(node, column, cell.Right - cell.Left);
  }
  if (hint.isEmpty()) {
    // An empty hint hides any tooltip shown; the event counts as handled either way.
    QToolTip::hideText();
  } else {
    QToolTip::showText(help->globalPos(), hint, viewport());
  }
  return true;
}

}  // namespace kyt
