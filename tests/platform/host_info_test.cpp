/*
 * These tests check ComputerName against uname's node name, and ProductConfigFolder against a
 * config home set up by ScopedConfigHome. The folder is made when absent, reused when present, and
 * an exception is thrown when a plain file takes its place.
 */
#include "platform/host_info.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <filesystem>
#include <fstream>

#include "scoped_config_home.h"

namespace kyt::platform {
namespace {

namespace fs = std::filesystem;

TEST(HostInfoTest, ComputerNameIsTheHostName) {
  utsname host{};
  ASSERT_EQ(uname(&host), 0);
  EXPECT_EQ(ComputerName(), host.nodename);
}

TEST(HostInfoTest, ConfigFolderIsMadeUnderTheUsersConfigHome) {
  testing::ScopedConfigHome home;
  const fs::path expected = home.Path() / "kyt2-setip";

  EXPECT_EQ(ProductConfigFolder(), expected);
  EXPECT_TRUE(fs::is_directory(expected));
  EXPECT_EQ(ProductConfigFolder(), expected);  // an existing folder is simply used
}

TEST(HostInfoTest, ConfigFolderThatCannotBeMadeThrows) {
  testing::ScopedConfigHome home;
  // A plain file under the folder's name keeps the folder from being created.
  std::ofstream(home.Path() / "kyt2-setip") << "a file in the folder's place";

  EXPECT_THROW(ProductConfigFolder(), fs::filesystem_error);
}

}  // namespace
}  // namespace kyt::platform
