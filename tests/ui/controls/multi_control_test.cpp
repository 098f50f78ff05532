// The painted multi-state field controls on a small real-time object: button mode's push-down and
// click, fader mode's wheel, the right-button drag that steps the field, and binding through the
// status list until the object goes.
#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "controls_test_support.h"
#include "model/announce.h"
#include "model/real_time.h"
#include "notify/listener_registry.h"
#include "ui/browser/drag.h"
#include "ui/controls/multi_control.h"

namespace kyt::test {
namespace {

// The one field id TLevelHolder maps, as a word.
constexpr int LevelField = 1;

// A real-time object whose only mapped field is Level. It counts the announcements that name no
// single field.
class TLevelHolder : public TRealTime {
 public:
  std::uint16_t Level = 0;
  int WholeObjectChanges = 0;  // FieldChanged calls that name no single field

  void FieldChanged(TSFieldKind kind, std::int32_t fieldId, bool quiet) override {
    if (kind == FK_Undefined) ++WholeObjectChanges;
    TRealTime::FieldChanged(kind, fieldId, quiet);
  }
  // Only FK_Word with LevelField reaches Level. Everything else goes to the base object.
  void* FieldAddress(TSFieldKind kind, std::int32_t fieldId) override {
    if (kind == FK_Word && fieldId == LevelField) return &Level;
    return TRealTime::FieldAddress(kind, fieldId);
  }
};

class MultiControlTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    holder = MakeOwned<TLevelHolder>();
    // Every test starts from level 10, which a bound control shows as the caption "10".
    holder->Level = 10;
  }
  void TearDown() override {
    holder.reset();
    ControlsTest::TearDown();
  }

  // A control on a shown window, bound to the holder's level.
  template <class Control>
  Control& Place(QWidget& window) {
    // The window owns the control and deletes it at the end of the test.
    auto* control = new Control(Listeners(), StatusList(), &window);
    control->SetFieldKind(FK_Word);
    control->SetFieldId(LevelField);
    control->resize(60, 24);
    control->Bind(holder.get());
    window.show();
    return *control;
  }

  // A right-button drag: the press, the first move that starts it at the control's centre, then
  // moves by the offsets from that centre, and the release.
  static void RightDrag(QWidget& control, std::initializer_list<QPoint> moves) {
    // Offsets are taken from the centre in global coordinates and mapped back, so each event's
    // local position is the centre plus its offset.
    const QPoint centre = control.mapToGlobal(control.rect().center());
    auto send = [&](QEvent::Type type, QPoint offset, Qt::MouseButton button, Qt::MouseButtons held) {
      const QPoint global = centre + offset;
      QMouseEvent event(type, QPointF(control.mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
      QCoreApplication::sendEvent(&control, &event);
    };
    send(QEvent::MouseButtonPress, {}, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, {}, Qt::NoButton, Qt::RightButton);
    for (QPoint move : moves) send(QEvent::MouseMove, move, Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, {}, Qt::RightButton, Qt::NoButton);
  }

  // One notch is 120 units, sent at a point inside the control.
  static void Turn(QWidget& control, int delta) {
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&control, &wheel);
  }

  Owned<TLevelHolder> holder;
};

TEST_F(MultiControlTest, ButtonModeIsHeldDownWhilePressedAndClicksOnRelease) {
  QWidget window;
  auto& control = Place<TVornControl>(window);
  std::vector<bool> pushes;
  int clicks = 0;
  int doubleClicks = 0;
  // pushes records each push-down change in order; clicks counts OnClick calls.
  control.OnPushDown = [&](TVrnControl*, bool down) { pushes.push_back(down); };
  control.OnClick = [&](TVrnControl*) { ++clicks; };

  QTest::mousePress(&control, Qt::LeftButton);
  EXPECT_TRUE(control.PushDown());
  EXPECT_EQ(clicks, 0);
  QTest::mouseRelease(&control, Qt::LeftButton);
  EXPECT_FALSE(control.PushDown());
  EXPECT_EQ(pushes, (std::vector<bool>{true, false}));
  EXPECT_EQ(clicks, 1);

  // With a modifier the press does not hold the control down; released outside, nothing is clicked.
  QTest::mousePress(&control, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_FALSE(control.PushDown());
  // Released at (−5, −5), outside the control.
  QTest::mouseRelease(&control, Qt::LeftButton, Qt::ShiftModifier, QPoint(-5, -5));
  EXPECT_EQ(clicks, 1);

  // The double-click's own release clicks nothing more.
  control.OnDoubleClick = [&](TVrnControl*) { ++doubleClicks; };
  QTest::mouseDClick(&control, Qt::LeftButton);
  QTest::mouseRelease(&control, Qt::LeftButton);
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(control.PushDown());

  // In button mode Space clicks just as a left-button release does.
  QTest::keyClick(&control, Qt::Key_Space);
  EXPECT_EQ(clicks, 2);

  // Without OnDoubleClick the second press holds the control down and its release tells
  // OnDoubleClickUp.
  int doubleClickUps = 0;
  control.OnDoubleClick = nullptr;
  control.OnDoubleClickUp = [&](TVrnControl*) { ++doubleClickUps; };
  QTest::mouseDClick(&control, Qt::LeftButton);
  EXPECT_TRUE(control.PushDown());
  QTest::mouseRelease(&control, Qt::LeftButton);
  EXPECT_EQ(doubleClickUps, 1);
  EXPECT_EQ(clicks, 2);

  // In fader mode neither a click nor Space clicks, and neither adds a push-down change, so pushes
  // keeps its size.
  control.SetMode(Mode_Fader);
  QTest::mouseClick(&control, Qt::LeftButton);
  QTest::keyClick(&control, Qt::Key_Space);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(pushes.size(), 4u);
}

TEST_F(MultiControlTest, ALeftButtonMoveOfMoreThanFivePixelsDragsTheFieldInsteadOfClicking) {
  QWidget window;
  auto& control = Place<TVornControl>(window);
  int clicks = 0;
  std::vector<std::shared_ptr<TSDrag>> drags;
  control.OnClick = [&](TVrnControl*) { ++clicks; };
  control.RunDrag = [&](const std::shared_ptr<TSDrag>& drag) { drags.push_back(drag); };
  const QPoint start(10, 10);
  // Presses at (10, 10), moves by the offset with the left button held, and releases where it
  // moved.
  auto pressMoveRelease = [&](QPoint moved) {
    QTest::mousePress(&control, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + moved), QPointF(control.mapToGlobal(start + moved)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&control, &move);
    QTest::mouseRelease(&control, Qt::LeftButton, {}, start + moved);
  };
  // A move of five pixels on each axis still counts as a click.
  pressMoveRelease({5, -5});
  EXPECT_TRUE(drags.empty());
  EXPECT_EQ(clicks, 1);
  // Six pixels down passes the threshold. RunDrag gets one drag naming the holder and the level
  // field, no click follows, and the control is not left pushed down.
  pressMoveRelease({0, 6});
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0]->Dragged(), holder.get());
  EXPECT_EQ(drags[0]->FieldId(), static_cast<std::uint32_t>(LevelField));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(control.PushDown());

  // An object deleted while its drag runs leaves the drag naming nothing.
  control.RunDrag = [&](const std::shared_ptr<TSDrag>& drag) {
    holder.reset();
    EXPECT_EQ(drag->Dragged(), nullptr);
    drags.push_back(drag);
  };
  pressMoveRelease({-6, 0});
  EXPECT_EQ(drags.size(), 2u);
}

TEST_F(MultiControlTest, FaderModeStepsTheFieldWithTheWheelAndShowsTheNewValue) {
  QWidget window;
  auto& control = Place<TVrnControl>(window);
  control.SetWheelInc(true);
  EXPECT_EQ(control.Caption(), "10");
  Turn(control, 120);
  // In button mode the wheel does nothing, even with WheelInc on.
  EXPECT_EQ(holder->Level, 10);  // a button does not turn
  control.SetMode(Mode_Fader);
  Turn(control, 120);
  Turn(control, 120);
  Turn(control, -120);
  // Two notches up and one down in fader mode: 10 + 2 − 1 = 11, and the caption follows.
  EXPECT_EQ(holder->Level, 11);
  EXPECT_EQ(control.Caption(), "11");
  control.SetWheelInc(false);
  Turn(control, 120);
  EXPECT_EQ(holder->Level, 11);
}

TEST_F(MultiControlTest, DraggingWithTheRightButtonStepsByTheVerticalMovementFromTheCentre) {
  QWidget window;
  auto& control = Place<TVornControl>(window);
  RightDrag(control, {{0, -3}});
  // Without WheelInc the right-button drag steps nothing.
  EXPECT_EQ(holder->Level, 10);  // without WheelInc the right button does not drag

  control.SetWheelInc(true);
  RightDrag(control, {{5, 0}});  // sideways only
  EXPECT_EQ(holder->Level, 10);
  EXPECT_EQ(holder->WholeObjectChanges, 0);

  RightDrag(control, {{0, -3}, {2, 1}});
  // Up three adds three, down one takes one away, and the sideways part is ignored, so 10 becomes
  // 12.
  EXPECT_EQ(holder->Level, 12);
  EXPECT_EQ(holder->WholeObjectChanges, 1);  // once, at the release
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(control.Caption(), "10");  // a multi-state caption waits for a status report
  // A status-bits report for the holder makes the caption read the field again.
  control.HandleNotification(StatusBitsMessage(holder.get(), 1, 0));
  EXPECT_EQ(control.Caption(), "12");
}

TEST_F(MultiControlTest, ACaptionFollowsStatusReportsInItsMaskUnlessTheHandlerKeepsIt) {
  QWidget window;
  auto& control = Place<TVornControl>(window);
  // Mask 1: only changes to bit 1 are followed.
  control.SetStatusBits(1);
  bool keep = false;
  int reports = 0;
  // Counts the reports. Clearing update tells the control to keep its old caption.
  control.OnRealTimeChanged = [&](TSRtField*, TVornObject* object, bool& update, std::uint32_t, std::uint32_t) {
    EXPECT_EQ(object, holder.get());
    ++reports;
    if (keep) update = false;
  };
  auto setStatus = [&](std::uint32_t bits, bool set) {
    holder->SetStatusBits(bits, set);
    // Flush delivers the queued status change at once, so the checks after each setStatus see its
    // effect.
    StatusList().Flush();
  };
  holder->Level = 20;
  holder->FieldChanged(FK_Word, LevelField, false);
  EXPECT_EQ(control.Caption(), "10");  // data changes alone do not refresh it
  keep = true;
  // Setting bit 1 is reported, but the handler keeps the caption.
  setStatus(1, true);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(control.Caption(), "10");
  keep = false;
  setStatus(2, true);  // outside the mask
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(control.Caption(), "10");
  setStatus(1, false);
  // Clearing bit 1 is reported again. With update left true, the caption reads the level set
  // earlier, 20.
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(control.Caption(), "20");

  control.SetStatusBits(0);  // both masks empty: nothing followed
  setStatus(1, true);
  EXPECT_EQ(reports, 2);
}

TEST_F(MultiControlTest, RoundingClipsThePictureWhileModeAndBackColorLeaveItAlone) {
  TVrnControl control(Listeners(), StatusList());
  control.resize(40, 24);
  control.SetColor(Qt::red);
  // With square corners, the top-left pixel has the control's colour.
  const QImage square = control.grab().toImage();
  EXPECT_EQ(square.pixelColor(0, 0), QColor(Qt::red));
  control.SetMode(Mode_Fader);
  control.SetBackColor(Qt::blue);
  // Fader mode and a back colour leave the grabbed picture the same, pixel for pixel.
  EXPECT_EQ(control.grab().toImage(), square);

  // Rounding 6 clips the corners: the top-left pixel loses the colour while the centre keeps it.
  control.SetRounding(6);
  const QImage rounded = control.grab().toImage();
  EXPECT_NE(rounded.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(rounded.pixelColor(20, 12), QColor(Qt::red));
}

TEST_F(MultiControlTest, AControlFollowsAReplacementAndLetsGoOfAnObjectBeingDeleted) {
  QWidget window;
  auto& plain = Place<TVrnControl>(window);
  auto& multi = Place<TVornControl>(window);
  multi.SetStatusBits(1);
  EXPECT_EQ(multi.BoundObject(), holder.get());
  EXPECT_EQ(multi.Caption(), "10");

  Owned<TLevelHolder> replacement = MakeOwned<TLevelHolder>();
  replacement->Level = 30;
  for (TVrnControl* control : std::initializer_list<TVrnControl*>{&plain, &multi}) {
    // vnExchanged carries the replacement's address in its integer argument. Each control, the
    // multi-state one included, rebinds to the replacement and shows its 30 at once.
    control->HandleNotification(
        NotificationMessage(vnExchanged, holder.get(), reinterpret_cast<std::intptr_t>(replacement.get())));
    EXPECT_EQ(control->BoundObject(), replacement.get());
    EXPECT_EQ(control->Caption(), "30");
  }

  // Deleting the replacement unbinds both controls, clears their captions and ends their
  // listening.
  replacement.reset();
  for (TVrnControl* control : std::initializer_list<TVrnControl*>{&plain, &multi}) {
    EXPECT_EQ(control->BoundObject(), nullptr);
    EXPECT_EQ(control->Caption(), "");
    EXPECT_FALSE(Listeners().IsRegistered(control));
  }
}

}  // namespace
}  // namespace kyt::test
