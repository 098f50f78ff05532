// The browser's Insert and Delete keys: the window's hooks are asked first, a new sibling is
// inserted before the focused row and focused, and a selection is deleted whole after one question
// or not at all.
#include <QTest>
#include <string>
#include <vector>

#include "browser_test_support.h"
#include "model/class_registry.h"

namespace kyt::test {
namespace {

// The id the owner offers for new sub-objects; it is registered in SetUp, so the per-test
// registration scope drops it after each test.
constexpr std::int32_t KeyItemTypeId = 9301;

// An owner of test items: offers them as new sub-objects, refuses to delete those named "keep",
// counts its update brackets and runs live when told.
class TKeyOwner : public TTestItem {
 public:
  int BeginUpdates = 0;
  int EndUpdates = 0;
  // Counts removals made while an update bracket is open, which shows whether a bulk delete ran
  // inside one.
  int DeletionsInsideUpdate = 0;
  std::int32_t Mode = 0;

  // The single class offered is what Insert creates.
  TClassArr GetClassArr() override { return {KeyItemTypeId}; }
  std::int32_t CanDo(std::int32_t operation, TVornObject* object, std::int32_t a, std::int32_t depth) override {
    // Answers 1 when asked to delete a sub named "keep", which makes the browser refuse the whole
    // selection, as the test below checks.
    if (operation == cdDeleteSub && object && object->GetName() == "keep") return 1;
    return TTestItem::CanDo(operation, object, a, depth);
  }
  void BeginUpdate() override {
    ++BeginUpdates;
    TTestItem::BeginUpdate();
  }
  void EndUpdate() override {
    ++EndUpdates;
    TTestItem::EndUpdate();
  }
  void AfterRemoveSub(TVornObject* object) override {
    // BeginUpdates exceeding EndUpdates means a bracket is still open.
    if (BeginUpdates > EndUpdates) ++DeletionsInsideUpdate;
    TTestItem::AfterRemoveSub(object);
  }
  std::int32_t RunMode() override { return Mode; }
};

class BrowserInsertDeleteTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // Registration must precede the first Insert, which makes an object of this id.
    RegisterType<TTestItem>(KeyItemTypeId);
    owner = Create<TKeyOwner>();
    owner->SetName("root");
    // The root holds the owner, so the owner is freed with the fixture.
    root.reset(owner);
    for (int i = 0; i < 3; ++i) AddItem(owner, "c" + std::to_string(i), false);
    // Without tree editing the keys do nothing, as a test below checks.
    browser->SetTreeEditAllowed(true);
    // Records each question and answers with `answer`, so a test can refuse deletion or count the
    // questions asked.
    browser->MenuWindow().Confirm = [this](const std::string& question) {
      questions.push_back(question);
      return answer;
    };
    browser->OnError = [this](const std::string& message) { errors.push_back(message); };
    ShowRoot(owner);
  }

  // Keys go to the viewport, the widget that handles Insert and Delete.
  void Press(Qt::Key key) { QTest::keyClick(Tree().viewport(), key); }

  // Selects the rows of the children at the indexes, focusing the first.
  void SelectChildren(const std::vector<int>& indexes) {
    // Focus must come first so the focused row is part of the selection that follows.
    Focus(owner->SubAt(indexes.front()));
    for (int index : indexes) Tree().Select(browser->FindNode(owner->SubAt(index)), true);
  }

  void AddChildren(int count, const std::string& prefix) {
    for (int i = 0; i < count; ++i) AddItem(owner, prefix + std::to_string(i));
  }

  TKeyOwner* owner = nullptr;
  bool answer = true;
  std::vector<std::string> questions;
  std::vector<std::string> errors;
};

TEST_F(BrowserInsertDeleteTest, InsertPutsANewSiblingBeforeTheFocusedRowAndFocusesIt) {
  TVornObject* second = owner->SubAt(1);
  Focus(second);
  ASSERT_TRUE(browser->InsertAllowed());
  Press(Qt::Key_Insert);
  ASSERT_EQ(owner->SubCount(), 4);
  // The new object takes the focused row's index, pushing the old one down to index 2.
  TVornObject* made = owner->SubAt(1);
  EXPECT_EQ(owner->SubAt(2), second);
  QCoreApplication::processEvents();  // the new object is focused once its row exists
  EXPECT_EQ(browser->FocusedObject(), made);
}

TEST_F(BrowserInsertDeleteTest, HooksDecideWhetherTheKeysAct) {
  struct Case {
    const char* Name;
    Qt::Key Key;
    bool DoDefault;
    int ChildrenAfter;
  };
  // Worked counts: starting from 3 children, an allowed Insert leaves 4, an allowed Delete 2, and
  // a refused key leaves 3.
  const Case cases[] = {
      {"insert refused", Qt::Key_Insert, false, 3},
      {"insert allowed", Qt::Key_Insert, true, 4},
      {"delete refused", Qt::Key_Delete, false, 3},
      {"delete allowed", Qt::Key_Delete, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    while (owner->SubCount() > 3) owner->DeleteSubAt(0, true);
    while (owner->SubCount() < 3) AddItem(owner, "again");
    // Both hooks are cleared so only this case's hook is installed and asked.
    browser->OnInsert = nullptr;
    browser->OnDelete = nullptr;
    std::vector<TVornObject*> asked;
    // The hook is given the focused object with node index 2 and column 0; clearing doDefault
    // stops the key's own action.
    auto hook = [&](TVornObject* object, std::uint32_t nodeIndex, std::int32_t column, bool& doDefault) {
      asked.push_back(object);
      EXPECT_EQ(nodeIndex, 2u);
      EXPECT_EQ(column, 0);
      doDefault = c.DoDefault;
    };
    (c.Key == Qt::Key_Insert ? browser->OnInsert : browser->OnDelete) = hook;
    Focus(owner->SubAt(2));
    TVornObject* focused = owner->SubAt(2);
    Press(c.Key);
    EXPECT_EQ(asked, std::vector<TVornObject*>{focused});
    EXPECT_EQ(owner->SubCount(), c.ChildrenAfter);
  }
}

TEST_F(BrowserInsertDeleteTest, NothingActsWhileTreeEditingIsOff) {
  browser->SetTreeEditAllowed(false);
  Focus(owner->SubAt(0));
  Press(Qt::Key_Insert);
  Press(Qt::Key_Delete);
  EXPECT_EQ(owner->SubCount(), 3);
  EXPECT_TRUE(questions.empty());
}

TEST_F(BrowserInsertDeleteTest, DeletingFiveSelectedRowsAsksOnceAndDeletesAll) {
  AddChildren(2, "d");
  SelectChildren({0, 1, 2, 3, 4});
  Press(Qt::Key_Delete);
  ASSERT_EQ(questions.size(), 1u);
  // One question names the whole selection as a collection; rfind at position 0 checks that the
  // question begins with that text.
  EXPECT_EQ(questions[0].rfind("Confirm delete\nCollection of 5 ", 0), 0u) << questions[0];
  EXPECT_EQ(owner->SubCount(), 0);
  // No bracket is opened for five deletions; the twelve-row test below does open one.
  EXPECT_EQ(owner->BeginUpdates, 0);  // five are not worth an update bracket
}

TEST_F(BrowserInsertDeleteTest, AnsweringNoDeletesNothing) {
  answer = false;
  SelectChildren({0, 1});
  Press(Qt::Key_Delete);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(owner->SubCount(), 3);
}

TEST_F(BrowserInsertDeleteTest, TwelveDeletionsShareOneUpdateOfTheFirstRowsOwner) {
  AddChildren(9, "d");
  std::vector<int> all(12);
  for (int i = 0; i < 12; ++i) all[static_cast<std::size_t>(i)] = i;
  SelectChildren(all);
  Press(Qt::Key_Delete);
  // Twelve deletions run inside a single bracket on the first row's owner, opened and closed once.
  EXPECT_EQ(owner->SubCount(), 0);
  EXPECT_EQ(owner->BeginUpdates, 1);
  EXPECT_EQ(owner->EndUpdates, 1);
  EXPECT_EQ(owner->DeletionsInsideUpdate, 12);
  // Once the bracket ends the rows are rebuilt, so only the root's row remains.
  EXPECT_TRUE(Rows().size() <= 1u);  // only the root's row is left once the update ended
}

TEST_F(BrowserInsertDeleteTest, OneUndeletableRowRefusesTheWholeSelection) {
  owner->SubAt(1)->SetName("keep");
  SelectChildren({0, 1, 2});
  Press(Qt::Key_Delete);
  // The refusal is checked before any question, so none is asked and nothing is deleted.
  EXPECT_EQ(errors, std::vector<std::string>{"Some items can not be deleted!"});
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(owner->SubCount(), 3);
}

TEST_F(BrowserInsertDeleteTest, OtherWindowsLearnTheSelectionOnlyWhenItHoldsSeveralRows) {
  Focus(owner->SubAt(0));
  // A query answers nullopt while only one row is selected, and an object list once two or more
  // are.
  EXPECT_EQ(browser->SelectionQuery(1), std::nullopt);  // one row
  SelectChildren({0, 2});
  EXPECT_EQ(browser->SelectionQuery(1), (std::vector<TVornObject*>{owner->SubAt(0), owner->SubAt(2)}));
  EXPECT_EQ(browser->SelectionQuery(2), std::nullopt);
}

}  // namespace
}  // namespace kyt::test
