/*
 * Keeps the main window's state in one INI-format QSettings file. Restore reads it back into the
 * window, its browser tree and child widgets found by object name, and Save writes the same keys
 * from them and then syncs the file. Column widths are handled differently: Restore installs a
 * width lookup and a resize callback on the browser, so each width is read and written per class
 * and column as it is needed or changed. Both callbacks capture `this`, so the session must
 * outlive the browser's use of them. Open rows are stored as caption paths and reopened by
 * matching captions level by level.
 */
#include "ui/main_window/window_session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStringList>
#include <vector>

#include "model/class_registry.h"
#include "model/vorn_object.h"
#include "ui/browser/vorn_browser.h"
#include "ui/main_window/kyt_browser_app.h"

namespace kyt {
namespace {

constexpr const char* GeometryKey = "Window/Geometry";
constexpr const char* ZoomKey = "Window/Zoom";
constexpr const char* OpenRowsKey = "Window/OpenRows";
constexpr const char* SplitterKey = "Window/EventLogSplitter";
constexpr const char* EventLogShownKey = "Window/EventLogShown";
constexpr const char* SetRowKey = "SetRow/";
constexpr const char* InterfaceKey = "Network/Interface";
// The line edits are looked up by these object names and stored under "SetRow/" plus the name, so
// each entry must match a child's object name exactly, including case.
constexpr const char* SetRowFields[] = {"MacAddress", "Ip1", "Ip2", "Ip3", "IP4"};

// Rows of one class share their widths, so the key is the class's registered name.
QString WidthKey(TVornObject* object, int column) {
  const std::int32_t typeId = object->TypeId();
  // With a type id of 0 the name comes from the object's dynamic type instead, so width keys still
  // differ from class to class.
  const std::string name = typeId != 0 ? TypeName(typeId) : ClassNameOf(typeid(*object));
  // A class name N and column 2 give the key "Columns/N/2".
  return QString("Columns/%1/%2").arg(QString::fromStdString(name)).arg(column);
}

// A row is named by the captions of its objects from the top row down.
QStringList PathOf(const TBrowserNode* node) {
  QStringList path;
  // The loop stops at the node without a parent, so the root's caption is never part of a path,
  // and a top-level row gives a one-element list.
  for (; node && node->Parent; node = node->Parent) path.prepend(QString::fromStdString(node->Object->GetName()));
  return path;
}

// The walk is depth-first with each parent before its children, which is the order Restore needs
// to reopen them. A collapsed row ends the walk down its branch, so open rows under it are not
// kept.
void CollectOpenRows(const TBrowserNode& node, QVariantList& rows) {
  for (const auto& child : node.Children) {
    if (!child->Expanded || !child->Object) continue;
    rows.push_back(PathOf(child.get()));
    CollectOpenRows(*child, rows);
  }
}

// Matches one caption per level from the root, expanding each match; if two siblings share a
// caption, the last one wins. The first caption without a match ends the walk, and the rows opened
// above it stay open.
void OpenRow(TBrowserTree& tree, const QStringList& path) {
  TBrowserNode* node = tree.RootNode();
  for (const QString& name : path) {
    TBrowserNode* next = nullptr;
    for (const auto& child : node->Children)
      if (child->Object && QString::fromStdString(child->Object->GetName()) == name) next = child.get();
    if (!next) return;  // the row is not there (yet)
    tree.SetExpanded(next, true);
    node = next;
  }
}

}  // namespace

TWindowSession::TWindowSession(const std::filesystem::path& file)
    : settings_(QString::fromStdString(file.string()), QSettings::IniFormat) {}

void TWindowSession::Restore(TKytMainWindow& window, QSize firstSize) {
  TVornBrowser& browser = window.VornBrowser();
  // Gives none when the key is missing or not a number, so the browser keeps its own width for
  // that column.
  browser.SetWidthMemory([this](TVornObject* object, int column) -> std::optional<std::int32_t> {
    bool ok = false;
    const int width = settings_.value(WidthKey(object, column)).toInt(&ok);
    return ok ? std::optional<std::int32_t>(width) : std::nullopt;
  });
  browser.OnColumnResized = [this](TVornObject* object, int column, std::int32_t width) {
    settings_.setValue(WidthKey(object, column), width);
  };
  // restoreGeometry fails on an empty byte array, as at the first start, and the window then takes
  // firstSize.
  if (!window.restoreGeometry(settings_.value(GeometryKey).toByteArray())) window.resize(firstSize);
  if (settings_.contains(ZoomKey)) browser.SetZoom(settings_.value(ZoomKey).toInt());
  // Each stored path is opened in saved order, parents first, so a child's row can be found once
  // its parent is expanded.
  for (const QVariant& row : settings_.value(OpenRowsKey).toList()) OpenRow(*browser.Tree(), row.toStringList());
  if (auto* splitter = window.findChild<QSplitter*>("EventLogSplitter"))
    splitter->restoreState(settings_.value(SplitterKey).toByteArray());
  if (auto* shown = window.findChild<QPushButton*>("ShowEventLog"); shown && settings_.contains(EventLogShownKey))
    shown->setChecked(settings_.value(EventLogShownKey).toBool());
  for (const char* field : SetRowFields) {
    if (auto* edit = window.findChild<QLineEdit*>(field); edit && settings_.contains(QString(SetRowKey) + field))
      edit->setText(settings_.value(QString(SetRowKey) + field).toString());
  }
}

std::string TWindowSession::RememberedInterface() const {
  return settings_.value(InterfaceKey).toString().toStdString();
}

void TWindowSession::RememberInterface(const std::string& name) {
  settings_.setValue(InterfaceKey, QString::fromStdString(name));
}

void TWindowSession::Save(TKytMainWindow& window) {
  TVornBrowser& browser = window.VornBrowser();
  settings_.setValue(GeometryKey, window.saveGeometry());
  settings_.setValue(ZoomKey, browser.Zoom());
  QVariantList openRows;
  CollectOpenRows(*browser.Tree()->RootNode(), openRows);
  settings_.setValue(OpenRowsKey, openRows);
  if (auto* splitter = window.findChild<QSplitter*>("EventLogSplitter")) settings_.setValue(SplitterKey, splitter->saveState());
  if (auto* shown = window.findChild<QPushButton*>("ShowEventLog")) settings_.setValue(EventLogShownKey, shown->isChecked());
  for (const char* field : SetRowFields)
    if (auto* edit = window.findChild<QLineEdit*>(field)) settings_.setValue(QString(SetRowKey) + field, edit->text());
  // Writes the file at once instead of leaving it to QSettings, which matters because Save runs as
  // the window closes.
  settings_.sync();
}

}  // namespace kyt
