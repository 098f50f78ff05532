// The browser window: the modal rule of opening one, its icon, "Stay On Top", the object panel
// following the focused row, closing (deferred) when the root is deleted, freeing an owned root,
// and the replaceable message service.
#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "../browser_test_support.h"
#include "model/announce.h"
#include "ui/dialogs/ui_messages.h"
#include "ui/images/image_data.h"
#include "ui/images/image_list.h"
#include "ui/props/all_props_frame.h"
#include "ui/props/object_browser_header.h"
#include "ui/windows/general_browser.h"

namespace kyt::test {
namespace {

class TPanelItem : public TTestItem {
 public:
  // Asks for the all-properties frame, so the object panel has a frame to show for this item.
  TFrameClass PropertyFrameClass() override { return TFrameClass::AllProperties; }
};

// Drawn with a set picture.
class TPicturedItem : public TTestItem {
 public:
  // Starts at -1 so that the icon test can step up to the first index the image list holds.
  std::int32_t picture = -1;
  std::int32_t GetImageIndex(std::int32_t, std::int32_t) override { return picture; }
};

// Tells when it is freed.
class TWatchedItem : public TTestItem {
 public:
  // Points at the caller's flag, which the destructor sets.
  bool* freed = nullptr;
  ~TWatchedItem() override {
    if (freed) *freed = true;
  }
};

// Answers every question with a set reply and counts what it was shown.
class TAnsweringMessages final : public TUiMessages {
 public:
  bool reply = true;
  QStringList asked;
  int errors = 0;
  // Records each question's text and returns the set reply.
  bool AskYesNo(QWidget*, const QString& text) override {
    asked << text;
    return reply;
  }
  void ShowError(QWidget*, const QString&, const QString&, QMessageBox::StandardButtons) override { ++errors; }
};

class GeneralBrowserTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    MakeRoot(2);
    RegisterStandardFrames(frames);
  }

  // Lets the window's deferred close and its deletion happen.
  static void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  TFrameContext context{center.Listeners(), center.StatusList(), timers, nullptr};
  TFrameRegistry frames{context};
};

// With no modal window the browser opens shown and not modal. With a modal dialog it runs modally
// as a tool window and returns null. obNeverModal keeps it non-modal even then.
TEST_F(GeneralBrowserTest, OpensShownWithoutAModalWindowAndModallyAsAToolWindowWithOne) {
  QPointer<TGeneralBrowser> plain = OpenBrowserWindow(frames, nullptr, root.get(), 0);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->isVisible());
  EXPECT_FALSE(plain->isModal());
  EXPECT_EQ(plain->windowTitle(), QString::fromStdString(root->GetCaption()));
  EXPECT_EQ(plain->Header().Object(), root.get());
  EXPECT_TRUE(plain->Browser().WithColumns());
  delete plain.data();

  QDialog dialog;
  dialog.setModal(true);
  dialog.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

  QPointer<TGeneralBrowser> shownModally;
  bool wasModalTool = false;
  // The zero-delay timer fires inside the modal loop that OpenBrowserWindow enters. It records how
  // the window was shown and closes it, so the call can return.
  QTimer::singleShot(0, [&] {
    shownModally = qobject_cast<TGeneralBrowser*>(QApplication::activeModalWidget());
    if (!shownModally) return;
    wasModalTool = shownModally->isModal() && (shownModally->windowFlags() & Qt::Tool) == Qt::Tool;
    shownModally->close();
  });
  EXPECT_EQ(OpenBrowserWindow(frames, nullptr, root.get(), 0), nullptr);
  EXPECT_TRUE(wasModalTool);
  EXPECT_FALSE(shownModally);  // freed when its modal loop ended

  // The dialog is still modal here, so only obNeverModal keeps this window from running modally.
  QPointer<TGeneralBrowser> notModal = OpenBrowserWindow(frames, nullptr, root.get(), obNeverModal);
  ASSERT_TRUE(notModal);
  EXPECT_FALSE(notModal->isModal());
  delete notModal.data();
}

TEST_F(GeneralBrowserTest, TheRootsPictureBecomesTheWindowIcon) {
  TImagedata pictures;
  TFrameRegistry pictured{TFrameContext{center.Listeners(), center.StatusList(), timers, &pictures}};
  auto* item = AddItem<TPicturedItem>(root.get(), "pictured");
  const TImageList& images = pictures.VornNetImages();
  while (item->picture < images.Count() && !images.Has(item->picture)) ++item->picture;
  ASSERT_LT(item->picture, images.Count());

  TGeneralBrowser window(pictured);
  // Until it has a root, the window has no icon.
  EXPECT_TRUE(window.windowIcon().isNull());
  window.SetRoot(item);
  EXPECT_FALSE(window.windowIcon().isNull());
}

TEST_F(GeneralBrowserTest, StayOnTopTwiceReturnsTheWindowToNormal) {
  TGeneralBrowser window(frames);
  window.SetRoot(root.get());
  window.show();
  QAction* stayOnTop = window.StayOnTopAction();
  EXPECT_EQ(stayOnTop->text(), "Stay On Top");
  EXPECT_TRUE(window.Header().actions().contains(stayOnTop));

  stayOnTop->trigger();
  EXPECT_TRUE(stayOnTop->isChecked());
  // In Qt, changing window flags hides a window, so the visibility checks show that the browser
  // shows itself again after each toggle.
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window.isVisible());

  stayOnTop->trigger();
  EXPECT_FALSE(stayOnTop->isChecked());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window.isVisible());
}

TEST_F(GeneralBrowserTest, ClosesAfterTheNotificationWhenItsRootIsDeleted) {
  TVornObject* shown = root->SubAt(0);
  QPointer<TGeneralBrowser> window = OpenBrowserWindow(frames, nullptr, shown, obShowObjectPanel);
  ASSERT_TRUE(window);
  // Deleting the shown object clears the root, the header and the caption while the notification
  // is handled. The window itself goes only after Settle runs its deferred close and deletion.
  root->DeleteSub(shown, true);
  ASSERT_TRUE(window);  // still there while the notification is handled
  EXPECT_EQ(window->Root(), nullptr);
  EXPECT_EQ(window->Header().Object(), nullptr);
  EXPECT_EQ(window->windowTitle(), QString(TGeneralBrowser::EmptyCaption));
  Settle();
  EXPECT_FALSE(window);
}

TEST_F(GeneralBrowserTest, OpenedWithoutRootStaysOpenAndSaysEmpty) {
  TGeneralBrowser window(frames);
  window.show();
  // Settle runs any deferred close, and with no root there is none to run.
  Settle();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), QString(TGeneralBrowser::EmptyCaption));
}

TEST_F(GeneralBrowserTest, ObjectPanelShowsTheFocusedObjectsFrameAndEmptiesWhenHidden) {
  auto* framed = AddItem<TPanelItem>(root.get(), "framed");
  TGeneralBrowser window(frames);
  window.SetRoot(root.get());
  window.show();
  EXPECT_FALSE(window.ObjectPanelShown());

  window.Browser().ShowObject(framed);
  // The focused row decides what the panel shows, here the all-properties frame for the framed
  // item.
  window.ShowObjectPanel(true);
  auto* frame = window.ObjectPanel().findChild<TallPropsFrm*>();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Object(), framed);

  // An object without a frame here empties the panel.
  window.Browser().ShowObject(root->SubAt(0));
  EXPECT_EQ(window.ObjectPanel().findChild<TallPropsFrm*>(), nullptr);

  window.Browser().ShowObject(framed);
  ASSERT_NE(window.ObjectPanel().findChild<TallPropsFrm*>(), nullptr);
  // Hiding the panel removes its frame as well.
  window.ShowObjectPanel(false);
  EXPECT_EQ(window.ObjectPanel().findChild<TallPropsFrm*>(), nullptr);
}

TEST_F(GeneralBrowserTest, AnOwnedRootIsFreedWithTheWindow) {
  bool freed = false;
  auto* owned = Create<TWatchedItem>();
  owned->freed = &freed;
  // With obOwnsRoot, the window frees its root when the window is freed after closing.
  QPointer<TGeneralBrowser> window = OpenBrowserWindow(frames, nullptr, owned, obOwnsRoot);
  ASSERT_TRUE(window);
  window->close();
  Settle();
  EXPECT_FALSE(window);
  EXPECT_TRUE(freed);
}

TEST(UiMessagesTest, ConfirmDeleteAsksWithTheCaptionThroughTheInstalledService) {
  TAnsweringMessages messages;
  SetUiMessages(&messages);
  TTestItem* item = Create<TTestItem>();
  item->SetName("Truss");
  // A null object returns false without asking anything.
  EXPECT_FALSE(UiMessages().ConfirmDelete(nullptr, nullptr));
  EXPECT_TRUE(messages.asked.isEmpty());
  EXPECT_TRUE(UiMessages().ConfirmDelete(nullptr, item));
  messages.reply = false;
  EXPECT_FALSE(UiMessages().ConfirmDelete(nullptr, item));
  // The question is "Confirm delete", a newline and the object's caption.
  EXPECT_EQ(messages.asked.value(0), "Confirm delete\n" + QString::fromStdString(item->GetCaption()));
  // Passing null uninstalls the test service, and UiMessages then returns a different service.
  SetUiMessages(nullptr);
  EXPECT_NE(&UiMessages(), &messages);
  TSobject::Free(item);
}

}  // namespace
}  // namespace kyt::test
