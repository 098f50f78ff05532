#pragma once
// The sectioned key-value store as configuration objects see it when they save and load their
// settings (SaveToStore / LoadFromStore): named sections of named text, integer and boolean values.
// The domain layer adapts the platform's settings store to it, so the object model stays free of
// platform code.
#include <cstdint>
#include <string>
#include <string_view>

namespace kyt {

class TValueStore {
 public:
  virtual ~TValueStore() = default;

  // Each read answers the default when the value is missing or unreadable.
  virtual std::string ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const = 0;
  virtual std::int32_t ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue) const = 0;
  virtual bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const = 0;

  virtual void WriteString(std::string_view section, std::string_view key, std::string_view value) = 0;
  virtual void WriteInteger(std::string_view section, std::string_view key, std::int32_t value) = 0;
  virtual void WriteBool(std::string_view section, std::string_view key, bool value) = 0;
  // Removing a value that does not exist does nothing.
  virtual void DeleteKey(std::string_view section, std::string_view key) = 0;
};

}  // namespace kyt
