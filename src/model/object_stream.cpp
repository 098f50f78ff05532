/*
 * Serializes objects into a growable byte buffer and reads them back from one. An object record is
 * an int32 type id followed by whatever the object's Store writes; id 0 means a null object, and
 * Get looks the id up in the class registry and lets the new object's Load consume its own data.
 * Strings take one of two encodings chosen by FormatVersion: below 2, an int32 length and the
 * bytes; from 2 on, a single zero byte for empty or a big-endian 16-bit length with the top bit
 * set. Writer and reader must use the same version.
 */
#include "model/object_stream.h"

#include <algorithm>

#include "model/class_registry.h"
#include "model/errors.h"

namespace kyt {
namespace {
// The largest length the fifteen bits beside the long-string flag can hold.
constexpr std::size_t MaxLongString = 0x7FFF;
constexpr std::size_t MaxShortString = 255;
}  // namespace

// ---- TSWriter ----

void TSWriter::Put(TSobject* object) {
  if (!object) {
    WriteValue<std::int32_t>(0);
    return;
  }
  const std::int32_t typeId = object->TypeId();
  // An unregistered class would write id 0, which reads back as a null object, so it is refused.
  if (typeId == 0) throw EAssertionFailed(ClassNameOf(typeid(*object)) + " not registered");
  WriteValue<std::int32_t>(typeId);
  object->Store(*this);
}

void TSWriter::Write(const void* bytes, std::size_t count) {
  if (count == 0) return;
  const auto* src = static_cast<const std::uint8_t*>(bytes);
  const std::size_t end = position_ + count;
  // After a Seek back, Write overwrites in place and grows the buffer only past its end.
  if (end > bytes_.size()) bytes_.resize(end);
  std::copy(src, src + count, bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
  position_ = end;
}

void TSWriter::WriteShortStr(const std::string& text) {
  // Short strings are only written for old-format streams; no code page conversion is needed here.
  const std::size_t length = std::min(text.size(), MaxShortString);
  WriteValue<std::uint8_t>(static_cast<std::uint8_t>(length));
  Write(text.data(), length);
}

void TSWriter::WriteStr(const std::string& text) {
  if (FormatVersion() < 2) {
    WriteValue<std::int32_t>(static_cast<std::int32_t>(text.size()));
    Write(text.data(), text.size());
    return;
  }
  if (text.empty()) {
    WriteValue<std::uint8_t>(0);
    return;
  }
  if (text.size() > MaxLongString) throw EAssertionFailed();
  // A 300-byte string writes 0x812C, the bytes 0x81 and 0x2C; ReadStr masks off the top bit and
  // gets 1 × 256 + 44 = 300.
  WriteWordBE(static_cast<std::uint16_t>(text.size() | 0x8000));
  Write(text.data(), text.size());
}

void TSWriter::WriteWordBE(std::uint16_t value) {
  const std::uint8_t raw[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  Write(raw, 2);
}

void TSWriter::Seek(std::size_t position) {
  // Seeking past the end extends the buffer with zero bytes.
  if (position > bytes_.size()) bytes_.resize(position);
  position_ = position;
}

// ---- TSReader ----

Owned<TSobject> TSReader::Get() {
  const auto typeId = ReadValue<std::int32_t>();
  if (typeId == 0) return nullptr;
  const TSobjRegister* reg = ClassOfType(typeId);
  // The reader is left just after the type id.
  if (!reg) return nullptr;  // unknown class: its data is not skipped
  // Nesting depth is bounded so that a crafted stream cannot exhaust the stack.
  if (depth_ >= MaxNesting) throw EStreamError("Object records nested too deeply");
  Owned<TSobject> object(reg->Factory());
  ++depth_;
  try {
    object->Load(*this);
  } catch (...) {
    // The depth is restored before rethrowing so the count matches the real nesting.
    --depth_;
    throw;
  }
  --depth_;
  return object;
}

void TSReader::Read(void* destination, std::size_t count) {
  // Every read is bounds-checked, so a truncated stream throws instead of reading past the buffer.
  if (count > Remaining())
    throw EStreamError("Read beyond the end of the stream at " + std::to_string(position_));
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count, static_cast<std::uint8_t*>(destination));
  position_ += count;
}

std::string TSReader::ReadShortStr() {
  const auto length = ReadValue<std::uint8_t>();
  std::string text(length, '\0');
  Read(text.data(), length);
  return text;
}

std::string TSReader::ReadStr() {
  std::size_t length = 0;
  if (FormatVersion() < 2) {
    const auto stored = ReadValue<std::int32_t>();
    // Old-format lengths are held to the same 0x7FFF limit the writer keeps.
    if (stored < 0 || static_cast<std::size_t>(stored) > MaxLongString) throw EAssertionFailed();
    length = static_cast<std::size_t>(stored);
  } else {
    const auto first = ReadValue<std::uint8_t>();
    if (first == 0) return {};
    // Any nonzero first byte is taken as the long form, with its top bit dropped.
    length = static_cast<std::size_t>(first & 0x7F) * 256 + ReadValue<std::uint8_t>();
  }
  std::string text(length, '\0');
  Read(text.data(), length);
  return text;
}

void TSReader::Seek(std::size_t position) {
  // Unlike the writer, the reader cannot move past the data it holds.
  if (position > bytes_.size()) throw EStreamError("Seek beyond the end of the stream");
  position_ = position;
}

}  // namespace kyt
