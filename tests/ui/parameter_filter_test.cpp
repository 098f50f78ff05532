// The filter and display-mode tool bar above a browser.
#include <QTest>
#include <QToolButton>

#include "browser_test_support.h"
#include "ui/browser/parameter_filter.h"

namespace kyt::test {
namespace {

// Button finds a tool button by object name and returns null if there is none.
class ParameterFilterTest : public BrowserTest {
 protected:
  QToolButton* Button(const char* name) { return filter.findChild<QToolButton*>(name); }

  TParameterFilter filter;
  int changes = 0;
};

// Shift-click on ColorButton clears bit 2 and leaves the rest checked. A plain click then chooses
// bit 2 alone. ToolButton1 restores AllFilters. Each of the three clicks reports one change.
TEST_F(ParameterFilterTest, FilterButtonsToggleWithShiftAndChooseAloneWithout) {
  filter.SetOnChange([this](TParameterFilter&) { ++changes; });
  filter.show();
  QTest::mouseClick(Button("ColorButton"), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(filter.FilterSet(), TParameterFilter::AllFilters & ~(1 << 2));
  EXPECT_FALSE(Button("ColorButton")->isChecked());
  EXPECT_TRUE(Button("BeamButton")->isChecked());

  QTest::mouseClick(Button("ColorButton"), Qt::LeftButton);
  EXPECT_EQ(filter.FilterSet(), 1 << 2);
  EXPECT_TRUE(Button("ColorButton")->isChecked());
  EXPECT_FALSE(Button("FocusButton")->isChecked());

  QTest::mouseClick(Button("ToolButton1"), Qt::LeftButton);
  EXPECT_EQ(filter.FilterSet(), TParameterFilter::AllFilters);
  EXPECT_EQ(changes, 3);
}

// Clicking DelayButton moves the mode from Auto and reports one change. Clicking it again while
// pressed leaves it checked and reports nothing, so the count stays 1.
TEST_F(ParameterFilterTest, DisplayButtonsPickTheModeAndThePressedOneChangesNothing) {
  filter.SetOnChange([this](TParameterFilter&) { ++changes; });
  filter.show();
  EXPECT_TRUE(Button("AutoButton")->isChecked());
  QTest::mouseClick(Button("DelayButton"), Qt::LeftButton);
  EXPECT_EQ(filter.DisplayMode(), DisplayDelay);
  EXPECT_FALSE(Button("AutoButton")->isChecked());
  QTest::mouseClick(Button("DelayButton"), Qt::LeftButton);
  EXPECT_TRUE(Button("DelayButton")->isChecked());
  EXPECT_EQ(changes, 1);
}

// The mode is set while the bar is hidden, and the browser still asks with DisplayAuto. Only once
// the bar is shown does DisplayTime reach the parameter options.
TEST_F(ParameterFilterTest, TheBrowserAsksForTheDisplayModeOnlyWhileTheBarIsShown) {
  MakeRoot(1);
  int askedMode = -1;
  // Records the display mode the browser put in the options when it asked.
  browser->SetOnGetPDef([&](TVornObject*, TLParamDef&, TParamsOpt& options, bool&, std::uint32_t) {
    askedMode = options.DisplayMode;
    return 0;
  });
  ShowRoot(root.get());
  browser->ParameterFilter()->SetDisplayMode(DisplayTime);
  Paint();
  EXPECT_EQ(askedMode, DisplayAuto);
  browser->ParameterFilter()->show();
  Paint();
  EXPECT_EQ(askedMode, DisplayTime);
}

}  // namespace
}  // namespace kyt::test
