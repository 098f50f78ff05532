// The "Distribute mode" dialog: "Ok" accepts multicast, or unicast to a host address; anything else
// keeps the dialog open and says why.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ui/dialogs/distribute_dialog.h"
#include "../widget_application.h"

namespace kyt::test {
namespace {

using platform::Ipv4Address;

class DistributeDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
  }

  // Clicks "Ok" with the address typed; true when the dialog closed with OK.
  bool Ok(bool unicast, const QString& text) {
    TUniMultiForm dialog;
    dialog.show();
    dialog.SetUnicast(unicast);
    dialog.findChild<QLineEdit*>("Edit1")->setText(text);
    QTest::mouseClick(dialog.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    message = dialog.findChild<QLabel*>("Message")->text();
    accepted = dialog.Address();
    return dialog.result() == QDialog::Accepted && !dialog.isVisible();
  }

  QString message;
  Ipv4Address accepted;
};

TEST_F(DistributeDialogTest, OkAcceptsOnlyHostAddressesForUnicast) {
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"192.168.0.20", true}, {" 203.0.113.5 ", true}, {"239.1.1.1", false},   {"127.0.0.1", false},
      {"0.1.2.3", false},     {"0.0.0.0", false},      {"240.0.0.1", false},   {"255.255.255.255", false},
      {"10.0.0", false},      {"host", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Ok(true, c.text), c.accepted);
    EXPECT_EQ(message.isEmpty(), c.accepted) << message.toStdString();
  }
  EXPECT_TRUE(Ok(true, "192.168.0.20"));
  EXPECT_EQ(accepted, Ipv4Address(192, 168, 0, 20));
  EXPECT_TRUE(Ok(true, "239.1.1.1") == false && message.contains("multicast"));
}

TEST_F(DistributeDialogTest, MulticastNeedsNoAddress) {
  EXPECT_TRUE(Ok(false, "not read"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  TUniMultiForm dialog;
  EXPECT_EQ(dialog.windowTitle(), "Distribute mode");
}

}  // namespace
}  // namespace kyt::test
