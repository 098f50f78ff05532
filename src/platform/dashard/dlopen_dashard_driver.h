#pragma once
// Loads the DasHard driver library at run time, so that the programs start and run without it.
#include <memory>
#include <string>

#include "platform/dashard_driver.h"

namespace kyt::platform {

// Where the library is looked for, first match wins: the KYT_DASHARD_LIBRARY environment variable,
// then the configured path (a setting; empty for none), then the usual library names on the
// library search path.
inline constexpr const char* DasHardLibraryVariable = "KYT_DASHARD_LIBRARY";
inline constexpr const char* DasHardLibraryNames[] = {"libdashard.so", "libdashard.so.1"};
// The command entry of each library generation, newest first. The newest one found drives the
// interfaces; at the end every one found is told to close (command 2).
inline constexpr const char* DasHardEntryNames[] = {"DasHardCommand2", "DasHardCommand"};

struct DasHardLoadResult {
  std::shared_ptr<DasHardDriver> Driver;  // none when no library with a command entry was found
  std::string Path;                       // the library loaded, or the last one tried
  std::string Problem;                    // why there is no driver; empty with one
};

// The driver closes the library (each generation's close command, then unloading) when the last
// holder lets it go, so hold it for as long as any interface may still be used.
DasHardLoadResult LoadDasHardDriver(const std::string& configuredPath);

}  // namespace kyt::platform
