#pragma once
// A window that browses any object: the header strip with the object's caption, the browser on it
// and, when shown, the object panel with the property frame of the focused row's object.
//
// Lifetime: the window frees itself when closed. It follows its root: when the root (or anything it
// lies inside) is deleted, the header and the browser empty and the window closes itself, after
// the notification that told it so has been handled. A window that owns its root announces the
// root's deletion and frees it when the window goes.
#include <QWidget>
#include <cstdint>

#include "ui/browser/vorn_browser.h"
#include "ui/props/frame_registry.h"

class QAction;
class QSplitter;

namespace kyt {

class TObjectBrowserHeader;

class TGeneralBrowser final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* EmptyCaption = "Empty";

  // Frames for the object panel come from `frames`, which outlives the window.
  explicit TGeneralBrowser(const TFrameRegistry& frames, QWidget* parent = nullptr);
  ~TGeneralBrowser() override;

  TVornObject* Root() const { return browser_->RootObject(); }
  // Shows the object (none: "Empty") in the header and the browser, titled with its caption.
  void SetRoot(TVornObject* root);
  void SetOwnsRoot(bool owns) { ownsRoot_ = owns; }
  // Shows or hides the object panel; shown, it holds the frame of the focused row's object.
  void ShowObjectPanel(bool on);
  bool ObjectPanelShown() const;
  // What the object panel shows in place of the focused object.
  void SetTransform(TFrameTransform transform) { transform_ = std::move(transform); }

  TVornBrowser& Browser() const { return *browser_; }
  TObjectBrowserHeader& Header() const { return *header_; }
  QWidget& ObjectPanel() const { return *panel3_; }
  // The checkable "Stay On Top" entry of the header's menu.
  QAction* StayOnTopAction() const { return stayOnTop_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FollowHeader();
  void FocusChanged();
  void SetStayOnTop(bool on);
  // The browser's filter: every object is shown; asked with none, the root has gone.
  bool IncludeObject(TVornObject* object, bool& visible, std::uint8_t& checkType);

  const TFrameRegistry& frames_;
  QSplitter* splitter_;
  QWidget* objectPanel_;
  QWidget* panel3_;
  TObjectBrowserHeader* header_;
  TVornBrowser* browser_;
  QAction* stayOnTop_;
  TFrameTransform transform_;
  // Compared with, never followed: the object whose frame the panel shows.
  const TVornObject* lastShown_ = nullptr;
  bool ownsRoot_ = false;
  bool hadRoot_ = false;
  bool destroying_ = false;
};

// OpenBrowserWindow's flags.
inline constexpr int obOwnsRoot = 1;         // the window frees the root when it goes
inline constexpr int obShowObjectPanel = 2;  // the object panel is shown from the start
inline constexpr int obNeverModal = 4;       // shown without a modal loop even while a modal window is open

// Opens a browser window on the root over `owner`. While a modal window is open (and without
// obNeverModal) the window is shown modally as a tool window instead, freed when it closes, and
// the answer is none; otherwise the shown window.
TGeneralBrowser* OpenBrowserWindow(const TFrameRegistry& frames, QWidget* owner, TVornObject* root, int flags,
                                   TGetPdef getPDef = {}, TVornBrowser::TAddBrowserProc addProc = {});

}  // namespace kyt
