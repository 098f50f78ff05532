#pragma once
// What every property frame needs from the window that shows it: the notification layer its field
// controls listen to, the timers its browsers repaint with and the picture lists. None is owned.
namespace kyt {

namespace platform {
class TimerFactory;
}  // namespace platform

class TImagedata;
class TListenerRegistry;
class TStatuslist;

struct TFrameContext {
  TListenerRegistry& Listeners;
  TStatuslist& StatusList;
  platform::TimerFactory& Timers;
  const TImagedata* Images = nullptr;
};

}  // namespace kyt
