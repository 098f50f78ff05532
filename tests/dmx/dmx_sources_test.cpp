// Source lists of In-area blocks: references by text and by drop, binding by name across the area
// registry, removal with the source, and the texts and columns that show them.
#include <algorithm>

#include "connections/connection_test_support.h"
#include "dmx/source_list.h"

namespace kyt::test {
namespace {

// A connection that is its own device, as nodes are: its blocks' full names start with its name.
class TDeviceConnection : public TTestConnection {
 public:
  // Device returns the connection itself, so every block's full name starts with "Node\" or
  // "Desk\".
  TVornObject* Device() override { return this; }
};

// The fixture has a consumer "Desk" with two In blocks and a producer "Node" with three Out
// blocks. Names number the blocks from 1, so Out(1) is named "Node.DmxBlock.2".
class DmxSourcesTest : public ConnectionTest {
 protected:
  void SetUp() override {
    consumer = Make<TDeviceConnection>("Desk");
    consumer->CreateInArea(2, 1);
    producer = Make<TDeviceConnection>("Node");
    producer->CreateOutArea(3, 0);
  }

  TDmxBlock& In(std::int32_t i) { return *consumer->InArea()->Block(i); }
  TDmxBlock& Out(std::int32_t i) { return *producer->OutArea()->Block(i); }

  Owned<TDeviceConnection> consumer;
  Owned<TDeviceConnection> producer;
};

// The text follows the number of references. None gives "No Source Defined", one gives the
// source's full name, and two or more give "Multiple Sources". Out blocks have no list, so they
// always show the empty text.
TEST_F(DmxSourcesTest, SourceTextFollowsTheNumberOfReferences) {
  EXPECT_EQ(In(0).SourceText(), "No Source Defined");
  EXPECT_EQ(In(0).GetFieldText(FK_Special, BlockField_Source), "No Source Defined");
  In(0).Sources()->AppendBoundReference(Out(1));
  EXPECT_EQ(In(0).SourceText(), "Node\\Node.DmxBlock.2");
  In(0).Sources()->AppendBoundReference(Out(2));
  EXPECT_EQ(In(0).GetFieldText(FK_Text, BlockField_Source), "Multiple Sources");
  // Out blocks have no source list.
  EXPECT_EQ(Out(0).Sources(), nullptr);
  EXPECT_EQ(Out(0).SourceText(), "No Source Defined");
}

// Setting the same text twice binds it once, across connections, to the matching block. A
// reference made from text defaults to patch 1, start 1, size 512 and priority 0. Its timeout is 6
// seconds counted in days (6 / 86400).
TEST_F(DmxSourcesTest, SourceByTextBindsAcrossConnectionsOnce) {
  const std::string text = FullName(Out(1));
  ASSERT_EQ(text, "Node\\Node.DmxBlock.2");
  In(0).SetField(FK_Text, BlockField_Source, false, &text);
  In(0).SetField(FK_Text, BlockField_Source, false, &text);
  const TAcnDevs& sources = *In(0).Sources();
  ASSERT_EQ(sources.ReferenceCount(), 1);
  const TDeviceRef& reference = *sources.ReferenceAt(0);
  EXPECT_EQ(reference.Source(), &Out(1));
  EXPECT_EQ(reference.SourceTypeId(), DmxBlockTypeId);
  EXPECT_EQ(reference.Patch(), 1);
  EXPECT_EQ(reference.Start(), 1);
  EXPECT_EQ(reference.Size(), 512);
  EXPECT_EQ(reference.Priority(), 0);
  EXPECT_DOUBLE_EQ(reference.Timeout(), 6.0 / 86400.0);
  EXPECT_EQ(In(0).SourceText(), "Node\\Node.DmxBlock.2");
}

// A text that ends at the separator has no block name. It adds no reference and sends no
// notification.
TEST_F(DmxSourcesTest, TextWithoutANameIsIgnored) {
  const std::string text = "Node\\";
  recorder.Clear();
  In(0).SetSourceByText(text);
  EXPECT_EQ(In(0).Sources()->ReferenceCount(), 0);
  EXPECT_TRUE(recorder.Log.empty());
}

// An unbound reference shows its block name in parentheses after the device. It binds by itself
// once a connection with a matching Out block is made.
TEST_F(DmxSourcesTest, UnresolvedReferencesStayUnboundUntilTheirSourceAppears) {
  In(1).SetSourceByText("Late\\Late.DmxBlock.1");
  const TDeviceRef& reference = *In(1).Sources()->ReferenceAt(0);
  EXPECT_EQ(reference.Source(), nullptr);
  EXPECT_EQ(In(1).SourceText(), "Late\\(Late.DmxBlock.1)");
  // A name without a device looks in Out areas without one.
  In(0).SetSourceByText("Node.DmxBlock.1");
  // Node's blocks belong to the device Node, so a name given without a device does not match them
  // and stays unbound.
  EXPECT_EQ(In(0).Sources()->ReferenceAt(0)->Source(), nullptr);

  Owned<TDeviceConnection> late = Make<TDeviceConnection>("Late");
  late->CreateOutArea(1, 0);
  EXPECT_EQ(reference.Source(), late->OutArea()->Block(0));
  EXPECT_EQ(In(1).SourceText(), "Late\\Late.DmxBlock.1");
}

// Shrinking the Out area to 2 deletes Out(2), and the reference to it goes with it; other
// references remain. Dropping the whole producer removes the rest, even though nothing is
// announced about its blocks.
TEST_F(DmxSourcesTest, ReferencesGoWithTheirSource) {
  In(0).SetSourceByText(FullName(Out(2)));
  In(1).SetSourceByText(FullName(Out(0)));
  recorder.Clear();
  producer->OutArea()->SetCount(2);  // Out(2) is deleted
  EXPECT_EQ(In(0).Sources()->ReferenceCount(), 0);
  EXPECT_EQ(In(0).SourceText(), "No Source Defined");
  EXPECT_EQ(In(1).Sources()->ReferenceCount(), 1);
  EXPECT_GE(recorder.Count(vnNameChanged), 1u);  // the In block shows its source anew

  producer.reset();  // the whole connection goes, announcing nothing about its blocks
  EXPECT_EQ(In(1).Sources()->ReferenceCount(), 0);
}

// An edit of a reference's patch stores the new value and sends exactly one vnNameChanged, and
// that one is for the owning In block.
TEST_F(DmxSourcesTest, EditingAReferenceRefreshesItsBlock) {
  TDeviceRef& reference = In(0).Sources()->AppendBoundReference(Out(0));
  recorder.Clear();
  const std::uint16_t patch = 17;
  EXPECT_TRUE(EditField(&reference, true, FK_Word, 0, 0, &patch, RefField_Patch));
  EXPECT_EQ(reference.Patch(), 17);
  ASSERT_EQ(recorder.Count(vnNameChanged), 1u);
  EXPECT_EQ(recorder.Log.back().Object, &In(0));
}

// Column 0 of a bound reference gives "SourceRef: " and the source's name without its device. An
// unbound reference gives its stored name in parentheses. The Node column gives the device in both
// cases.
TEST_F(DmxSourcesTest, ReferenceTexts) {
  TDeviceRef& bound = In(0).Sources()->AppendBoundReference(Out(0));
  EXPECT_EQ(bound.GetFieldText(FK_Text, 0), "SourceRef: Node.DmxBlock.1");
  EXPECT_EQ(bound.GetFieldText(FK_Text, RefField_Node), "Node");
  EXPECT_EQ(bound.GetFieldText(FK_Special, RefField_Source), "Node.DmxBlock.1");
  In(1).SetSourceByText("Gone\\Block 9");
  TDeviceRef& unbound = *In(1).Sources()->ReferenceAt(0);
  EXPECT_EQ(unbound.GetFieldText(FK_Text, 0), "(Block 9)");
  EXPECT_EQ(unbound.GetFieldText(FK_Text, RefField_Node), "Gone");
}

// A bound reference has 7 columns, the last naming the source block as its object. An unbound one
// has 5 columns. The list is filled anew, so the leftover caption becomes empty and the 3-entry
// list grows to 5.
TEST_F(DmxSourcesTest, ReferenceColumnsDependOnTheSourceType) {
  TDeviceRef& bound = In(0).Sources()->AppendBoundReference(Out(0));
  TLParamDef columns;
  ASSERT_EQ(bound.GetParamDefs(columns, {}), 7);
  EXPECT_EQ(columns[0].Caption, "Source");
  EXPECT_EQ(columns[0].Width, 186);
  EXPECT_EQ(columns[0].StatusMask, 4u);
  EXPECT_EQ(columns[1].Caption, "Patch");
  EXPECT_EQ(columns[6].Caption, "Node");
  EXPECT_EQ(columns[6].Obj, &Out(0));

  bound.Bind(nullptr);
  TLParamDef unboundColumns(3);
  unboundColumns[0].Caption = "left over";
  ASSERT_EQ(bound.GetParamDefs(unboundColumns, {}), 5);
  EXPECT_EQ(unboundColumns[0].Caption, "");
  EXPECT_EQ(unboundColumns[1].Caption, "Start");
  EXPECT_EQ(unboundColumns[4].Caption, "Timeout");
  EXPECT_EQ(unboundColumns[4].Kind, FK_TimeDate);
}

// In blocks have four columns, with Source between the index and Content. Out blocks have three,
// without Source. Content is 512 wide, one pixel column for each slot.
TEST_F(DmxSourcesTest, BlockColumns) {
  TLParamDef in;
  ASSERT_EQ(In(0).GetParamDefs(in, {}), 4);
  EXPECT_EQ(in[0].Caption, "Block");
  EXPECT_EQ(in[0].Width, 56);
  EXPECT_EQ(in[0].StatusMask, 3u);
  EXPECT_EQ(in[1].Options, 0x41u);
  EXPECT_EQ(in[2].Caption, "Source");
  EXPECT_EQ(in[2].Options, 0x8000u);
  EXPECT_EQ(in[3].Caption, "Content");
  EXPECT_EQ(in[3].Width, 512);
  EXPECT_EQ(in[3].DataMask, 2u);
  TLParamDef out;
  ASSERT_EQ(Out(0).GetParamDefs(out, {}), 3);
  EXPECT_EQ(out[2].Caption, "Content");
}

// The caption is the device, a backslash, and the full name. A plain connection that is not its
// own device gives a caption that starts with a bare backslash. A source list is named after its
// block followed by " DMX Sources".
TEST_F(DmxSourcesTest, BlockTexts) {
  EXPECT_EQ(Out(1).GetFieldText(FK_Special, BlockField_Index), "2");
  EXPECT_EQ(Out(1).GetFieldText(FK_Special, FieldId_Caption), "Node\\Node.DmxBlock.2");
  EXPECT_EQ(Out(1).GetFieldText(FK_Text, BlockField_DeviceName), "Node");
  EXPECT_EQ(Out(1).GetFieldText(FK_Graphic, BlockField_Content), "");
  Owned<TTestConnection> plain = Make<TTestConnection>("Plain");
  plain->CreateOutArea(1, 0);
  EXPECT_EQ(plain->OutArea()->Block(0)->GetFieldText(FK_Special, FieldId_Caption), "\\Plain.DmxBlock.1");
  EXPECT_EQ(In(0).Sources()->GetName(), "Desk.DmxBlock.1 DMX Sources");
}

// Row and object menus offer "Show Block content" and field menus do not. Running the entry when
// no window exists records no notification.
TEST_F(DmxSourcesTest, RowAndObjectMenusOfferShowBlockContentWhichWithoutAWindowChangesNothing) {
  for (int kind : {mkRow, mkObject, mkField}) {
    SCOPED_TRACE(kind);
    TVornMenuItems menu;
    Out(0).BuildMenu(nullptr, kind, TMenuContext{}, &Out(0), 0, FK_Text, menu);
    const auto entry = std::find_if(menu.begin(), menu.end(),
                                    [](const TVornMenuItem& item) { return item.Caption == "Show Block content"; });
    ASSERT_EQ(entry != menu.end(), kind != mkField);
    if (entry == menu.end()) continue;
    EXPECT_EQ(entry->Command, mcShowBlockContent);
    recorder.Clear();
    RunMenuItem(*entry);
    EXPECT_TRUE(recorder.Log.empty());
  }
}

// Dropping a block on a block is accepted only between an In block and an Out block, and the drop
// target is the receiver, with mode dmFetchReference. Whichever of the two was dragged, the
// reference lands in the In block's list. PerformDrop returns that In block, and it returns
// nullptr for any other action.
TEST_F(DmxSourcesTest, BlockOnBlockFetchesAReferenceOnlyAcrossAnInAndAnOutArea) {
  struct Case {
    const char* Name;
    TDmxBlock* Dragged;
    TDmxBlock* Target;
    bool Accepted;
  };
  const Case cases[] = {
      {"out on in", &Out(1), &In(0), true},
      {"in on out", &In(1), &Out(2), true},
      {"out on out", &Out(0), &Out(1), false},
      {"in on in", &In(0), &In(1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDropMode mode;
    TDragInfo info;
    TVornObject* receiver = c.Target->CanAcceptDrop(c.Dragged, mode, info);
    EXPECT_EQ(receiver != nullptr, c.Accepted);
    if (!receiver) continue;
    EXPECT_EQ(receiver, c.Target);
    EXPECT_EQ(mode.Mode, dmFetchReference);
    // Any other operation changes nothing.
    EXPECT_EQ(receiver->PerformDrop(c.Dragged, c.Target, info, daCopy), nullptr);
  }
  EXPECT_EQ(In(0).PerformDrop(&Out(1), &In(0), {}, daFetchReference), &In(0));
  EXPECT_EQ(In(0).SourceText(), "Node\\Node.DmxBlock.2");
  EXPECT_EQ(Out(2).PerformDrop(&In(1), &Out(2), {}, daFetchReference), &In(1));
  EXPECT_EQ(In(1).Sources()->ReferenceAt(0)->Source(), &Out(2));
  // A second drop of the same source adds nothing; another one makes it several.
  In(0).PerformDrop(&Out(1), &In(0), {}, daFetchReference);
  EXPECT_EQ(In(0).Sources()->ReferenceCount(), 1);
  In(0).PerformDrop(&Out(2), &In(0), {}, daFetchReference);
  EXPECT_EQ(In(0).SourceText(), "Multiple Sources");
}

// Dropping on the list itself adds a bound reference with priority 0 and timeout 0, unlike the
// 6-second timeout that text gives. It sends one vnInserted plus a name change for the block. A
// copy action adds nothing.
TEST_F(DmxSourcesTest, BlockOnASourceListAddsABoundReference) {
  TAcnDevs& sources = *In(0).Sources();
  TDropMode mode;
  TDragInfo info;
  ASSERT_EQ(sources.CanAcceptDrop(&Out(2), mode, info), &sources);
  EXPECT_EQ(mode.Mode, dmAddReference);
  recorder.Clear();
  TVornObject* made = sources.PerformDrop(&Out(2), &sources, info, daAddReference);
  ASSERT_EQ(sources.ReferenceCount(), 1);
  EXPECT_EQ(made, sources.ReferenceAt(0));
  const TDeviceRef& reference = *sources.ReferenceAt(0);
  EXPECT_EQ(reference.Source(), &Out(2));
  EXPECT_EQ(reference.Priority(), 0);
  EXPECT_DOUBLE_EQ(reference.Timeout(), 0);
  EXPECT_EQ(recorder.Count(vnInserted), 1u);
  EXPECT_GE(recorder.Count(vnNameChanged), 1u);  // the block shows its source anew
  EXPECT_EQ(sources.PerformDrop(&Out(2), &sources, info, daCopy), nullptr);
  EXPECT_EQ(sources.ReferenceCount(), 1);
}

// Only kinds 0 to 2 exist. A field write of 7 stores 0, which reads "Any", and the choice list
// offers exactly three texts.
TEST_F(DmxSourcesTest, SourceKindKeepsToItsThreeChoices) {
  TDmxBlock& block = Out(0);
  block.SetSourceKind(2);
  EXPECT_EQ(block.GetFieldText(FK_ByteKind, BlockField_SourceKind), "DMX Recorder");
  const std::uint8_t seven = 7;
  block.SetField(FK_ByteKind, BlockField_SourceKind, false, &seven);
  EXPECT_EQ(block.SourceKind(), 0);
  EXPECT_EQ(block.GetFieldText(FK_ByteKind, BlockField_SourceKind), "Any");
  const TChoiceList choices = block.GetFieldItems(FK_ByteKind, BlockField_SourceKind);
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[1].Text, "Lightboard");
}

// SetUniverse asks OnAddressChange first; a refusal keeps the universe at 0, yet vnDataChanged is
// still sent. A field edit of the group stores 3 first and then asks, so the refusal does not undo
// it and the handler has been asked twice.
TEST_F(DmxSourcesTest, AddressChangesAskTheHandler) {
  TDmxBlock& block = Out(0);
  int asked = 0;
  block.OnAddressChange = [&](TDmxBlock&) { ++asked; return false; };
  recorder.Clear();
  block.SetUniverse(5);
  EXPECT_EQ(block.Universe(), 0);
  EXPECT_EQ(recorder.Count(vnDataChanged), 1u);  // announced although refused
  // A field edit stores first and tells the handler afterwards.
  const std::uint16_t group = 3;
  block.SetField(FK_Word, BlockField_Group, false, &group);
  EXPECT_EQ(block.Group(), 3);
  EXPECT_EQ(asked, 2);
}

// An area with no owner names its blocks "DmxBlock.N". An area that is a sub-object named "Listed"
// puts its own name in front. Number is the block's index plus 1.
TEST_F(DmxSourcesTest, BlocksAreNamedAfterTheirAreasOwner) {
  Owned<TDmxArea> lone = MakeOwned<TDmxArea>(akOut);
  lone->SetCount(1);
  EXPECT_EQ(lone->Block(0)->GetName(), "DmxBlock.1");
  // An area that is an ordinary sub-object names its blocks after itself.
  Owned<TTestConnection> holder = Make<TTestConnection>("Holder");
  holder->EnsureSubObjects();
  auto* listed = Create<TDmxArea>(akOut);
  listed->SetName("Listed");
  holder->AddSub(listed, false);
  listed->SetCount(2);
  EXPECT_EQ(listed->Block(1)->GetName(), "Listed.DmxBlock.2");
  EXPECT_EQ(listed->Block(1)->Number(), 2);
}

}  // namespace
}  // namespace kyt::test
