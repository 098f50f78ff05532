#pragma once
// Binary object streams: a writer that builds a byte buffer and a reader over received or stored bytes.
// All integers are little-endian unless a function says otherwise. Every read is bounds-checked:
// a stream that ends early raises EStreamError instead of leaving the destination unwritten.
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/sobject.h"

namespace kyt {

class TVornObject;

inline constexpr std::uint8_t CurrentFormatVersion = 5;

// What a reader and a writer share: the format version and id mode.
class TSFiler {
 public:
  explicit TSFiler(std::uint8_t formatVersion = CurrentFormatVersion) : formatVersion_(formatVersion) {}
  std::uint8_t FormatVersion() const { return formatVersion_; }
  bool WithIds() const { return withIds_; }
  void SetWithIds(bool on) { withIds_ = on; }

 private:
  std::uint8_t formatVersion_;
  bool withIds_ = false;
};

class TSWriter : public TSFiler {
 public:
  explicit TSWriter(std::uint8_t formatVersion = CurrentFormatVersion) : TSFiler(formatVersion) {}

  // Writes one object record: its type id and its data, or a 32-bit 0 for none.
  void Put(TSobject* object);
  // Kept for callers that flush before seeking; the writer writes straight into its buffer.
  void Flush() {}

  void Write(const void* bytes, std::size_t count);
  template <class T>
  void WriteValue(T value) {  // an integer or float, little-endian
    std::uint8_t raw[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) raw[i] = ByteOf(value, i);
    Write(raw, sizeof(T));
  }
  void WriteShortStr(const std::string& text);
  void WriteStr(const std::string& text);
  void WriteWordBE(std::uint16_t value);

  std::size_t Position() const { return position_; }
  void Seek(std::size_t position);
  std::size_t Size() const { return bytes_.size(); }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }

 private:
  template <class T>
  static std::uint8_t ByteOf(T value, std::size_t i);

  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

class TSReader : public TSFiler {
 public:
  // The reader does not own the bytes; they must outlive it.
  explicit TSReader(std::span<const std::uint8_t> bytes, std::uint8_t formatVersion = CurrentFormatVersion)
      : TSFiler(formatVersion), bytes_(bytes) {}

  // Reads one object record; none for a 0 type id or an unregistered one.
  Owned<TSobject> Get();

  void Read(void* destination, std::size_t count);
  template <class T>
  T ReadValue() {
    std::uint8_t raw[sizeof(T)];
    Read(raw, sizeof(T));
    return FromBytes<T>(raw);
  }
  std::string ReadShortStr();
  std::string ReadStr();

  std::size_t Position() const { return position_; }
  void Seek(std::size_t position);
  std::size_t Size() const { return bytes_.size(); }
  std::size_t Remaining() const { return bytes_.size() - position_; }

  // Told about every unique id read in id mode; none by default.
  TVornObject* IdMap = nullptr;

 private:
  template <class T>
  static T FromBytes(const std::uint8_t* raw);

  static constexpr int MaxNesting = 256;

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  int depth_ = 0;
};

template <class T>
std::uint8_t TSWriter::ByteOf(T value, std::size_t i) {
  if constexpr (std::is_floating_point_v<T>) {
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));  // IEEE-754 in host order; hosts here are little-endian
    return raw[i];
  } else {
    using U = std::make_unsigned_t<T>;
    return static_cast<std::uint8_t>(static_cast<U>(value) >> (8 * i));
  }
}

template <class T>
T TSReader::FromBytes(const std::uint8_t* raw) {
  if constexpr (std::is_floating_point_v<T>) {
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
  } else {
    using U = std::make_unsigned_t<T>;
    U value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<U>(static_cast<U>(raw[i]) << (8 * i));
    return static_cast<T>(value);
  }
}

}  // namespace kyt
