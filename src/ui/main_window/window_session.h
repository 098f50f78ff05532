#pragma once
// What the main window shows that comes back at the next start, kept in one settings file in the
// user's configuration folder: the window's size and place, the tree's zoom and open rows, the
// column widths the user chose (per row class), and what was last typed in the Set row.
#include <QSettings>
#include <filesystem>
#include <string>

namespace kyt {

class TKytMainWindow;

class TWindowSession {
 public:
  explicit TWindowSession(const std::filesystem::path& file);

  // Puts back what was kept, and from now on keeps each column width the user chooses. Call it
  // once the window's rows exist; a window without a kept size opens at `firstSize`.
  void Restore(TKytMainWindow& window, QSize firstSize);
  // Keeps what the window shows now; called as the window closes.
  void Save(TKytMainWindow& window);
  // The name of the interface the user chose last; empty for the system's choice.
  std::string RememberedInterface() const;
  void RememberInterface(const std::string& name);

 private:
  QSettings settings_;
};

}  // namespace kyt
