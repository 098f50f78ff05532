#pragma once
// The makers of property frames by the key objects answer in PropertyFrameClass: the user
// interface's side of "which frame shows this object". A window that shows frames holds one
// registry; the standard frames are registered by RegisterStandardFrames, others (the node frames)
// by whoever provides them.
#include <functional>
#include <map>

#include "model/ui_hooks.h"
#include "ui/props/frame_context.h"

class QWidget;

namespace kyt {

class TPropsFrame;
class TVornObject;

class TFrameRegistry {
 public:
  // Makes an empty frame for the object under the parent; it may hook the frame's OnObjectChanged.
  using TMaker = std::function<TPropsFrame*(const TFrameContext& context, TVornObject& object, QWidget* parent)>;

  explicit TFrameRegistry(const TFrameContext& context) : context_(context) {}

  void Register(TFrameClass frameClass, TMaker maker) { makers_[frameClass] = std::move(maker); }
  bool Has(TFrameClass frameClass) const { return makers_.count(frameClass) > 0; }
  // Whether the object has a frame that can be made here.
  bool HasFrameFor(TVornObject& object) const;
  // A new, still unbound frame of the class for the object (CreatePropsFrame); none without a maker.
  TPropsFrame* CreatePropsFrame(TFrameClass frameClass, TVornObject& object, QWidget* parent) const;
  const TFrameContext& Context() const { return context_; }

 private:
  TFrameContext context_;
  std::map<TFrameClass, TMaker> makers_;
};

// The frame of all properties, and the two-browser frame of Ethernet output protocols.
void RegisterStandardFrames(TFrameRegistry& registry);

// What a window shows in place of an object, when it shows something else (or none: the object).
using TFrameTransform = std::function<TVornObject*(TVornObject* object)>;

// Puts the frame the object asks for into the panel, reusing the panel's frame when it is of the
// same class; none (and an empty panel) when the object is none or has no frame here.
TPropsFrame* ShowPropsFrame(TVornObject* object, const TFrameRegistry& registry, QWidget& panel,
                            const TFrameTransform& transform = {});

}  // namespace kyt
