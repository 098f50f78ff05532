// libFuzzer target for the object stream reader with every registered class: the first byte picks
// the format version (every version the reader knows, and a few it does not), bit 0 of the second
// the id mode; the rest is read as object records until the stream ends or is refused. Whatever
// is read must write back without fault. A refusal is an exception of the model's own kind.
#include <cstddef>
#include <cstdint>
#include <span>

#include "connections/register_connections.h"
#include "kyt/register_kyt.h"
#include "model/errors.h"
#include "model/object_stream.h"
#include "model/vorn_object.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kyt::RegisterConnectionTypes();
  kyt::RegisterKytTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kyt;
  if (size < 2) return 0;
  const std::uint8_t version = data[0] % (CurrentFormatVersion + 3);
  const bool withIds = data[1] & 1;
  TSReader reader(std::span(data + 2, size - 2), version);
  reader.SetWithIds(withIds);
  Owned<TVornObject> ids = MakeOwned<TVornObject>();
  reader.IdMap = ids.get();
  try {
    while (reader.Remaining() > 0) {
      Owned<TSobject> object = reader.Get();
      if (!object) break;
      TSWriter writer(version);
      writer.SetWithIds(withIds);
      writer.Put(object.get());
    }
  } catch (const EVornException&) {
    // A refused stream: what the reader is for.
  }
  return 0;
}
