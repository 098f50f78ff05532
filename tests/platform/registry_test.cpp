// Behaviour every registry shares, checked on the QSettings file and on the in-memory registry
// used by other tests. Reads go through Reopened(): for QSettings that is the synced file read
// by a new registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fake/memory_registry.h"
#include "platform/host_info.h"
#include "platform/qt/qsettings_registry.h"
#include "scoped_config_home.h"
#include "scoped_temp_dir.h"

namespace kyt::platform {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// There is only one registry, so Reopened returns the same object and every read sees the writes
// at once.
struct InMemoryRegistry {
  MemoryRegistry registry;

  Registry& Writable() { return registry; }
  Registry& Reopened() { return registry; }
};

// Members are built in declaration order, so folder exists before file is formed from its path and
// the registry opens that file.
struct InQSettingsFile {
  testing::ScopedTempDir folder;
  fs::path file = folder.Path() / "registry.conf";
  QSettingsRegistry registry{file};
  std::unique_ptr<QSettingsRegistry> reopened;

  Registry& Writable() { return registry; }
  // Sync pushes pending writes to disk, so the new QSettingsRegistry sees only what reached the
  // file. Reassigning reopened destroys any earlier reopened registry.
  Registry& Reopened() {
    registry.Sync();
    reopened = std::make_unique<QSettingsRegistry>(file);
    return *reopened;
  }
};

// Typed fixture: each TYPED_TEST runs once for every type in RegistryBackends, and Backend owns
// the registry being tested.
template <typename Backend>
class RegistryTest : public ::testing::Test {
 protected:
  Registry& Writable() { return backend_.Writable(); }
  Registry& Reopened() { return backend_.Reopened(); }

 private:
  Backend backend_;
};

using RegistryBackends = ::testing::Types<InMemoryRegistry, InQSettingsFile>;
TYPED_TEST_SUITE(RegistryTest, RegistryBackends);

// Backslashes, quotes, commas, semicolons, non-ASCII text and empty strings must all come back
// unchanged. An integer also reads back as its decimal text, as the last check shows with "3".
TYPED_TEST(RegistryTest, TypedValuesRoundTrip) {
  RegistryKey key = this->Writable().Key("Software/kyt2-setip/Connection");
  key.WriteBool("Midi", true);
  key.WriteBool("Deny Remote Admin", false);
  key.WriteInteger("TimeCode", 3);
  key.WriteInteger("Output Ip", -16777216);
  key.WriteString("Midi In", "USB box\\MIDI in 1, port A = \"x\"; 100%");
  key.WriteString("TC Source", "Größe");
  key.WriteString("Empty", "");

  const RegistryKey read = this->Reopened().Key("Software/kyt2-setip/Connection");
  EXPECT_EQ(read.ReadBool("Midi"), true);
  EXPECT_EQ(read.ReadBool("Deny Remote Admin"), false);
  EXPECT_EQ(read.ReadInteger("TimeCode"), 3);
  EXPECT_EQ(read.ReadInteger("Output Ip"), -16777216);
  EXPECT_EQ(read.ReadString("Midi In"), "USB box\\MIDI in 1, port A = \"x\"; 100%");
  EXPECT_EQ(read.ReadString("TC Source"), "Größe");
  EXPECT_EQ(read.ReadString("Empty"), "");
  EXPECT_EQ(read.ReadString("TimeCode"), "3");
}

// A missing value reads as nullopt from all three typed readers. A value written to key A cannot
// be seen from key B.
TYPED_TEST(RegistryTest, MissingValuesReadAsNothing) {
  this->Writable().Key("A").WriteInteger("Present", 1);

  const RegistryKey read = this->Reopened().Key("A");
  EXPECT_FALSE(read.ValueExists("Absent"));
  EXPECT_EQ(read.ReadString("Absent"), std::nullopt);
  EXPECT_EQ(read.ReadInteger("Absent"), std::nullopt);
  EXPECT_EQ(read.ReadBool("Absent"), std::nullopt);
  EXPECT_FALSE(this->Reopened().Key("B").ValueExists("Present"));
}

// Text that is not the wanted type makes ReadInteger and ReadBool throw RegistryError rather than
// return nullopt. ReadString still returns the text.
TYPED_TEST(RegistryTest, ValueOfTheWrongTypeThrows) {
  this->Writable().Key("A").WriteString("TimeCode", "fast");

  const RegistryKey read = this->Reopened().Key("A");
  EXPECT_THROW(read.ReadInteger("TimeCode"), RegistryError);
  EXPECT_THROW(read.ReadBool("TimeCode"), RegistryError);
  EXPECT_EQ(read.ReadString("TimeCode"), "fast");
}

// Backslash and slash both separate path parts, and leading, trailing and doubled separators are
// dropped. So "\\Software\\kyt2-setip/Pool/" and "Software//kyt2-setip\\Pool" name the same key,
// whose Path is "Software/kyt2-setip/Pool". SubKey resolves a relative path the same way.
TYPED_TEST(RegistryTest, KeysAreAddressedByPath) {
  this->Writable().Key("\\Software\\kyt2-setip/Pool/").WriteInteger("OutputEnabled", 1);
  this->Writable().Key("Software").SubKey("kyt2-setip\\ShowNet").WriteInteger("X", 2);

  Registry& read = this->Reopened();
  EXPECT_EQ(read.Key("Software//kyt2-setip\\Pool").Path(), "Software/kyt2-setip/Pool");
  // The integer 1 reads back as the bool true.
  EXPECT_EQ(read.Key("Software/kyt2-setip/Pool").ReadBool("OutputEnabled"), true);
  EXPECT_EQ(read.Key("Software").SubKeyNames(), Names({"kyt2-setip"}));
  EXPECT_EQ(read.Key("Software/kyt2-setip").SubKeyNames(), Names({"Pool", "ShowNet"}));
  // A key that only has subkeys holds no values of its own. The empty path exists once anything
  // has been written.
  EXPECT_TRUE(read.Key("Software/kyt2-setip").ValueNames().empty());
  EXPECT_TRUE(read.KeyExists("Software"));
  EXPECT_TRUE(read.KeyExists(""));
  EXPECT_FALSE(read.KeyExists("Software/Other"));
}

// A key exists only while it holds values. Writing one creates the key. Deleting its last value
// removes both A/B and its now-empty parent A. Deleting a value that was never written does not
// throw.
TYPED_TEST(RegistryTest, AKeyExistsWhileItHoldsValues) {
  RegistryKey key = this->Writable().Key("A/B");
  EXPECT_FALSE(key.Exists());
  key.WriteString("V", "x");
  EXPECT_TRUE(key.Exists());
  key.DeleteValue("V");
  key.DeleteValue("Never written");

  EXPECT_FALSE(this->Reopened().KeyExists("A/B"));
  EXPECT_FALSE(this->Reopened().KeyExists("A"));
}

// Deleting "A\\B" removes A/B and A/B/C. It keeps the sibling A/BB, whose name starts with "B",
// and it keeps the value named B in key A.
TYPED_TEST(RegistryTest, DeleteKeyRemovesItsTreeAndNothingElse) {
  Registry& registry = this->Writable();
  registry.Key("A").WriteString("B", "value named like the key");
  registry.Key("A/B").WriteString("V", "1");
  registry.Key("A/B/C").WriteString("V", "2");
  registry.Key("A/BB").WriteString("V", "3");

  registry.DeleteKey("A\\B");
  registry.DeleteKey("A/Never written");

  Registry& read = this->Reopened();
  EXPECT_EQ(read.Key("A").SubKeyNames(), Names({"BB"}));
  EXPECT_EQ(read.Key("A").ReadString("B"), "value named like the key");
  EXPECT_EQ(read.Key("A/BB").ReadString("V"), "3");
  EXPECT_FALSE(read.KeyExists("A/B/C"));
}

// The reverse case: deleting value X from A leaves the subkey A/X and everything below it.
TYPED_TEST(RegistryTest, DeleteValueKeepsTheKeyOfTheSameName) {
  Registry& registry = this->Writable();
  registry.Key("A").WriteString("X", "value");
  registry.Key("A/X").WriteString("V", "below");
  registry.Key("A/X/Y").WriteString("W", "further below");

  registry.Key("A").DeleteValue("X");

  Registry& read = this->Reopened();
  EXPECT_FALSE(read.Key("A").ValueExists("X"));
  EXPECT_EQ(read.Key("A/X").ReadString("V"), "below");
  EXPECT_EQ(read.Key("A/X/Y").ReadString("W"), "further below");
}

// Registry names are case-sensitive, so "b" and "B" are separate values. Names are listed in byte
// order, which puts "B" before "a".
TYPED_TEST(RegistryTest, NamesAreCaseSensitiveAndListedSorted) {
  RegistryKey key = this->Writable().Key("A");
  key.WriteInteger("b", 1);
  key.WriteInteger("a", 2);
  key.WriteInteger("B", 3);

  const RegistryKey read = this->Reopened().Key("A");
  EXPECT_EQ(read.ValueNames(), Names({"B", "a", "b"}));
  EXPECT_EQ(read.ReadInteger("B"), 3);
  EXPECT_EQ(read.ReadInteger("b"), 1);
}

// Empty names, and names that contain either separator, throw invalid_argument on write and on
// read. DeleteKey also refuses "" and "/", since "/" collapses to the empty path.
TYPED_TEST(RegistryTest, RefusesUnusableNames) {
  RegistryKey key = this->Writable().Key("A");
  for (const char* name : {"", "a/b", "a\\b"}) {
    EXPECT_THROW(key.WriteString(name, "v"), std::invalid_argument) << name;
    EXPECT_THROW(key.ReadString(name), std::invalid_argument) << name;
  }
  EXPECT_THROW(this->Writable().DeleteKey(""), std::invalid_argument);
  EXPECT_THROW(this->Writable().DeleteKey("/"), std::invalid_argument);
}

// Giving a folder as the registry file must throw RegistryError, not open an empty registry.
TEST(QSettingsRegistryTest, UnreadableFileIsReportedNotTakenAsEmpty) {
  testing::ScopedTempDir folder;
  EXPECT_THROW(QSettingsRegistry registry(folder.Path()), RegistryError);
}

TEST(QSettingsRegistryTest, FailedSyncIsReported) {
  testing::ScopedTempDir folder;
  const fs::path file = folder.Path() / "registry.conf";
  QSettingsRegistry registry(file);
  registry.Key("A").WriteInteger("V", 1);
  // The write is still pending when a folder takes the file's place, so Sync cannot write the
  // file.
  fs::create_directory(file);  // the file's place is now taken by a folder

  EXPECT_THROW(registry.Sync(), RegistryError);
}

// ScopedConfigHome points $XDG_CONFIG_HOME at a temporary folder. The inner scope destroys the
// registry before the file is looked for.
TEST(QSettingsRegistryTest, UserRegistryLivesInTheProductConfigFolder) {
  testing::ScopedConfigHome home;
  {
    auto registry = OpenUserRegistry();
    registry->Key("Software").WriteInteger("V", 7);
    registry->Sync();
  }
  // The file is expected at <config home>/kyt2-setip/kyt2-setip.conf, and a separate
  // QSettingsRegistry opened on it reads back 7.
  const fs::path file = home.Path() / "kyt2-setip" / "kyt2-setip.conf";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(QSettingsRegistry(file).Key("Software").ReadInteger("V"), 7);
}

}  // namespace
}  // namespace kyt::platform
