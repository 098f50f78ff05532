/*
 * Builds the Set IP dialog as a fixed-size grid of eight octet fields (IP, then mask), a "Use
 * DHCP" box, a DHCP timeout list and Ok. SetIp, SetMask and SetDhcpMode fill it before exec.
 * accept() hands the eight texts to CheckSetIpFields and then either stores the accepted values or
 * beeps and focuses the failing field. The box and the list mirror each other through two
 * handlers, each of which changes the other widget only when the two disagree, so their signals
 * stop after one round.
 */
#include "ui/dialogs/set_ip_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <algorithm>

#include "ui/controls/named_label.h"

namespace kyt {
namespace {

// The dialog's client size; it grows when the font needs more room.
constexpr QSize ClientSize(209, 154);
constexpr int OctetSpacing = 2;
// Wide enough to read the selected timeout; the open list is as wide as its longest item.
constexpr int DhcpListVisibleCharacters = 18;

// An octet field takes up to three digits and nothing else; the range is checked on "Ok".
QLineEdit* MakeOctetField(QWidget* parent, const QString& name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), field));
  field->setAlignment(Qt::AlignRight);
  constexpr int FrameAndMargins = 12;
  // The width follows the font's digit width, so three digits fit at any font size.
  field->setFixedWidth(field->fontMetrics().horizontalAdvance("0000") + FrameAndMargins);
  return field;
}

}  // namespace

TSetIpCheck::TSetIpCheck(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("SetIpCheck");
  setWindowTitle(Caption);

  // All eight fields are named MaskEdit1 to MaskEdit8, the IP octets included.
  for (std::size_t i = 0; i < fields_.size(); ++i)
    fields_[i] = MakeOctetField(this, QString("MaskEdit%1").arg(i + 1));
  // Field 4 is the first mask octet; it shows 255 until SetMask overwrites it.
  fields_[4]->setText("255");

  dhcp_ = new QCheckBox("Use DHCP", this);
  dhcp_->setObjectName("DHCP");
  dhcp_->setLayoutDirection(Qt::RightToLeft);  // the text stands left of the box

  dhcpList_ = new QComboBox(this);
  dhcpList_->setObjectName("ComboBox1");
  for (std::string_view text : DhcpModeTexts)
    dhcpList_->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  dhcpList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  dhcpList_->setMinimumContentsLength(DhcpListVisibleCharacters);
  dhcpList_->view()->setMinimumWidth(dhcpList_->view()->sizeHintForColumn(0));

  auto* ok = new QPushButton("Ok", this);
  ok->setObjectName("Button1");
  ok->setDefault(true);

  connect(ok, &QPushButton::clicked, this, &TSetIpCheck::accept);
  connect(dhcp_, &QCheckBox::toggled, this, [this](bool checked) { DhcpClicked(checked); });
  // Connected after the items are added, so filling the list does not run DhcpListChanged.
  connect(dhcpList_, &QComboBox::currentIndexChanged, this, [this](int index) { DhcpListChanged(index); });

  auto* grid = new QGridLayout(this);
  grid->addWidget(MakeNamedLabel(this, "Label1", "IP"), 0, 0);
  grid->addLayout(MakeOctetRow(0), 0, 1);
  grid->addWidget(MakeNamedLabel(this, "Label2", "Mask"), 1, 0);
  grid->addLayout(MakeOctetRow(4), 1, 1);
  grid->addWidget(dhcp_, 2, 0, 1, 2, Qt::AlignLeft | Qt::AlignAbsolute);
  grid->addWidget(MakeNamedLabel(this, "Label3", "DHCP Timeout"), 3, 0, 1, 2);
  grid->addWidget(dhcpList_, 4, 0, 1, 2);
  grid->addWidget(ok, 5, 0, 1, 2, Qt::AlignRight);

  // Each dimension takes the larger of the layout's hint and the client size; for example, a hint
  // of 190x170 gives 209x170.
  setFixedSize(sizeHint().expandedTo(ClientSize));
  // Placed before it is shown, so that it opens in the middle of the screen, not over its parent.
  if (const QScreen* onScreen = screen()) move(onScreen->availableGeometry().center() - rect().center());
}

QLayout* TSetIpCheck::MakeOctetRow(std::size_t firstField) {
  auto* row = new QHBoxLayout;
  row->setSpacing(OctetSpacing);
  // A firstField of 0 lays out fields 0-3 (IP), and 4 lays out fields 4-7 (mask).
  for (std::size_t i = firstField; i < firstField + 4; ++i) row->addWidget(fields_[i]);
  row->addStretch(1);
  return row;
}

void TSetIpCheck::SetIp(platform::Ipv4Address ip) {
  values_.Ip = ip;
  values_.IpText = ip.ToString();
  const std::array<std::string, 4> octets = OctetTexts(ip);
  for (std::size_t i = 0; i < 4; ++i) fields_[i]->setText(QString::fromStdString(octets[i]));
}

void TSetIpCheck::SetMask(platform::Ipv4Address mask) {
  values_.Mask = mask;
  values_.MaskText = mask.ToString();
  const std::array<std::string, 4> octets = OctetTexts(mask);
  for (std::size_t i = 0; i < 4; ++i) fields_[i + 4]->setText(QString::fromStdString(octets[i]));
}

void TSetIpCheck::SetDhcpMode(std::uint8_t mode) {
  // setCurrentIndex fires DhcpListChanged, which sets the box from the list; the next line then
  // sets the box from the mode itself, and that value stands.
  dhcpList_->setCurrentIndex(mode < DhcpModeTexts.size() ? mode : DefaultDhcpMode);
  dhcp_->setChecked(mode != 0);
}

std::uint8_t TSetIpCheck::DhcpMode() const {
  // currentIndex is -1 only when nothing is selected; that reads as mode 0.
  return static_cast<std::uint8_t>(std::max(dhcpList_->currentIndex(), 0));
}

void TSetIpCheck::accept() {
  TSetIpFields typed;
  for (std::size_t i = 0; i < 4; ++i) {
    typed.Ip[i] = fields_[i]->text().toStdString();
    typed.Mask[i] = fields_[i + 4]->text().toStdString();
  }
  const TSetIpCheckOutcome check = CheckSetIpFields(typed);
  if (!check.Accepted) {
    QApplication::beep();
    // FailedField selects a field by its position in fields_; at() throws std::out_of_range for
    // any index outside 0-7.
    fields_.at(static_cast<std::size_t>(check.FailedField))->setFocus();
    return;
  }
  // values_ now holds the checked addresses and the texts as typed; the DHCP mode is still read
  // from the list, not from values_.
  values_ = *check.Accepted;
  QDialog::accept();
}

void TSetIpCheck::DhcpClicked(bool checked) {
  // Returns when the list already agrees, as when the toggle came from DhcpListChanged; this is
  // what stops the two handlers from calling each other again.
  if (checked == (dhcpList_->currentIndex() > 0)) return;
  // Checking the box selects DefaultDhcpMode, and unchecking it selects item 0, which is mode 0.
  dhcpList_->setCurrentIndex(checked ? DefaultDhcpMode : 0);
}

// Any item past 0 is a timeout, so the box is checked.
void TSetIpCheck::DhcpListChanged(int index) { dhcp_->setChecked(index > 0); }

}  // namespace kyt
