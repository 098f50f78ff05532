// libFuzzer target for the definitions file reader: the input is the file's text. The nodes it
// gives, saved and read back, must be the same nodes (address, definition text, channel ranges,
// in the same order). The files live in a folder of this process in memory-backed /dev/shm when
// there is one, so the flushes of every save cost nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "connections/register_connections.h"
#include "kyt/definitions_file.h"
#include "kyt/kyt_boxes.h"
#include "kyt/register_kyt.h"

namespace {

namespace fs = std::filesystem;

fs::path WorkFolder() {
  static const fs::path folder = [] {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path made = base / ("kyt-definitions-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  return folder;
}

struct NodeDefinition {
  std::string Address, Text;
  std::uint16_t Min1, Max1, Min2, Max2;
  bool operator==(const NodeDefinition&) const = default;
};

std::vector<NodeDefinition> Definitions(kyt::TKytBoxes& boxes) {
  std::vector<NodeDefinition> nodes;
  for (std::int32_t i = 0; i < boxes.SubCount(); ++i) {
    auto* node = dynamic_cast<kyt::TKytBox*>(boxes.SubAt(i));
    if (!node || !node->Predefined()) __builtin_trap();
    nodes.push_back({node->Ip().ToString(), node->DefinitionText(), node->Range(0).First, node->Range(0).Last,
                     node->Range(1).First, node->Range(1).Last});
  }
  return nodes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kyt::RegisterConnectionTypes();
  kyt::RegisterKytTypes();
  static const fs::path folder = WorkFolder();  // made before the clean-up below is registered
  std::atexit([] { fs::remove_all(folder); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kyt;
  const fs::path written = WorkFolder() / "written.def";
  const fs::path saved = WorkFolder() / "saved.def";
  std::ofstream(written, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  fs::remove(saved);

  Owned<TKytBoxes> loaded = MakeOwned<TKytBoxes>();
  if (!LoadDefinitionsFile(*loaded, written).empty()) return 0;  // text the reader refuses
  if (!SaveDefinitionsFile(*loaded, saved).empty()) __builtin_trap();
  Owned<TKytBoxes> reloaded = MakeOwned<TKytBoxes>();
  if (!LoadDefinitionsFile(*reloaded, saved).empty()) __builtin_trap();
  if (Definitions(*loaded) != Definitions(*reloaded)) __builtin_trap();
  return 0;
}
