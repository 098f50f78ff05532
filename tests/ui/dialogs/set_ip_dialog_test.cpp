// The "Set IP" dialog driven by keyboard and mouse: what "Ok" accepts and refuses, where the
// cursor goes on a refusal, the DHCP check box and list kept in step, and the window's close button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "ui/dialogs/set_ip_dialog.h"
#include "../widget_application.h"

namespace kyt::test {
namespace {

using platform::Ipv4Address;

using Octets = std::array<const char*, 4>;

// Each test gets a new, shown dialog; `processEvents` lets the showing settle before any keys or
// clicks arrive.
class SetIpDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
  }

  void SetUp() override {
    dialog = std::make_unique<TSetIpCheck>();
    dialog->show();
    QCoreApplication::processEvents();
  }

  // Looks a control up by object name among the dialog's children and throws when none matches, so
  // a renamed control fails the test instead of being dereferenced as null.
  template <class Widget>
  Widget& Control(const QString& name) {
    auto* widget = dialog->findChild<Widget*>(name);
    if (!widget) throw std::runtime_error("no control named " + name.toStdString());
    return *widget;
  }

  // Fields 1 to 4 are the address octets and fields 5 to 8 the mask octets, named `MaskEdit1` to
  // `MaskEdit8`.
  QLineEdit& Field(int number) { return Control<QLineEdit>(QString("MaskEdit%1").arg(number)); }
  QCheckBox& Dhcp() { return Control<QCheckBox>("DHCP"); }
  QComboBox& DhcpList() { return Control<QComboBox>("ComboBox1"); }

  // Clearing first makes the typed text the whole field; `keyClicks` passes through the field's
  // input checks as a keyboard would.
  void Type(int field, const char* text) {
    Field(field).clear();
    QTest::keyClicks(&Field(field), text);
  }

  // Octet i of the address and octet i of the mask are typed together: i = 0 types into fields 1
  // and 5.
  void Fill(const Octets& ip, const Octets& mask) {
    for (int i = 0; i < 4; ++i) {
      Type(i + 1, ip[i]);
      Type(i + 5, mask[i]);
    }
  }

  // The cursor starts away from the fields, so that a refusal has to put it there.
  void ClickOk() {
    Control<QPushButton>("Button1").setFocus();
    QTest::mouseClick(&Control<QPushButton>("Button1"), Qt::LeftButton);
    QCoreApplication::processEvents();
  }

  std::unique_ptr<TSetIpCheck> dialog;
};

TEST_F(SetIpDialogTest, OpensWithItsCaptionTextsAndEmptyAddress) {
  EXPECT_EQ(dialog->windowTitle(), "Set IP");
  EXPECT_EQ(Control<QLabel>("Label1").text(), "IP");
  EXPECT_EQ(Control<QLabel>("Label2").text(), "Mask");
  EXPECT_EQ(Control<QLabel>("Label3").text(), "DHCP Timeout");
  EXPECT_EQ(Control<QPushButton>("Button1").text(), "Ok");
  EXPECT_EQ(Dhcp().text(), "Use DHCP");
  EXPECT_FALSE(Dhcp().isChecked());
  // Only field 5, the first mask octet, starts filled, with "255"; every other field starts empty.
  for (int field = 1; field <= 8; ++field) EXPECT_EQ(Field(field).text(), field == 5 ? "255" : "") << field;

  // The list holds `DhcpModeTexts` in their order, and index 0 is selected, which the later tests
  // show reads "No DHCP".
  ASSERT_EQ(DhcpList().count(), static_cast<int>(DhcpModeTexts.size()));
  for (int i = 0; i < DhcpList().count(); ++i)
    EXPECT_EQ(DhcpList().itemText(i).toStdString(), DhcpModeTexts[static_cast<std::size_t>(i)]);
  EXPECT_EQ(DhcpList().currentIndex(), 0);
  EXPECT_GE(dialog->width(), 209);
  EXPECT_GE(dialog->height(), 154);
}

TEST_F(SetIpDialogTest, AFieldTakesUpToThreeDigitsAndNothingElse) {
  // Letters, the dash, the space and the dot are dropped, and the fourth digit finds the field
  // full: "1a-2 .34" leaves "123".
  QTest::keyClicks(&Field(2), "1a-2 .34");
  EXPECT_EQ(Field(2).text(), "123");
}

// One row of the Ok table: the eight octet texts to type and the field a refusal must focus.
struct OkCase {
  const char* Name;
  Octets Ip;
  Octets Mask;
  int RefusedField;  // 1..8, the field the cursor lands in; 0: accepted
};

// Runs the Ok test once per `OkCase` value, on the same fixture as `SetIpDialogTest`.
class SetIpDialogOkTest : public SetIpDialogTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(SetIpDialogOkTest, OkClosesOnlyWhenEveryFieldIsInRange) {
  const OkCase& c = GetParam();
  Fill(c.Ip, c.Mask);
  ClickOk();

  if (c.RefusedField == 0) {
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    return;
  }
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  // On a refusal the cursor is put into the first field that failed, away from the button
  // `ClickOk` focused.
  EXPECT_EQ(dialog->focusWidget(), &Field(c.RefusedField));
  // A refusal rewrites nothing: every field keeps exactly what was typed.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Field(i + 1).text(), c.Ip[i]) << "the operator's input stays";
    EXPECT_EQ(Field(i + 5).text(), c.Mask[i]) << "the operator's input stays";
  }
}

INSTANTIATE_TEST_SUITE_P(
    SetIpDialog, SetIpDialogOkTest,
    ::testing::Values(OkCase{"FirstOctet223", {"223", "1", "2", "3"}, {"255", "255", "255", "0"}, 0},
                      OkCase{"LowestAndHighest", {"1", "0", "255", "0"}, {"255", "255", "255", "0"}, 0},
                      OkCase{"MaskOfOneBit", {"10", "0", "0", "7"}, {"128", "0", "0", "0"}, 0},
                      // A mask is ones followed by zeros; the cursor goes where that breaks.
                      OkCase{"MaskWithAGap", {"10", "0", "0", "7"}, {"255", "0", "255", "0"}, 7},
                      OkCase{"MaskZero", {"10", "0", "0", "7"}, {"0", "0", "0", "0"}, 5},
                      OkCase{"FirstOctet224", {"224", "1", "2", "3"}, {"255", "255", "255", "0"}, 1},
                      OkCase{"FirstOctet0", {"0", "1", "2", "3"}, {"255", "255", "255", "0"}, 1},
                      OkCase{"AddressOctet256", {"10", "0", "0", "256"}, {"255", "255", "255", "0"}, 4},
                      OkCase{"LastMaskOctet256", {"10", "0", "0", "7"}, {"255", "255", "255", "256"}, 8},
                      // Would reach the node as 255.255.255.255 if it were let through.
                      OkCase{"FirstMaskOctet999", {"10", "0", "0", "7"}, {"999", "255", "255", "0"}, 5},
                      OkCase{"EmptyField", {"10", "0", "", "7"}, {"255", "255", "255", "0"}, 3},
                      OkCase{"FirstFailureWins", {"10", "300", "0", "7"}, {"255", "300", "255", "0"}, 2}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SetIpDialogTest, OkKeepsTheAddressAndMaskWithTheirTextsAsTyped) {
  Fill({"010", "0", "0", "7"}, {"255", "255", "255", "0"});
  ClickOk();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->Values().Ip, Ipv4Address(10, 0, 0, 7));
  EXPECT_EQ(dialog->Values().IpText, "010.0.0.7");
  EXPECT_EQ(dialog->Values().Mask, Ipv4Address(255, 255, 255, 0));
  EXPECT_EQ(dialog->Values().MaskText, "255.255.255.0");
}

// Closing skips the checks: field 1 holds "999" yet nothing is refused, and `Values` keeps the
// address that `SetIp` gave.
TEST_F(SetIpDialogTest, TheCloseButtonChecksNothingAndGivesNoOkResult) {
  dialog->SetIp(Ipv4Address(10, 0, 0, 7));
  Type(1, "999");
  dialog->close();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(dialog->Values().Ip, Ipv4Address(10, 0, 0, 7)) << "what was typed is not taken";
}

TEST_F(SetIpDialogTest, AnAddressAndMaskFillTheirFieldsOctetByOctet) {
  dialog->SetIp(Ipv4Address(10, 0, 0, 7));
  dialog->SetMask(Ipv4Address(255, 255, 255, 0));
  const std::array<const char*, 8> expected{"10", "0", "0", "7", "255", "255", "255", "0"};
  for (int field = 1; field <= 8; ++field) EXPECT_EQ(Field(field).text(), expected[field - 1]) << field;
}

// Checking the box while the list shows "No DHCP" moves the selection to the "6 seconds (2+4)"
// item.
TEST_F(SetIpDialogTest, CheckingUseDhcpWithNoDhcpSelectedSelectsSixSeconds) {
  QTest::mouseClick(&Dhcp(), Qt::LeftButton);
  EXPECT_TRUE(Dhcp().isChecked());
  EXPECT_EQ(DhcpList().currentText(), "6 seconds (2+4)");
}

TEST_F(SetIpDialogTest, SelectingATimeoutChecksUseDhcpAndSelectingNoDhcpClearsIt) {
  // Three Down presses from index 0 reach index 3, and that selection alone checks the box; Home
  // then returns to index 0 and clears it.
  DhcpList().setFocus();
  QTest::keyClick(&DhcpList(), Qt::Key_Down);
  QTest::keyClick(&DhcpList(), Qt::Key_Down);
  QTest::keyClick(&DhcpList(), Qt::Key_Down);
  EXPECT_EQ(DhcpList().currentIndex(), 3);
  EXPECT_TRUE(Dhcp().isChecked());

  QTest::keyClick(&DhcpList(), Qt::Key_Home);
  EXPECT_EQ(DhcpList().currentText(), "No DHCP");
  EXPECT_FALSE(Dhcp().isChecked());
}

TEST_F(SetIpDialogTest, ClearingUseDhcpSelectsNoDhcp) {
  // Mode 5 checks the box and selects item 5; clicking the box clears it, which drops the list and
  // `DhcpMode` back to 0.
  dialog->SetDhcpMode(5);
  QTest::mouseClick(&Dhcp(), Qt::LeftButton);
  EXPECT_FALSE(Dhcp().isChecked());
  EXPECT_EQ(DhcpList().currentIndex(), 0);
  EXPECT_EQ(dialog->DhcpMode(), 0);
}

TEST_F(SetIpDialogTest, ANodesDhcpModeShowsAsTheBoxAndTheListItem) {
  // Each entry gives the mode set, the expected box state and the expected list item. Modes 0 to 9
  // select their own item, while 10 and 255 fall back to item 2. The final 0 shows that the box
  // clears again after a fallback.
  struct Shown {
    std::uint8_t Mode;
    bool Checked;
    int Item;
  };
  // A mode the list does not hold shows the default timeout.
  for (const Shown& s : {Shown{0, false, 0}, Shown{5, true, 5}, Shown{9, true, 9}, Shown{10, true, 2},
                         Shown{255, true, 2}, Shown{0, false, 0}}) {
    dialog->SetDhcpMode(s.Mode);
    EXPECT_EQ(Dhcp().isChecked(), s.Checked) << int{s.Mode};
    EXPECT_EQ(DhcpList().currentIndex(), s.Item) << int{s.Mode};
    // `DhcpMode` reads back the shown item, not the mode that was set: 255 reads back as 2.
    EXPECT_EQ(dialog->DhcpMode(), s.Item) << int{s.Mode};
  }
}

}  // namespace
}  // namespace kyt::test
