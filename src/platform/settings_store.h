#pragma once
// A sectioned key-value store with the semantics of a classic INI file: named sections of
// named text values, integers and booleans written as decimal text, unreadable numbers read
// as the caller's default, a section erased as a whole while every other section stays.
// Section and key names compare without regard to ASCII case and keep the spelling of their
// first write. The file-backed store and the in-memory one for tests share this class, so
// names and values are checked and normalised the same way in both.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kyt::platform {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // The default unless the value is a whole 32-bit integer (ParseInt32).
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t defaultValue) const;
  // Booleans are integers: 0 is false, any other integer true, anything else the default.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // A value is one line of text: line breaks and NUL become spaces and blanks around the
  // value are dropped, as reading the file back would do. Names that a file could not carry
  // unchanged throw std::invalid_argument: empty names, line breaks, blanks at either end,
  // "]" in a section name, "=" in a key or a key starting with ";", "#" or "[".
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // Removing what does not exist does nothing. An emptied section stays (with no keys)
  // until it is erased.
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // In the order they were first written or read from the file.
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // Makes the writes so far permanent. Throws std::system_error when that fails; what was
  // saved before is then kept unchanged.
  virtual void Save() = 0;

 private:
  virtual std::optional<std::string> FindValue(std::string_view section,
                                               std::string_view key) const = 0;
  virtual void StoreValue(std::string_view section, std::string_view key,
                          std::string_view value) = 0;
  virtual void RemoveKey(std::string_view section, std::string_view key) = 0;
  virtual void RemoveSection(std::string_view section) = 0;
  virtual bool HasSection(std::string_view section) const = 0;
  virtual std::vector<std::string> SectionNames() const = 0;
  virtual std::vector<std::string> KeyNames(std::string_view section) const = 0;
};

}  // namespace kyt::platform
