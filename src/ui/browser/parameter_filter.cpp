/*
 * Builds the filter tool bar from two bands of checkable tool buttons and keeps their checked
 * state in step with two stored values: a filter bit set and a display mode. Every click goes
 * through SetFilterSet or SetDisplayMode. These store the value, redraw all buttons through
 * ShowState and call the change callback only when the value differs. The event filter on the
 * filter buttons records the modifiers of the mouse release that comes before each clicked signal,
 * so FilterButtonClicked can tell a Shift click from a plain one.
 */
#include "ui/browser/parameter_filter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace kyt {
namespace {
// One button of a band: its object name, its text and the filter or display mode it stands for.
struct BandButton {
  const char* Name;
  const char* Text;
  // For filter buttons, the number of the bit the button stands for; for display buttons, the
  // display mode. Both also index the button arrays.
  int Tag;
};

// In the order they stand on their bands.
constexpr BandButton FilterButtons[] = {
    {"FocusButton", "Focus", 1}, {"ColorButton", "Color", 2}, {"BeamButton", "Beam", 3},
    {"PatternButton", "Pattern", 4}, {"ExtraButton", "Extra", 5},
};
constexpr BandButton DisplayButtons[] = {
    {"AutoButton", "Auto", DisplayAuto},       {"ValueButton", "Value", DisplayValue},
    {"PaletteButton", "Palette", DisplayPalette}, {"DynamicButton", "Dynamic", DisplayDynamic},
    {"DelayButton", "Delay", DisplayDelay},    {"TimeButton", "Time", DisplayTime},
};

// The button is checkable, so Qt flips its checked state on every click before the handlers run;
// ShowState then sets it back to the stored value.
QToolButton* MakeButton(QWidget* bar, const BandButton& entry) {
  auto* button = new QToolButton(bar);
  button->setObjectName(entry.Name);
  button->setText(entry.Text);
  button->setToolTip(entry.Text);
  button->setCheckable(true);
  button->setAutoRaise(true);
  bar->layout()->addWidget(button);
  return button;
}

QWidget* MakeBar(QWidget* parent, const char* name) {
  auto* bar = new QWidget(parent);
  bar->setObjectName(name);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(0);
  return bar;
}
}  // namespace

TParameterFilter::TParameterFilter(QWidget* parent)
    : QFrame(parent), filterBar_(MakeBar(this, "FilterBar1")), paramsBar_(MakeBar(this, "ParamsBar")) {
  setObjectName("ParameterFilter");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(filterBar_);
  layout->addWidget(paramsBar_);
  layout->addStretch();

  // Filter tags run 1..5 and fill filterButtons_ from index 0; display tags run 0..5 and index
  // displayButtons_ directly.
  for (const BandButton& entry : FilterButtons) {
    QToolButton* button = MakeButton(filterBar_, entry);
    button->installEventFilter(this);  // the click's modifiers decide between toggle and "only this"
    connect(button, &QToolButton::clicked, this, [this, tag = entry.Tag] { FilterButtonClicked(tag); });
    filterButtons_[static_cast<std::size_t>(entry.Tag - 1)] = button;
  }
  // This button is not checkable: it only sets the full set and never shows a state of its own.
  auto* all = new QToolButton(filterBar_);
  all->setObjectName("ToolButton1");
  all->setText("All");
  all->setToolTip("All filters");
  all->setAutoRaise(true);
  filterBar_->layout()->addWidget(all);
  connect(all, &QToolButton::clicked, this, [this] { SetFilterSet(AllFilters); });

  paramsBar_->layout()->addWidget(new QLabel("Display", paramsBar_));
  for (const BandButton& entry : DisplayButtons) {
    QToolButton* button = MakeButton(paramsBar_, entry);
    connect(button, &QToolButton::clicked, this, [this, tag = entry.Tag] { SetDisplayMode(tag); });
    displayButtons_[static_cast<std::size_t>(entry.Tag)] = button;
  }
  // Every button above must exist by now, because this sets the checked state of each array entry.
  ShowState();
}

void TParameterFilter::SetDisplayMode(int mode) {
  // Modes outside 0..5 are ignored and the buttons are left as Qt toggled them.
  if (mode < DisplayAuto || mode > DisplayDelay) return;
  const bool changed = mode != displayMode_;
  displayMode_ = mode;
  ShowState();  // a click on the pressed button must leave it pressed
  if (changed) Changed();
}

void TParameterFilter::SetFilterSet(std::uint8_t filters) {
  const bool changed = filters != filterSet_;
  filterSet_ = filters;
  ShowState();
  if (changed) Changed();
}

bool TParameterFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease)
    releaseModifiers_ = static_cast<QMouseEvent*>(event)->modifiers();
  return QFrame::eventFilter(watched, event);
}

// Tag 3 gives bit 8. A Shift click on the full set 63 toggles it to 55, while a plain click leaves
// 8, that filter alone.
void TParameterFilter::FilterButtonClicked(int tag) {
  const auto bit = static_cast<std::uint8_t>(1u << tag);
  SetFilterSet((releaseModifiers_ & Qt::ShiftModifier) ? static_cast<std::uint8_t>(filterSet_ ^ bit) : bit);
}

// A filter button is checked when the bit numbered by its tag is set; bit 0 has no button.
void TParameterFilter::ShowState() {
  for (int tag = 1; tag <= FilterCount; ++tag)
    filterButtons_[static_cast<std::size_t>(tag - 1)]->setChecked((filterSet_ >> tag) & 1);
  for (std::size_t mode = 0; mode < displayButtons_.size(); ++mode)
    displayButtons_[mode]->setChecked(static_cast<int>(mode) == displayMode_);
}

void TParameterFilter::Changed() {
  if (onChange_) onChange_(*this);
}

}  // namespace kyt
