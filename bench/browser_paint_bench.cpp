// Browser painting: one full paint of the view (rendered offscreen into an image) with 50 and with
// 5,000 rows under the root. Only the rows on screen are painted and watched, so both should cost
// about the same; the closing line prints the ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_runner.h"
#include "model/real_time.h"
#include "model/vorn_object.h"
#include "notify/notification_center.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/manual_clock.h"
#include "ui/browser/vorn_browser.h"
#include "ui/images/image_data.h"

namespace {

using namespace kyt;

// Both counts are rows under the root; the closing line divides the paint time at ManyRows by the
// time at FewRows.
constexpr int FewRows = 50;
constexpr int ManyRows = 5000;

// A row like a node's: a name, a few texts and numbers, and a status cell watching two bits.
class TNodeLikeRow : public TRealTime {
 public:
  std::uint16_t Universe = 7;
  std::uint16_t Subnet = 2;

  // Eight column definitions: Name, Type, Position and Caption, then a Subnet and a Universe
  // column for each of the two ports, titled with the port numbers 1 and 2.
  int GetParamDefs(TLParamDef& list, const TParamsOpt&) override {
    int n = 0;
    AddParamDef(list, 0, FK_Text, 0, "Name", 200);
    AddParamDefNext(list, n, FK_Special, 1105, "Type", 120);
    AddParamDefNext(list, n, FK_Integer, 0, "Position", 60);
    AddParamDefNext(list, n, FK_Special, 1101, "Caption", 160, 0, 0x3);
    for (int port = 0; port < 2; ++port) {
      AddParamDefNext(list, n, FK_Word, 1, std::to_string(port + 1) + ":Subnet", 50);
      AddParamDefNext(list, n, FK_Word, 2, std::to_string(port + 1) + ":Universe", 50);
      list.back().OneBased = 1;
    }
    return n + 1;
  }
  // Both ports' Subnet columns read the one Subnet member, and both Universe columns read the one
  // Universe member; any other field goes to TRealTime.
  void* FieldAddress(TSFieldKind kind, std::int32_t fieldId) override {
    if (kind == FK_Word && fieldId == 1) return &Subnet;
    if (kind == FK_Word && fieldId == 2) return &Universe;
    return TRealTime::FieldAddress(kind, fieldId);
  }
};

struct PaintRig {
  // The notification layer is installed before the browser takes its listener list. The browser is
  // sized and shown so its viewport matches the 1000 by 700 image, and the root has all its rows
  // before SetRootObject.
  explicit PaintRig(int rows) {
    center.InstallNotification();
    browser = std::make_unique<TVornBrowser>(center.Listeners(), center.StatusList(), timers);
    browser->SetImages(&pictures.VornNetImages(), &pictures.StateImages());
    browser->SetWithColumns(true);
    browser->resize(1000, 700);
    browser->show();
    root = MakeOwned<TNodeLikeRow>();
    root->SetName("Nodes");
    root->EnsureSubObjects();
    for (int i = 0; i < rows; ++i) {
      auto* row = Create<TNodeLikeRow>();
      row->SetName("Node " + std::to_string(i));
      root->AttachSub(row, -1);
    }
    browser->SetRootObject(root.get());
  }
  // Without the explicit resets, root, which is declared after browser, would be destroyed first
  // while the browser still held it. The notification layer is uninstalled last.
  ~PaintRig() {
    browser.reset();
    root.reset();
    center.UninstallNotification();
  }
  void Paint() { browser->Tree()->viewport()->render(&image); }

  platform::FakeDispatcher dispatcher;
  TNotificationCenter center{dispatcher};
  platform::ManualClock clock;
  platform::FakeTimerQueue timers{clock};
  TImagedata pictures;
  std::unique_ptr<TVornBrowser> browser;
  Owned<TNodeLikeRow> root;
  QImage image{1000, 700, QImage::Format_ARGB32_Premultiplied};
};

void BM_PaintView(benchmark::State& state) {
  PaintRig rig(static_cast<int>(state.range(0)));
  // One untimed paint, so the timed loop starts from a view that has already been painted once.
  rig.Paint();
  for (auto _ : state) {
    rig.Paint();
    // Keeps the rendered pixels observed so that the paint is not optimised away.
    benchmark::DoNotOptimize(rig.image.constBits());
  }
  // The visible item count divided by eight, the number of column definitions each row gives.
  state.counters["rows_on_screen"] = static_cast<double>(rig.browser->VisibleItems().Count()) / 8;
}
BENCHMARK(BM_PaintView)->Arg(FewRows)->Arg(ManyRows)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is built, since the platform plugin is chosen then; a platform the
  // caller has already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kyt::bench::RatioReporter reporter;
  if (!kyt::bench::RunBenchmarks(argc, argv, &reporter)) return 1;

  // Both times are in microseconds per paint.
  const auto runName = [](int rows) { return "BM_PaintView/" + std::to_string(rows); };
  // No line is printed when either run failed or the fewer-row run measured no time.
  if (const auto times = reporter.Compare(runName(ManyRows), runName(FewRows))) {
    std::printf("\nOne paint of the view, CPU time: %d rows %.0f us, %d rows %.0f us; ratio %.2f (1 = cost follows the "
                "rows on screen)\n",
                FewRows, times->Reference, ManyRows, times->Measured, times->Ratio());
  }
  return 0;
}
