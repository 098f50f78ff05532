#pragma once
// The windows the object menus open over a main window: "Edit" shows the object's property frame
// in a window of its own (one per object, brought to the front when asked again), "Explore" opens a
// browser window on the object, "Show Block content" a monitor of a DMX block's levels (one per
// block, likewise). An editor window closes itself once its object is deleted, after
// the notification that told it so has been handled.
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "model/object_menu.h"

namespace kyt {

class TFrameRegistry;
class TUniverseMonitors;

class TObjectWindows final : public TWindowFactory {
 public:
  // Frames come from `frames`, which outlives this and the windows.
  TObjectWindows(QWidget& owner, const TFrameRegistry& frames);
  // Closes the editor and browser windows, which refer to their objects.
  ~TObjectWindows() override;
  TObjectWindows(const TObjectWindows&) = delete;
  TObjectWindows& operator=(const TObjectWindows&) = delete;

  // Whether the object names a frame the registry can make.
  bool HasEditor(TVornObject& object) override;
  void OpenEditor(TVornObject& object, int mode) override;
  void Explore(TVornObject& object) override;
  void Track(TVornObject&) override {}
  // Opens the monitor of a DMX block; other objects have no content to show.
  void ShowContent(TVornObject& object) override;

  // The object's open editor window, if any.
  QWidget* EditorOf(const TVornObject& object) const;
  TUniverseMonitors& Monitors() const { return *monitors_; }

 private:
  QWidget* MakeEditor(TVornObject& object);

  QWidget& owner_;
  const TFrameRegistry& frames_;
  std::map<const TVornObject*, QPointer<QWidget>> editors_;
  std::vector<QPointer<QWidget>> browsers_;
  std::unique_ptr<TUniverseMonitors> monitors_;
};

}  // namespace kyt
