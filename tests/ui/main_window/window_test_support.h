#pragma once
// The main window on the in-memory network, with fake timers on a manual clock: the fixture of the
// tests that drive the whole window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QCoreApplication>
#include <QImage>
#include <QStandardPaths>

#include <filesystem>
#include <memory>
#include <optional>

#include "connections/register_connections.h"
#include "dashard/register_dashard.h"
#include "kyt/register_kyt.h"
#include "midi/midi_devices.h"
#include "consoles/register_consoles.h"
#include "midi/register_midi.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/fake/fake_midi_backend.h"
#include "platform/fake/fake_network.h"
#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/manual_clock.h"
#include "ui/browser/row_layout.h"
#include "ui/browser/vorn_browser.h"
#include "ui/images/image_data.h"
#include "ui/main_window/kyt_browser_app.h"
#include "usb_dmx/register_usb_dmx.h"
#include "usb_dmx/usb_dmx_devices.h"
#include "../widget_application.h"

namespace kyt::test {

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
    // Windows remember their geometry in the settings: the test folder, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    RegisterConnectionTypes();
    RegisterKytTypes();
    RegisterMidiTypes();
    RegisterUsbDmxTypes();
    RegisterDasHardTypes();
    RegisterConsoleTypes();
  }

  void TearDown() override { window.reset(); }

  void OpenWindow() {
    window = std::make_unique<TKytMainWindow>(pictures,
                                              TAppPlatform{dispatcher, timers, network, clock, {}, {}, {}, {}, outputsFile, &midi,
                                                           openUsbBoxes, sessionFile, loadDasHard});
    window->show();
    QCoreApplication::processEvents();
  }

  // Chooses the entry of the object row's context menu.
  void ChooseFromMenu(const TVornObject& object, const QString& caption) {
    TVornBrowser& browser = window->VornBrowser();
    const auto top = browser.Tree()->RowTop(browser.FindNode(&object));
    ASSERT_TRUE(top.has_value());
    QWidget* viewport = browser.Tree()->viewport();
    const QPoint point(20, *top + browser.Tree()->RowHeight() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    QApplication::sendEvent(viewport, &event);
    QMenu* menu = browser.PopupMenu();
    for (QAction* action : menu->actions()) {
      if (action->text() == caption && action->isVisible()) {
        menu->hide();
        action->trigger();
        return;
      }
    }
    menu->hide();
    FAIL() << "no entry " << caption.toStdString();
  }

  // The main browser's rows as drawn.
  QImage PaintBrowser() {
    QWidget* viewport = window->VornBrowser().Tree()->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    viewport->render(&image);
    return image;
  }

  // The cell of the object's column in the main browser, in viewport coordinates.
  QRect CellRect(TVornObject* object, int column) {
    TVornBrowser& browser = window->VornBrowser();
    TBrowserTree& tree = *browser.Tree();
    TBrowserNode* node = browser.FindNode(object);
    const TCellSpan span = ColumnSpan(*browser.ColumnSetOf(node), column, tree.Indent(node), browser.Zoom());
    return {span.Left - tree.HorizontalOffset(), *tree.RowTop(node), span.Right - span.Left, tree.RowHeight()};
  }

  platform::FakeDispatcher dispatcher;
  platform::ManualClock clock{1'000'000};
  platform::FakeTimerQueue timers{clock};
  platform::FakeNetwork network;
  TImagedata pictures;
  // Where the window keeps its Ethernet outputs; none: nowhere.
  std::optional<std::filesystem::path> outputsFile;
  // Where the window keeps its size, open rows and the like; none: nowhere.
  std::optional<std::filesystem::path> sessionFile;
  // The MIDI devices the window lists: none unless a test names some.
  platform::FakeMidiBackend midi;
  // Starts the window's USB box watcher; none: the window has no USB access.
  platform::UsbBoxWatcherFactory openUsbBoxes;
  // Loads the DasHard library the window lists interfaces of; none: no DasHard.
  platform::DasHardLoader loadDasHard;
  std::unique_ptr<TKytMainWindow> window;
};

}  // namespace kyt::test
