// libFuzzer target for the node configuration document reader and the JSON reader under it: the
// input is the document's text. A document it accepts, written again and read back, must give the
// same nodes; whatever it refuses must come with a message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kyt/node_config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kyt;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TNodeConfigReadResult read = ReadNodeConfigDocument(text);
  if (!read.Nodes) {
    if (read.Error.empty()) __builtin_trap();
    return 0;
  }
  const TNodeConfigReadResult again = ReadNodeConfigDocument(WriteNodeConfigDocument(*read.Nodes));
  if (!again.Nodes || *again.Nodes != *read.Nodes) __builtin_trap();
  return 0;
}
