// An operator's task through the window against a simulated node on real sockets: open the node's
// setup window, change port 2's protocol and universe, and see the node confirm each change.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

#include "connections/register_connections.h"
#include "kyt/kyt_boxes.h"
#include "kyt/register_kyt.h"
#include "loopback_only.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_udp_socket.h"
#include "platform/steady_clock.h"
#include "qt_app_test.h"
#include "ui/controls/up_down.h"
#include "ui/frames/kyt_frame.h"
#include "ui/frames/kyt_port_frame.h"
#include "ui/images/image_data.h"
#include "ui/main_window/kyt_browser_app.h"
#include "ui/windows/object_windows.h"

namespace kyt {
namespace {

// The MAC of the single KYT2-10 that kytsim runs here.
const MacAddress kFirstKyt2Mac{0x02, 0x4B, 0x59, 0x10, 0x00, 0x01};

class WindowWithKytsimTest : public platform::QtAppTest {
 protected:
  // Widgets need a QApplication, not the fixture's core application.
  static void SetUpTestSuite() {
    // argc and argv are static because QApplication keeps references to them for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "window_with_kytsim";
    static char* argv[] = {name, nullptr};
    application = new QApplication(argc, argv);
    // Test mode points QStandardPaths at test locations, so the window's settings stay apart from
    // the user's own.
    QStandardPaths::setTestModeEnabled(true);
    RegisterConnectionTypes();
    RegisterKytTypes();
  }
  static void TearDownTestSuite() {
    delete application;
    application = nullptr;
  }

  void SetUp() override {
    if (!platform::OnlyLoopbackInterfaces()) GTEST_SKIP() << platform::kNeedsPrivateNetwork;
    // One KYT2-10 with a 100 ms interval; the window is built only after kytsim prints "ready".
    kytsim_.start(KYTSIM_PATH, {"--kyt2", "1", "--interval", "100"});
    ASSERT_TRUE(kytsim_.waitForStarted(5000));
    ASSERT_TRUE(WaitFor([this] { return ReadPastLine(kytsim_, "ready"); }));
    window_ = std::make_unique<TKytMainWindow>(
        pictures_, TAppPlatform{dispatcher_, timers_, sockets_, clock_, Ipv4Address(127, 0, 0, 1), {}, {},
                                KytReadPacing, {}, {}, {}, {}});
    window_->show();
  }

  void TearDown() override {
    // The window is destroyed before kytsim is stopped.
    window_.reset();
    if (kytsim_.state() != QProcess::NotRunning) {
      kytsim_.terminate();
      kytsim_.waitForFinished(5000);
    }
  }

  // Null until the collection has heard this MAC, or if what it found is not a TKytBox.
  TKytBox* Node() const { return dynamic_cast<TKytBox*>(window_->Boxes().FindByMac(kFirstKyt2Mac)); }

  static inline QApplication* application = nullptr;
  platform::QtDispatcher dispatcher_;
  platform::QtTimerFactory timers_;
  platform::QtUdpSocketFactory sockets_;
  platform::SteadyClock clock_;
  TImagedata pictures_;
  QProcess kytsim_;
  std::unique_ptr<TKytMainWindow> window_;
};

TEST_F(WindowWithKytsimTest, ChangingPortTwosProtocolAndUniverseInTheSetupWindowIsConfirmedByTheNode) {
  ASSERT_TRUE(WaitFor([this] { return Node() && Node()->SettingsReceived(); }));
  TKytBox& node = *Node();
  // Opens the node's setup window. Widgets are then found by object name, and PortFrames().at(1)
  // is port 2.
  window_->EditorWindows().OpenEditor(node, 0);
  QWidget* setup = window_->EditorWindows().EditorOf(node);
  ASSERT_NE(setup, nullptr);
  auto* frame = dynamic_cast<TKytFrame*>(setup->findChild<QWidget*>("KytFrame"));
  ASSERT_NE(frame, nullptr);
  TKytPortFrame& port2 = *frame->PortFrames().at(1);
  auto& protocol = *port2.findChild<QComboBox*>("ComboBox1");
  auto& universe = *port2.findChild<QLineEdit*>("Edit2");
  auto& state = *port2.findChild<QLabel*>("EditState");
  ASSERT_EQ(protocol.currentText(), "Art-Net");
  ASSERT_EQ(universe.text(), "2");

  const int showNet = protocol.findText("ShowNet");
  // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so the
  // test emits it to stand for the operator's pick.
  protocol.setCurrentIndex(showNet);
  emit protocol.activated(showNet);
  // The combo box keeps showing the reported protocol until the node's reply confirms the change,
  // and the EditState label is visible while an edit is pending.
  EXPECT_EQ(protocol.currentText(), "Art-Net");  // until the node says otherwise
  ASSERT_TRUE(WaitFor([&] { return protocol.currentText() == "ShowNet" && state.isHidden(); }))
      << state.text().toStdString();

  // One step up moves the shown universe from 2 to 3.
  port2.findChild<TUpDown*>("Universe1")->Step(1);
  ASSERT_TRUE(WaitFor([&] { return universe.text() == "3" && state.isHidden(); })) << state.text().toStdString();
  // The reported field holds 2 while the window shows 3, one more than the stored value.
  EXPECT_EQ(node.Ports()[1].Reported.Universe, 2);
  EXPECT_EQ(node.ReportedProtocol(1), 9);
}

}  // namespace
}  // namespace kyt
