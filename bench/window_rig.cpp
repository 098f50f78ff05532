/*
 * Starts the Qt application for window benchmarks and builds the main window on its own Qt
 * dispatcher, timers, steady clock and pictures. It also provides helpers to run the event loop
 * for a while, to read resident memory from /proc, and to pick a quantile from timing samples.
 */
#include "window_rig.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "connections/register_connections.h"
#include "kyt/kyt_boxes.h"
#include "kyt/register_kyt.h"

namespace kyt::bench {

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
  // The platform must be chosen before QApplication is constructed, and a platform already set in
  // the environment is kept; the classes are registered before the application exists.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  RegisterConnectionTypes();
  RegisterKytTypes();
  return std::make_unique<QApplication>(argc, argv);
}

WindowRig::WindowRig(platform::UdpSocketFactory& sockets)
    : window_(std::make_unique<TKytMainWindow>(pictures_,
                                               TAppPlatform{dispatcher_, timers_, sockets, clock_, {}, {}, {}, KytReadPacing, {}, {}, {}})) {
  window_->resize(1000, 700);
  window_->show();
}

WindowRig::~WindowRig() = default;

void RunEventLoopFor(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec();
}

long ResidentKb() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

double Quantile(std::vector<double> samples, double q) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // Nearest rank by rounding: with 5 samples and q = 0.9, 0.9 × 4 = 3.6 rounds to index 4. The
  // samples arrive by value, so the caller's order is kept.
  const auto index = static_cast<std::size_t>(std::lround(q * static_cast<double>(samples.size() - 1)));
  return samples[index];
}

}  // namespace kyt::bench
