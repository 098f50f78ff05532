#pragma once
// The base of every property frame: a panel that shows and edits one object.
//
// Binding: SetObject(object) binds the frame (it registers as a change listener, binds the
// field-bound controls placed on it to the object and calls RefreshFromObject); SetObject(nullptr)
// empties it. Rebinding to another object is the same call. OnObjectChanged is told after every
// change of the bound object, whoever made it.
//
// Lifetime: the frame never owns its object. When the object, or any object it lies inside, is
// about to be deleted, the frame empties itself before the object goes (and tells OnObjectChanged);
// when the object is replaced (vnExchanged) the frame follows the replacement. So a frame never
// points at a freed object.
//
// Descendants lay out the properties: override RefreshFromObject to fill the frame from the object
// (dataOnly: only values changed, the layout stays).
#include <QFrame>
#include <functional>
#include <string>

#include "model/ui_hooks.h"
#include "notify/listener.h"
#include "ui/props/frame_context.h"

namespace kyt {

class TVornObject;

class TPropsFrame : public QFrame, public TListener {
  Q_OBJECT

 public:
  explicit TPropsFrame(const TFrameContext& context, QWidget* parent = nullptr);
  ~TPropsFrame() override;

  TVornObject* Object() const { return object_; }
  void SetObject(TVornObject* object);
  // Told with the frame after the bound object changed (also when it emptied).
  std::function<void(TPropsFrame& frame)> OnObjectChanged;

  // "ClassName=<the frame's class>,ObjectClass=<the object's type id, 0 when empty>".
  std::string GetDescription() const;
  // The key this frame was made for (set by the frame registry).
  TFrameClass FrameClass() const { return frameClass_; }
  void SetFrameClass(TFrameClass frameClass) { frameClass_ = frameClass; }

  void HandleNotification(const TListenerMessage& message) override;
  bool IsBeingDestroyed() const override { return destroying_; }

 protected:
  // Fills the frame from the object (none: empties it); dataOnly when only values changed.
  virtual void RefreshFromObject(TVornObject*, bool /*dataOnly*/) {}
  // Binds the field-bound controls on the frame (not those of frames inside it) to the object.
  virtual void BindControls();
  virtual void ObjectReplaced(TVornObject* oldObject, TVornObject* newObject);
  // A frame alone in a window gives the window the object's caption.
  void UpdateCaption();
  const TFrameContext& Context() const { return context_; }
  // Raised while the frame refreshes itself from its object.
  int UpdateDepth() const { return updateDepth_; }

  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Refresh(bool dataOnly);

  TFrameContext context_;
  TVornObject* object_ = nullptr;
  TFrameClass frameClass_ = TFrameClass::None;
  int updateDepth_ = 0;
  bool destroying_ = false;
};

}  // namespace kyt
