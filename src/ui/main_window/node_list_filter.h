#pragma once
// The node list's filter box: as the user types, the nodes whose name, MAC, IP address, model or
// firmware contain the text stay listed and the others are hidden. A node that reports a change is
// judged again, so the list stays right while the nodes report.
#include <QLineEdit>
#include <string>

#include "notify/listener.h"

namespace kyt {

class TListenerRegistry;
class TVornBrowser;

class TNodeListFilter final : public QLineEdit, public TListener {
 public:
  static constexpr const char* Placeholder = "Filter nodes: name, MAC, IP, model or firmware";

  // Installs itself as the browser's node filter; the browser outlives it.
  TNodeListFilter(TVornBrowser& browser, TListenerRegistry& listeners, QWidget* parent = nullptr);
  ~TNodeListFilter() override;

  void HandleNotification(const TListenerMessage& message) override;

 private:
  void Apply(const QString& text);

  TVornBrowser& browser_;
  TListenerRegistry& listeners_;
  std::string text_;
};

}  // namespace kyt
