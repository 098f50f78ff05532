// The Ethernet outputs in the main window: a second top-level row beside the node collection, its
// wrappers with the blocks they receive into and their live levels, kept in the user's file, and a
// protocol whose sockets fail named so.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "consoles/tamblo_networks.h"
#include "dmx/dmx_area.h"
#include "ethernet_dmx/dmx_ether_outputs.h"
#include "ethernet_dmx/ether_output_protocol.h"
#include "ethernet_dmx/ether_type_ids.h"
#include "ethernet_dmx/pool_packet.h"
#include "kyt/kyt_boxes.h"
#include "scoped_temp_dir.h"
#include "ui/browser/vorn_browser.h"
#include "window_test_support.h"

namespace kyt::test {
namespace {

// Opens the main window and reaches its Ethernet outputs through the browser tree; the first
// wrapper, Pool, is the pool protocol the window creates on a first start.
class OutputsWindowTest : public WindowTest {
 protected:
  TVornBrowser& Browser() { return window->VornBrowser(); }
  TBrowserTree& Tree() { return *Browser().Tree(); }
  TDmxEtherOutputs& Outputs() { return window->Outputs(); }
  TEtherOutputProtocol& Pool() { return *Outputs().Wrapper(0); }

  std::vector<TVornObject*> TopRows() {
    std::vector<TVornObject*> rows;
    // Reads the children of the tree's root, that is the top-level rows whatever is expanded.
    for (const auto& child : Tree().RootNode()->Children) rows.push_back(child->Object);
    return rows;
  }

  void Expand(TVornObject* object) {
    Tree().SetExpanded(Browser().FindNode(object), true);
    // Lets Qt run the expansion so the child rows exist before FindNode or Children reads them.
    QCoreApplication::processEvents();
  }


  // The temporary folder that the persistence test puts the outputs file in.
  platform::testing::ScopedTempDir folder;
};

TEST_F(OutputsWindowTest, TheOutputsAreTheSecondTopLevelRowWithThePoolLinkedToTheNodes) {
  OpenWindow();
  EXPECT_EQ(TopRows(), (std::vector<TVornObject*>{&window->Boxes(), &Outputs(), &window->Midi(), &window->UsbDmx(),
                                              &window->Consoles()}));
  EXPECT_EQ(Outputs().GetName(), "Ethernet Output/Input");
  ASSERT_EQ(Outputs().WrapperCount(), 1) << "the first time, the pool is there";
  EXPECT_EQ(Pool().GetName(), "VornNet DMX Pool");
  // The node collection gets a pool sender once the pool wrapper exists.
  EXPECT_NE(window->Boxes().PoolSender(), nullptr);

  Expand(&Outputs());
  Expand(&Pool());
  const TBrowserNode* wrapperNode = Browser().FindNode(&Pool());
  // Expanding the pool shows its 16 blocks as children, the first being block 0 of its data area.
  ASSERT_EQ(wrapperNode->Children.size(), 16u) << "its blocks, no targets yet";
  EXPECT_EQ(wrapperNode->Children.front()->Object, Pool().DataArea()->Block(0));
}

TEST_F(OutputsWindowTest, ReceivedUniversesShowAsLevelsInTheBlockRows) {
  OpenWindow();
  Expand(&Outputs());
  Expand(&Pool());
  TDmxBlock& block = *Pool().DataArea()->Block(0);
  ASSERT_TRUE(block.Enabled());
  std::array<std::uint8_t, 512> full{};
  full.fill(255);
  // A pool universe at full level, sent from a node's address to pool group 0 on the pool port,
  // which block 0 receives into.
  network.Inject({{platform::Ipv4Address(10, 0, 0, 7), PoolPort},
                  {PoolGroupAddress(0), PoolPort},
                  EncodePoolUniverse(0, 0, full, true)});
  network.DeliverPending();
  timers.Advance(200);  // the status list's flush and the browser's repaint
  QCoreApplication::processEvents();
  // The block now holds all 512 levels at 255.
  EXPECT_EQ(block.Data(), full);

  // The "Content" column: yellow levels on black.
  const TColumndefs& columns = *Browser().ColumnSetOf(Browser().FindNode(&block));
  int content = -1;
  for (int column = 0; column < columns.Count(); ++column)
    if (columns.At(column)->Descriptor.Kind == FK_Graphic) content = column;
  ASSERT_GE(content, 0);
  const QRect cell = CellRect(&block, content);
  const QImage image = PaintBrowser();
  // Three pixels in from the cell's left edge and at its vertical centre, the level bar is drawn
  // in yellow for full levels.
  EXPECT_EQ(image.pixelColor(cell.left() + 3, cell.center().y()), QColor(Qt::yellow));
  // Disabling and enabling the block puts its levels to zero, and after the repaint the same pixel
  // is black.
  block.SetEnabled(false);  // zeroes the levels
  block.SetEnabled(true);
  timers.Advance(200);
  QCoreApplication::processEvents();
  EXPECT_EQ(PaintBrowser().pixelColor(cell.left() + 3, cell.center().y()), QColor(Qt::black));
}

TEST_F(OutputsWindowTest, WrappersTargetsAndBlocksComeBackAtTheNextStart) {
  // Set before OpenWindow so that this window, and the one opened again below, use the file in the
  // temporary folder.
  outputsFile = folder.Path() / "EthernetOutputs.ini";
  OpenWindow();
  TVornMenuItems menu;
  // The last item of the outputs row's menu is the Add Protocol submenu; running its Shownet item
  // adds a second wrapper.
  Outputs().BuildMenu(nullptr, mkRow, TMenuContext{}, &Outputs(), 0, FK_Text, menu);
  ASSERT_EQ(menu.back().Caption, "Add Protocol");
  for (TVornMenuItem& item : menu.back().Items)
    if (item.Caption == "Shownet") RunMenuItem(item);
  ASSERT_EQ(Outputs().WrapperCount(), 2);
  EXPECT_TRUE(std::filesystem::exists(*outputsFile)) << "a new wrapper is kept at once";
  Pool().DataArea()->Block(3)->SetGroup(9);
  // Closing the window keeps the block's group; the second window reads the file back with both
  // wrappers.
  window.reset();

  OpenWindow();
  ASSERT_EQ(Outputs().WrapperCount(), 2);
  // The added wrapper comes back as a ShowNet wrapper at index 1.
  EXPECT_EQ(Outputs().Wrapper(1)->RefKind(), ShowNetTypeId);
  EXPECT_EQ(Pool().DataArea()->Block(3)->Group(), 9) << "block settings are kept when the window closes";
  EXPECT_NE(window->Boxes().PoolSender(), nullptr);
}

TEST_F(OutputsWindowTest, AProtocolWhoseSocketsFailIsNamedSoAndTheWindowSaysIt) {
  // Every bind on the pool port fails, so the pool wrapper cannot open its sockets.
  network.RefuseBinds(PoolPort);
  OpenWindow();
  EXPECT_EQ(Pool().GetName(), "VornNet DMX Pool, initialization failed");
  EXPECT_EQ(window->findChild<QLabel*>("SetMessage")->text(), "VornNet DMX Pool, initialization failed");
  // The window still opens with all five top-level rows.
  EXPECT_EQ(TopRows().size(), 5u);
}

}  // namespace
}  // namespace kyt::test
