#pragma once
// The utility's main window for benchmarks: on Qt's timers, dispatcher and steady clock, painting
// offscreen, with the sockets the benchmark chooses (the in-memory network or real loopback).
#include <chrono>
#include <memory>
#include <vector>

#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_timer.h"
#include "platform/steady_clock.h"
#include "ui/images/image_data.h"
#include "ui/main_window/kyt_browser_app.h"

class QApplication;

namespace kyt::bench {

using Clock = std::chrono::steady_clock;

inline double MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The application for a window benchmark, started in main: on the offscreen platform unless told
// otherwise, with the classes registered.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

class WindowRig {
 public:
  explicit WindowRig(platform::UdpSocketFactory& sockets);
  ~WindowRig();

  TKytMainWindow& Window() { return *window_; }

 private:
  platform::QtDispatcher dispatcher_;
  platform::QtTimerFactory timers_;
  platform::SteadyClock clock_;
  TImagedata pictures_;
  std::unique_ptr<TKytMainWindow> window_;
};

// Runs the Qt event loop for this long.
void RunEventLoopFor(std::chrono::milliseconds duration);

// This process's resident size in KB; -1 when the system does not tell.
long ResidentKb();

// The value at fraction q (0..1) of the sorted samples; 0 for none.
double Quantile(std::vector<double> samples, double q);

}  // namespace kyt::bench
