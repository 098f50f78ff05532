// Behaviour every settings store shares, checked on the file-backed store and on the in-memory
// one used by other tests, so that the two cannot drift apart. Reads go through Reopened():
// for the file store that is the saved file read by a new store.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fake/memory_settings_store.h"
#include "platform/ini_file_store.h"
#include "scoped_temp_dir.h"

namespace kyt::platform {
namespace {

using Names = std::vector<std::string>;

// There is only one store, so Reopened hands the same object back as const and reads see the
// writes directly.
struct InMemoryStore {
  MemorySettingsStore store;

  SettingsStore& Store() { return store; }
  const SettingsStore& Reopened() { return store; }
};

// folder is declared first, so it exists before store is built on a path inside it.
struct InFileStore {
  testing::ScopedTempDir folder;
  IniFileStore store{folder.Path() / "settings.ini"};
  std::optional<IniFileStore> reopened;

  SettingsStore& Store() { return store; }
  // Save writes the file. emplace then replaces any earlier reopened store with one that reads
  // only the saved file.
  const SettingsStore& Reopened() {
    store.Save();
    reopened.emplace(store.Path());
    return *reopened;
  }
};

template <typename Backend>
class SettingsStoreTest : public ::testing::Test {
 protected:
  SettingsStore& Store() { return backend_.Store(); }
  const SettingsStore& Reopened() { return backend_.Reopened(); }

 private:
  Backend backend_;
};

using StoreBackends = ::testing::Types<InMemoryStore, InFileStore>;
TYPED_TEST_SUITE(SettingsStoreTest, StoreBackends);

// Section names may hold backslashes or look like addresses. INT32_MIN and INT32_MAX survive the
// round trip, an empty string still counts as a present value, and an integer reads back as the
// text "1".
TYPED_TEST(SettingsStoreTest, ValuesRoundTrip) {
  SettingsStore& store = this->Store();
  store.WriteString("WanBoxes", "10.0.0.7", "KYT2-10-00:00:00");
  store.WriteString("Conn\\In1", "Name", "Stage left, front");
  store.WriteString("Conn\\In1", "Empty", "");
  store.WriteInteger("10.0.0.7", "Min1", 1);
  store.WriteInteger("10.0.0.7", "Low", INT32_MIN);
  store.WriteInteger("10.0.0.7", "High", INT32_MAX);
  store.WriteBool("Conn\\In1", "Enabled", true);
  store.WriteBool("Conn\\In1", "Off", false);

  const SettingsStore& read = this->Reopened();
  EXPECT_EQ(read.ReadString("WanBoxes", "10.0.0.7", "?"), "KYT2-10-00:00:00");
  EXPECT_EQ(read.ReadString("Conn\\In1", "Name", "?"), "Stage left, front");
  EXPECT_TRUE(read.ValueExists("Conn\\In1", "Empty"));
  EXPECT_EQ(read.ReadString("Conn\\In1", "Empty", "?"), "");
  EXPECT_EQ(read.ReadInteger("10.0.0.7", "Min1", 0), 1);
  EXPECT_EQ(read.ReadInteger("10.0.0.7", "Low", 0), INT32_MIN);
  EXPECT_EQ(read.ReadInteger("10.0.0.7", "High", 0), INT32_MAX);
  EXPECT_TRUE(read.ReadBool("Conn\\In1", "Enabled", false));
  EXPECT_FALSE(read.ReadBool("Conn\\In1", "Off", true));
  EXPECT_EQ(read.ReadString("10.0.0.7", "Min1", "?"), "1");
}

// The default comes back both when the section exists without the key and when the section is
// absent. An absent section lists no keys.
TYPED_TEST(SettingsStoreTest, MissingValuesGiveTheDefaults) {
  this->Store().WriteString("Present", "Key", "value");

  const SettingsStore& read = this->Reopened();
  for (const char* section : {"Present", "Absent"}) {
    EXPECT_FALSE(read.ValueExists(section, "Other"));
    EXPECT_EQ(read.ReadString(section, "Other", "fallback"), "fallback");
    EXPECT_EQ(read.ReadInteger(section, "Other", 17), 17);
    EXPECT_TRUE(read.ReadBool(section, "Other", true));
  }
  EXPECT_TRUE(read.Keys("Absent").empty());
}

// ReadInteger wants the whole text to be a number, so "12abc" and "" give the default. "0x10" is
// read as hex, giving 16. ReadBool returns the default for "true" whichever default is passed, so
// that word is not read as a bool.
TYPED_TEST(SettingsStoreTest, TextThatIsNoIntegerGivesTheDefault) {
  SettingsStore& store = this->Store();
  store.WriteString("S", "Garbage", "12abc");
  store.WriteString("S", "Blank", "");
  store.WriteString("S", "Word", "true");
  store.WriteString("S", "Hex", "0x10");

  const SettingsStore& read = this->Reopened();
  EXPECT_EQ(read.ReadInteger("S", "Garbage", -5), -5);
  EXPECT_EQ(read.ReadInteger("S", "Blank", -5), -5);
  EXPECT_FALSE(read.ReadBool("S", "Word", false));
  EXPECT_TRUE(read.ReadBool("S", "Word", true));
  EXPECT_EQ(read.ReadInteger("S", "Hex", -5), 16);
}

// EraseSection matches names without regard to case, so "wanboxes" erases "WanBoxes" and leaves
// the other sections alone. Writing to the section again starts it afresh with only 10.0.0.9.
// Erasing a section that never existed does nothing.
TYPED_TEST(SettingsStoreTest, EraseSectionKeepsTheOtherSections) {
  SettingsStore& store = this->Store();
  store.WriteString("WanBoxes", "10.0.0.7", "KYT2-10-00:00:00");
  store.WriteString("WanBoxes", "10.0.0.8", "KYT8-00:00:01");
  store.WriteInteger("10.0.0.7", "Min1", 1);
  store.WriteInteger("10.0.0.7", "Max1", 512);
  store.WriteInteger("10.0.0.8", "Min1", 3);

  store.EraseSection("wanboxes");
  store.WriteString("WanBoxes", "10.0.0.9", "KYT2-10-00:00:02");
  store.EraseSection("Never written");

  const SettingsStore& read = this->Reopened();
  EXPECT_EQ(read.Keys("WanBoxes"), Names({"10.0.0.9"}));
  EXPECT_EQ(read.ReadInteger("10.0.0.7", "Max1", 0), 512);
  EXPECT_EQ(read.ReadInteger("10.0.0.8", "Min1", 0), 3);
  EXPECT_EQ(read.Sections(), Names({"10.0.0.7", "10.0.0.8", "WanBoxes"}));
}

// "NAME" removes "Name" from Conn\Out1 only. Conn\Out2 keeps its own Name. A missing key or
// section is left alone without an error.
TYPED_TEST(SettingsStoreTest, DeleteKeyRemovesOnlyThatKey) {
  SettingsStore& store = this->Store();
  store.WriteString("Conn\\Out1", "Name", "Desk");
  store.WriteInteger("Conn\\Out1", "G", 2);
  store.WriteString("Conn\\Out2", "Name", "Desk");

  store.DeleteKey("Conn\\Out1", "NAME");
  store.DeleteKey("Conn\\Out1", "Never written");
  store.DeleteKey("Never written", "Name");

  const SettingsStore& read = this->Reopened();
  EXPECT_FALSE(read.ValueExists("Conn\\Out1", "Name"));
  EXPECT_EQ(read.ReadInteger("Conn\\Out1", "G", 0), 2);
  EXPECT_TRUE(read.ValueExists("Conn\\Out2", "Name"));
}

// The second write, in different case, overwrites the same value. Listings keep the spelling used
// when the section and key were first written.
TYPED_TEST(SettingsStoreTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  SettingsStore& store = this->Store();
  store.WriteString("WanBoxes", "Name", "first");
  store.WriteString("WANBOXES", "NAME", "second");

  const SettingsStore& read = this->Reopened();
  EXPECT_EQ(read.ReadString("wanboxes", "name", "?"), "second");
  EXPECT_TRUE(read.SectionExists("wAnBoXeS"));
  EXPECT_EQ(read.Sections(), Names({"WanBoxes"}));
  EXPECT_EQ(read.Keys("WanBoxes"), Names({"Name"}));
}

// Sections and keys are listed in order of first write, not sorted, so Zeta comes before Alpha.
TYPED_TEST(SettingsStoreTest, ListsSectionsAndKeysInWriteOrder) {
  SettingsStore& store = this->Store();
  store.WriteInteger("Zeta", "S", 1);
  store.WriteInteger("Alpha", "U", 2);
  store.WriteInteger("Zeta", "G", 3);
  store.WriteInteger("Zeta", "S", 4);  // an overwrite keeps the key's place

  const SettingsStore& read = this->Reopened();
  EXPECT_EQ(read.Sections(), Names({"Zeta", "Alpha"}));
  EXPECT_EQ(read.Keys("Zeta"), Names({"S", "G"}));
}

// Line breaks become spaces and the blanks at both ends are trimmed. "\r\n" gives two spaces, so
// "b\r\n[" turns into "b  [", and everything stays one value in section S.
TYPED_TEST(SettingsStoreTest, ValuesAreKeptOnOneLine) {
  // A value with line breaks would otherwise add sections and keys to the file.
  this->Store().WriteString("S", "Name", "  a\nb\r\n[Injected]\nkey=value  ");

  const SettingsStore& read = this->Reopened();
  EXPECT_EQ(read.ReadString("S", "Name", "?"), "a b  [Injected] key=value");
  EXPECT_EQ(read.Sections(), Names({"S"}));
  EXPECT_EQ(read.Keys("S"), Names({"Name"}));
}

// These names would break the file's layout: empty names, ']', '=' or line breaks inside, blanks
// at either end, and keys that start with ';', '#' or '['.
TYPED_TEST(SettingsStoreTest, RefusesNamesAFileCannotCarry) {
  struct NameCase {
    std::string section;
    std::string key;
  };
  // Each case breaks exactly one rule, so each throw shows that rule is checked on its own.
  const NameCase cases[] = {
      {"", "Key"},        {"Section", ""},    {"A]B", "Key"},    {"A\nB", "Key"},
      {" Padded", "Key"}, {"Padded\t", "Key"}, {"Section", "A=B"}, {"Section", "A\rB"},
      {"Section", ";Key"}, {"Section", "#Key"}, {"Section", "[Key"}, {"Section", "Key "},
  };
  SettingsStore& store = this->Store();
  for (const NameCase& name : cases) {
    EXPECT_THROW(store.WriteString(name.section, name.key, "v"), std::invalid_argument)
        << "section \"" << name.section << "\", key \"" << name.key << "\"";
  }
  // No section exists afterwards, so every refused write was stopped before it stored anything.
  EXPECT_TRUE(this->Reopened().Sections().empty());
}

}  // namespace
}  // namespace kyt::platform
