// The file side of the INI settings store: the text it writes, what it keeps of an existing
// file, and that a failed or interrupted save never costs the previous file.
#include "platform/ini_file_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "scoped_temp_dir.h"

namespace kyt::platform {
namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<fs::path> FolderEntries(const fs::path& folder) {
  return {fs::directory_iterator(folder), fs::directory_iterator()};
}

class IniFileStoreTest : public ::testing::Test {
 protected:
  testing::ScopedTempDir folder_;
  fs::path path_ = folder_.Path() / "VornBoxes.def";
};

TEST_F(IniFileStoreTest, WritesPlainIniText) {
  IniFileStore store(path_);
  store.WriteString("WanBoxes", "10.0.0.7", "KYT2-10-00:00:00");
  store.WriteInteger("10.0.0.7", "Min1", 1);
  store.WriteInteger("10.0.0.7", "Max1", 512);
  store.WriteInteger("10.0.0.7", "Min2", 1);
  store.WriteInteger("10.0.0.7", "Max2", 512);
  store.Save();

  EXPECT_EQ(ReadText(path_),
            "[WanBoxes]\n10.0.0.7=KYT2-10-00:00:00\n\n\n"  // the parser's section spacing
            "[10.0.0.7]\nMin1=1\nMax1=512\nMin2=1\nMax2=512\n");
}

TEST_F(IniFileStoreTest, MissingFileGivesAnEmptyStoreThatSaveCreates) {
  IniFileStore store(path_);
  EXPECT_TRUE(store.Sections().empty());
  EXPECT_FALSE(fs::exists(path_));

  store.WriteBool("S", "Enabled", true);
  store.Save();
  EXPECT_EQ(ReadText(path_), "[S]\nEnabled=1\n");
}

TEST_F(IniFileStoreTest, KeepsCommentsAndOtherSectionsOfAnExistingFile) {
  WriteText(path_,
            "; written by hand\n\n"
            "[WanBoxes]\n10.0.0.1 = KYT2-10-00:00:09\n\n"
            "# ranges\n[10.0.0.1]\nMin1 = 5\n");
  {
    IniFileStore store(path_);
    EXPECT_EQ(store.ReadInteger("10.0.0.1", "Min1", 0), 5);
    store.EraseSection("WanBoxes");
    store.WriteString("WanBoxes", "10.0.0.2", "KYT8-00:00:0A");
    store.Save();
  }

  const std::string text = ReadText(path_);
  EXPECT_NE(text.find("; written by hand"), std::string::npos) << text;
  EXPECT_NE(text.find("# ranges\n[10.0.0.1]\nMin1=5"), std::string::npos) << text;
  IniFileStore reread(path_);
  EXPECT_EQ(reread.Keys("WanBoxes"), std::vector<std::string>{"10.0.0.2"});
}

TEST_F(IniFileStoreTest, UnreadableFileIsReportedNotTakenAsEmpty) {
  fs::create_directory(path_);
  EXPECT_THROW(IniFileStore store(path_), std::system_error);
}

TEST_F(IniFileStoreTest, FailedSaveThrowsAndLeavesNoTemporaryFile) {
  IniFileStore store(path_);
  store.WriteString("S", "K", "v");
  fs::create_directory(path_);  // the target is now taken by a folder: the rename fails

  EXPECT_THROW(store.Save(), std::system_error);
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_EQ(FolderEntries(folder_.Path()), std::vector<fs::path>{path_});
}

// Saving in a child process whose files may not grow past a limit: the child runs out of
// room in the middle of writing the temporary file. The parent then checks that the target
// still holds the old file.
class IniFileStoreInterruptedSaveTest : public IniFileStoreTest {
 protected:
  static constexpr rlim_t kFileSizeLimit = 64 * 1024;
  static constexpr int kSavedValues = 20000;  // well over the limit once written out
  inline static const std::string kOldText = "[WanBoxes]\n10.0.0.7=KYT2-10-00:00:00\n";

  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this test's folder
    WriteText(path_, kOldText);
    store_.emplace(path_);
    store_->EraseSection("WanBoxes");
    for (int i = 0; i < kSavedValues; ++i) {
      store_->WriteInteger("Big", "Value" + std::to_string(i), i);
    }
  }

  static void LimitFileSize() {
    const rlimit limit{kFileSizeLimit, kFileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
  }

  void ExpectOldFileIntact() {
    EXPECT_EQ(ReadText(path_), kOldText);
    IniFileStore reread(path_);
    EXPECT_EQ(reread.ReadString("WanBoxes", "10.0.0.7", "?"), "KYT2-10-00:00:00");
  }

  std::optional<IniFileStore> store_;
};

TEST_F(IniFileStoreInterruptedSaveTest, ProcessKilledWhileWritingDeathTest) {
  EXPECT_EXIT(
      {
        // Going past the limit raises SIGXFSZ; turn that into the hardest possible crash.
        signal(SIGXFSZ, [](int) { raise(SIGKILL); });
        LimitFileSize();
        store_->Save();
      },
      ::testing::KilledBySignal(SIGKILL), "");

  ExpectOldFileIntact();
  // The kill came in the middle of the write: a partly written temporary file is left over.
  const auto entries = FolderEntries(folder_.Path());
  ASSERT_EQ(entries.size(), 2u);
  const fs::path leftover = entries[0] == path_ ? entries[1] : entries[0];
  EXPECT_TRUE(leftover.filename().string().starts_with(".VornBoxes.def.")) << leftover;
  EXPECT_EQ(fs::file_size(leftover), kFileSizeLimit);

  // The next save is not disturbed by the leftover.
  store_->Save();
  EXPECT_EQ(IniFileStore(path_).ReadInteger("Big", "Value19999", 0), 19999);
}

TEST_F(IniFileStoreInterruptedSaveTest, WriteErrorIsReportedDeathTest) {
  EXPECT_EXIT(
      {
        signal(SIGXFSZ, SIG_IGN);  // the write now fails with EFBIG instead
        LimitFileSize();
        try {
          store_->Save();
        } catch (const std::system_error& error) {
          _exit(error.code() == std::errc::file_too_large ? 3 : 4);
        }
        _exit(5);
      },
      ::testing::ExitedWithCode(3), "");

  ExpectOldFileIntact();
  EXPECT_EQ(FolderEntries(folder_.Path()), std::vector<fs::path>{path_});
}

}  // namespace
}  // namespace kyt::platform
