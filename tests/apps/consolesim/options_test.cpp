/*
 * Tests two option parsers. consolesim's parser returns either a filled ConsoleSimOptions or an
 * error string, and kytctl's console command parser throws OptionFailure on bad input.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "console_commands.h"
#include "console_sim_options.h"
#include "sub_command_options.h"

namespace kyt::test {
namespace {

using consolesim::ConsoleSimOptions;

TEST(ConsoleSimOptions, ReadsEveryOptionAndRefusesWhatDoesNotFit) {
  const std::vector<std::string_view> good{"--count", "3", "--base-ip", "127.0.9.1", "--name", "Wing #",
                                           "--network", "4", "--role", "backup", "--interval", "200",
                                           "--stream-size", "1000", "--stream-interval", "500", "--duration", "2"};
  const auto parsed = consolesim::ParseConsoleSimOptions(good);
  // On failure the variant holds the error text, which is printed here.
  ASSERT_TRUE(std::holds_alternative<ConsoleSimOptions>(parsed)) << std::get<std::string>(parsed);
  const auto& options = std::get<ConsoleSimOptions>(parsed);
  EXPECT_EQ(options.Count, 3);
  EXPECT_EQ(options.Network, 4);
  // The role "backup" reads as 2.
  EXPECT_EQ(options.Role, 2);
  EXPECT_EQ(options.StreamSize, 1000u);
  // --duration is in seconds and is stored in milliseconds, so 2 becomes 2000.
  EXPECT_EQ(options.DurationMs, 2000);
  // The # in the name template is replaced by the console's number, so "Wing #" with 2 gives "Wing
  // 2".
  EXPECT_EQ(consolesim::ConsoleName(options.NameTemplate, 2), "Wing 2");

  // Out-of-range values, unknown names, a missing value and an unknown option, plus a base address
  // near the top of 127.x combined with a count of ten.
  const std::vector<std::vector<std::string_view>> bad{
      {"--count", "0"},        {"--count", "65"},       {"--base-ip", "10.0.0.1"}, {"--role", "boss"},
      {"--network", "256"},    {"--interval", "0"},     {"--count"},               {"--unknown", "1"},
      {"--base-ip", "127.255.255.250", "--count", "10"}};
  for (const auto& arguments : bad)
    EXPECT_TRUE(std::holds_alternative<std::string>(consolesim::ParseConsoleSimOptions(arguments))) << arguments[0];
}

TEST(ConsoleListOptions, ReadsSecondsAndJson) {
  const auto options = ctl::ParseConsoleCommandLine({"console", "list", "--seconds", "2", "--json"});
  EXPECT_EQ(options.Seconds, 2);
  EXPECT_TRUE(options.Json);
  // --seconds defaults to 5 when it is left out.
  EXPECT_EQ(ctl::ParseConsoleCommandLine({"console", "list"}).Seconds, 5);
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"console"}, {"console", "show"}, {"console", "list", "--seconds", "0"}, {"console", "list", "--fast"}}) {
    EXPECT_THROW(ctl::ParseConsoleCommandLine(bad), ctl::OptionFailure) << bad.back();
  }
}

}  // namespace
}  // namespace kyt::test
