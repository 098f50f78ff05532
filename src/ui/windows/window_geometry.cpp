/*
 * Stores each window's geometry in QSettings under a key built from its object name, so windows
 * sharing a name share one entry.
 */
#include "ui/windows/window_geometry.h"

#include <QEvent>
#include <QObject>
#include <QSettings>
#include <QWidget>

namespace kyt {
namespace {

QString KeyOf(const QWidget& window) { return "Windows/" + window.objectName() + "/Geometry"; }

// Saves the watched window's geometry whenever it is hidden, which closing does too.
class TGeometryKeeper final : public QObject {
 public:
  // As the window's child the keeper is freed with it.
  explicit TGeometryKeeper(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) {
      const auto& window = static_cast<const QWidget&>(*watched);
      QSettings().setValue(KeyOf(window), window.saveGeometry());
    }
    // Returning false lets the hide event go on to the window.
    return false;
  }
};

}  // namespace

void RememberGeometry(QWidget& window) {
  const QByteArray saved = QSettings().value(KeyOf(window)).toByteArray();
  // An empty value means nothing was stored, so the window keeps its own geometry.
  if (!saved.isEmpty()) window.restoreGeometry(saved);
  new TGeometryKeeper(window);
}

}  // namespace kyt
