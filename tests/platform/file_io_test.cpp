#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "scoped_temp_dir.h"

namespace kyt::platform {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
 protected:
  std::vector<fs::path> Entries() const {
    return {fs::directory_iterator(folder_.Path()), fs::directory_iterator()};
  }

  testing::ScopedTempDir folder_;
  fs::path path_ = folder_.Path() / "file.def";
};

TEST_F(FileIoTest, ReadsExactBytesOrNothingForAMissingFile) {
  EXPECT_EQ(ReadFileIfExists(path_), std::nullopt);

  const std::string bytes("a\0b\r\n\xff", 6);
  std::ofstream(path_, std::ios::binary) << bytes;
  EXPECT_EQ(ReadFileIfExists(path_), bytes);
}

TEST_F(FileIoTest, ReadingAFolderThrows) {
  EXPECT_THROW(ReadFileIfExists(folder_.Path()), std::system_error);
}

TEST_F(FileIoTest, ReplaceCreatesAndReplacesLeavingNoTemporaryFile) {
  ReplaceFileAtomically(path_, "first");
  ReplaceFileAtomically(path_, "second, longer");
  ReplaceFileAtomically(path_, "");
  ReplaceFileAtomically(path_, "third");

  EXPECT_EQ(ReadFileIfExists(path_), "third");
  EXPECT_EQ(Entries(), std::vector<fs::path>{path_});
}

TEST_F(FileIoTest, ReplaceKeepsThePermissionsOfTheOldFile) {
  ReplaceFileAtomically(path_, "old");
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  ReplaceFileAtomically(path_, "new");
  EXPECT_EQ(fs::status(path_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileIoTest, ReplaceThroughASymbolicLinkReplacesTheFileItPointsTo) {
  const fs::path real = folder_.Path() / "real.def";
  ReplaceFileAtomically(real, "old");
  fs::create_symlink(real, path_);

  ReplaceFileAtomically(path_, "new");
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(ReadFileIfExists(real), "new");
}

TEST_F(FileIoTest, FailedReplaceThrowsAndLeavesTheFolderAsItWas) {
  const fs::path cases[] = {
      folder_.Path(),                          // the target is a folder
      folder_.Path() / "missing" / "file.def",  // its folder does not exist
  };
  ReplaceFileAtomically(path_, "kept");
  for (const fs::path& target : cases) {
    EXPECT_THROW(ReplaceFileAtomically(target, "content"), std::system_error) << target;
    EXPECT_EQ(Entries(), std::vector<fs::path>{path_}) << target;
  }
  EXPECT_EQ(ReadFileIfExists(path_), "kept");
}

}  // namespace
}  // namespace kyt::platform
