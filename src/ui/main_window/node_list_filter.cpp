/*
 * Filters the browser's node rows by the typed text. The constructor installs a predicate that
 * NodeMatchesFilter decides for node rows. Each text change stores the text and makes the browser
 * apply the filter again, and name or data notifications judge the changed node again.
 */
#include "ui/main_window/node_list_filter.h"

#include "kyt/kyt_box.h"
#include "kyt/node_filter.h"
#include "model/announce.h"
#include "notify/listener_registry.h"
#include "ui/browser/vorn_browser.h"

namespace kyt {

TNodeListFilter::TNodeListFilter(TVornBrowser& browser, TListenerRegistry& listeners, QWidget* parent)
    : QLineEdit(parent), browser_(browser), listeners_(listeners) {
  setObjectName("NodeFilter");
  setPlaceholderText(Placeholder);
  setClearButtonEnabled(true);
  browser_.SetNodeFilter([this](TVornObject* object, bool& visible, std::uint8_t&) {
    // Rows that are not nodes keep the visibility the browser gave them.
    if (auto* node = dynamic_cast<TCustomKytBox*>(object)) visible = NodeMatchesFilter(*node, text_);
    return true;
  });
  connect(this, &QLineEdit::textChanged, this, &TNodeListFilter::Apply);
  listeners_.RegisterListener(this);
}

TNodeListFilter::~TNodeListFilter() {
  listeners_.UnregisterListener(this);
  // The installed predicate captures this, so it is replaced by an empty one.
  browser_.SetNodeFilter({});
}

void TNodeListFilter::Apply(const QString& text) {
  text_ = text.toStdString();
  browser_.ReapplyFilter();
}

void TNodeListFilter::HandleNotification(const TListenerMessage& message) {
  // While the box is empty nothing is judged again.
  if (text_.empty() || (message.Msg != vnNameChanged && message.Msg != vnDataChanged)) return;
  auto* node = dynamic_cast<TCustomKytBox*>(message.Obj);
  if (!node) return;
  if (TBrowserNode* row = browser_.FindNode(node)) browser_.Tree()->SetNodeVisible(row, NodeMatchesFilter(*node, text_));
}

}  // namespace kyt
