#pragma once
// Hierarchical settings: keys named by paths ("Software/kyt2-setip/Pool"; "/" and "\" both
// separate levels), each holding named values. Values are kept as text, as a settings file
// does; integers and booleans are written as decimal text and checked when read back. A key
// exists while it or a key below it holds a value. Names are case-sensitive; a value and a
// key below may share a name without touching each other. Listings come sorted by name.
// The production registry is a QSettings file; tests use the in-memory one.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kyt::platform {

// A stored value of the wrong type, or a settings file that cannot be read or written.
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Registry;

// An opened key: typed access to the values of one key. A handle only; it must not outlive
// its registry. Value names are non-empty and contain no "/" or "\" (std::invalid_argument).
class RegistryKey {
 public:
  // Without leading or trailing separators; empty for the root.
  const std::string& Path() const { return path_; }
  bool Exists() const;
  RegistryKey SubKey(std::string_view relativePath) const;
  std::vector<std::string> SubKeyNames() const;
  std::vector<std::string> ValueNames() const;

  bool ValueExists(std::string_view name) const;
  // Empty when the value does not exist. A value that is not a 32-bit integer (ParseInt32)
  // throws RegistryError; booleans are integers, 0 being false.
  std::optional<std::string> ReadString(std::string_view name) const;
  std::optional<std::int32_t> ReadInteger(std::string_view name) const;
  std::optional<bool> ReadBool(std::string_view name) const;

  // Creates the key as needed. A boolean is written as 1 or 0.
  void WriteString(std::string_view name, std::string_view value);
  void WriteInteger(std::string_view name, std::int32_t value);
  void WriteBool(std::string_view name, bool value);
  // Removing a value that does not exist does nothing.
  void DeleteValue(std::string_view name);

 private:
  friend class Registry;
  RegistryKey(Registry& registry, std::string path)
      : registry_(&registry), path_(std::move(path)) {}

  Registry* registry_;
  std::string path_;
};

class Registry {
 public:
  virtual ~Registry() = default;

  RegistryKey Key(std::string_view path);
  bool KeyExists(std::string_view path) const;
  // Deletes the key with its values and every key below it. The root cannot be deleted
  // (std::invalid_argument).
  void DeleteKey(std::string_view path);

  // Makes the writes so far permanent; throws RegistryError when that fails.
  virtual void Sync() = 0;

  // "a\b//c/" -> "a/b/c".
  static std::string NormalizedPath(std::string_view path);

 private:
  friend class RegistryKey;

  // Paths given here are normalized and value names checked.
  virtual std::optional<std::string> Value(const std::string& key,
                                           const std::string& name) const = 0;
  virtual void SetValue(const std::string& key, const std::string& name,
                        const std::string& value) = 0;
  virtual void RemoveValue(const std::string& key, const std::string& name) = 0;
  virtual void RemoveKey(const std::string& key) = 0;
  virtual std::vector<std::string> SubKeyNamesOf(const std::string& key) const = 0;
  virtual std::vector<std::string> ValueNamesOf(const std::string& key) const = 0;
};

}  // namespace kyt::platform
