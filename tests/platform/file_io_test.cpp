/*
 * These tests cover ReadFileIfExists, ReplaceFileAtomically and RemoveStaleTemporaryFiles, each in
 * a fresh temporary folder owned by the fixture, with path_ as the file inside it. Entries lists
 * the folder so that tests can check that nothing besides the expected files, such as a temporary
 * file, is left behind. The stale-file test builds temporary names of the form "." plus the file
 * name plus a process id and a counter plus ".tmp", and expects only files of ended processes or
 * of this process to be removed.
 */
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
    // directory_iterator gives no fixed order. Comparisons with a single entry do not depend on
    // order, and the stale-file test sorts first.
    return {fs::directory_iterator(folder_.Path()), fs::directory_iterator()};
  }

  testing::ScopedTempDir folder_;
  // path_ is initialised after folder_ because it is declared after it, and it needs folder_'s
  // path.
  fs::path path_ = folder_.Path() / "file.def";
};

TEST_F(FileIoTest, ReadsExactBytesOrNothingForAMissingFile) {
  EXPECT_EQ(ReadFileIfExists(path_), std::nullopt);

  // The explicit length of 6 keeps the embedded NUL byte, and the CR LF and 0xff bytes show that
  // the bytes come back with no text-mode translation.
  const std::string bytes("a\0b\r\n\xff", 6);
  std::ofstream(path_, std::ios::binary) << bytes;
  EXPECT_EQ(ReadFileIfExists(path_), bytes);
}

TEST_F(FileIoTest, ReadingAFolderThrows) {
  // A folder does exist at that path, so this is not the missing-file case: it throws rather than
  // returning nullopt.
  EXPECT_THROW(ReadFileIfExists(folder_.Path()), std::system_error);
}

TEST_F(FileIoTest, ReplaceCreatesAndReplacesLeavingNoTemporaryFile) {
  ReplaceFileAtomically(path_, "first");
  ReplaceFileAtomically(path_, "second, longer");
  // Empty content is also written as a replacement, and a later write still succeeds.
  ReplaceFileAtomically(path_, "");
  ReplaceFileAtomically(path_, "third");

  EXPECT_EQ(ReadFileIfExists(path_), "third");
  EXPECT_EQ(Entries(), std::vector<fs::path>{path_});
}

TEST_F(FileIoTest, ReplaceKeepsThePermissionsOfTheOldFile) {
  ReplaceFileAtomically(path_, "old");
  // The permissions are narrowed by hand, and the next replacement must carry them onto the new
  // file.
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
  // The link itself stays a link, and the new content lands in the file it points to.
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
    // Each failed target leaves the folder holding only path_, so no temporary file is left
    // behind.
    EXPECT_EQ(Entries(), std::vector<fs::path>{path_}) << target;
  }
  EXPECT_EQ(ReadFileIfExists(path_), "kept");
}

// The id of a process that has ended.
pid_t EndedProcess() {
  // The child exits at once, and waitpid reaps it, so the returned id names no running process
  // (the system may later reuse it).
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(FileIoTest, StaleTemporaryFilesOfEndedProcessesAreRemoved) {
  const std::string ended = std::to_string(EndedProcess());
  // The parent of the test process is alive for the whole test, so its id stands for a save still
  // under way.
  const std::string running = std::to_string(::getppid());
  const std::string own = std::to_string(::getpid());
  ReplaceFileAtomically(path_, "kept");
  auto make = [&](const std::string& name) {
    std::ofstream(folder_.Path() / name) << "partial";
    return folder_.Path() / name;
  };
  // These two are removed: one belongs to an ended process, and one belongs to this process, which
  // has no save running. That gives the expected count of 2.
  make(".file.def." + ended + ".0.tmp");
  make(".file.def." + own + ".12.tmp");
  const std::vector<fs::path> kept = {
      path_,
      make(".file.def." + running + ".1.tmp"),  // a save under way in another program
      make(".other.def." + ended + ".0.tmp"),   // another file's
      make(".file.def." + ended + ".x.tmp"),
      make("file.def." + ended + ".0.tmp"),
  };

  EXPECT_EQ(RemoveStaleTemporaryFiles(path_), 2);

  std::vector<fs::path> left = Entries();
  std::sort(left.begin(), left.end());
  std::vector<fs::path> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  EXPECT_EQ(ReadFileIfExists(path_), "kept");
  // A path whose folder does not exist yields 0 rather than an exception.
  EXPECT_EQ(RemoveStaleTemporaryFiles(folder_.Path() / "missing" / "file.def"), 0);
}

}  // namespace
}  // namespace kyt::platform
