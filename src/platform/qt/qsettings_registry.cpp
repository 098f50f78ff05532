/*
 * Keeps the registry in an INI file through QSettings, mapping a key and value name to the
 * slash-joined path QSettings uses. Reading or syncing checks the file status and throws a
 * RegistryError when it fails. Because QSettings treats a value and a subkey of the same name as
 * one path, both removals save what the other side holds and write it back afterwards. Listings
 * enter the key as a group for the call and return names sorted.
 */
#include "platform/qt/qsettings_registry.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/host_info.h"

namespace kyt::platform {
namespace {

QString FullName(const std::string& key, const std::string& name) {
  // Example: key "a/b" with name "c" gives "a/b/c"; an empty key puts the name at the top level.
  return QString::fromStdString(key.empty() ? name : key + "/" + name);
}

// Sorted so callers get the same order whatever order QSettings lists them in.
std::vector<std::string> Sorted(const QStringList& names) {
  std::vector<std::string> result;
  result.reserve(static_cast<std::size_t>(names.size()));
  for (const QString& name : names) result.push_back(name.toStdString());
  std::sort(result.begin(), result.end());
  return result;
}

// Enters a settings group for the lifetime of the scope.
class GroupScope {
 public:
  GroupScope(QSettings& settings, const QString& key) : settings_(settings) {
    settings_.beginGroup(key);
  }
  GroupScope(const GroupScope&) = delete;
  GroupScope& operator=(const GroupScope&) = delete;
  ~GroupScope() { settings_.endGroup(); }

 private:
  QSettings& settings_;
};

// Every value below a key, by path relative to it.
std::vector<std::pair<QString, QVariant>> ValuesBelow(QSettings& settings, const QString& key) {
  std::vector<std::pair<QString, QVariant>> values;
  GroupScope group(settings, key);
  // Inside the group allKeys gives paths relative to the key, e.g. "y" and "z/w" below "a/x".
  for (const QString& name : settings.allKeys()) values.emplace_back(name, settings.value(name));
  return values;
}

}  // namespace

QSettingsRegistry::QSettingsRegistry(const std::filesystem::path& file)
    : settings_(std::make_unique<QSettings>(QString::fromStdString(file.string()),
                                            QSettings::IniFormat)) {
  // Checked at once so an unreadable or malformed file throws before anything can be written over
  // it.
  CheckStatus("reading");
}

QSettingsRegistry::~QSettingsRegistry() = default;

void QSettingsRegistry::Sync() {
  settings_->sync();
  CheckStatus("writing");
}

void QSettingsRegistry::CheckStatus(const char* action) const {
  const QSettings::Status status = settings_->status();
  if (status == QSettings::NoError) return;
  // Any status other than a format error is reported as access denied.
  throw RegistryError(std::string("registry: ") + action + " " +
                      settings_->fileName().toStdString() + " failed: " +
                      (status == QSettings::FormatError ? "malformed file" : "access denied"));
}

std::optional<std::string> QSettingsRegistry::Value(const std::string& key,
                                                    const std::string& name) const {
  const QString fullName = FullName(key, name);
  // The contains check tells an absent value apart from one stored as an empty string.
  if (!settings_->contains(fullName)) return std::nullopt;
  return settings_->value(fullName).toString().toStdString();
}

void QSettingsRegistry::SetValue(const std::string& key, const std::string& name,
                                 const std::string& value) {
  settings_->setValue(FullName(key, name), QString::fromStdString(value));
}

void QSettingsRegistry::RemoveValue(const std::string& key, const std::string& name) {
  // QSettings removes the key of the same name below together with the value; put it back.
  const QString fullName = FullName(key, name);
  // The values below must be read before the removal wipes them; e.g. removing "a/x" keeps "a/x/y"
  // by saving "y" and writing it back.
  const auto keptBelow = ValuesBelow(*settings_, fullName);
  settings_->remove(fullName);
  for (const auto& [path, value] : keptBelow) settings_->setValue(fullName + "/" + path, value);
}

void QSettingsRegistry::RemoveKey(const std::string& key) {
  // QSettings removes the value of the same name above together with the key; put it back.
  const QString path = QString::fromStdString(key);
  // Presence and value are both read first, since after the removal neither can be told.
  const bool hasSameNamedValue = settings_->contains(path);
  const QVariant sameNamedValue = settings_->value(path);
  settings_->remove(path);
  if (hasSameNamedValue) settings_->setValue(path, sameNamedValue);
}

std::vector<std::string> QSettingsRegistry::SubKeyNamesOf(const std::string& key) const {
  // The group is entered only for this call, so the QSettings position is restored on return.
  GroupScope group(*settings_, QString::fromStdString(key));
  return Sorted(settings_->childGroups());
}

std::vector<std::string> QSettingsRegistry::ValueNamesOf(const std::string& key) const {
  GroupScope group(*settings_, QString::fromStdString(key));
  return Sorted(settings_->childKeys());
}

std::unique_ptr<Registry> OpenUserRegistry() {
  // The file name is the product settings name with ".conf" appended, inside the product config
  // folder.
  return std::make_unique<QSettingsRegistry>(ProductConfigFolder() /
                                             (std::string(kProductSettingsName) + ".conf"));
}

}  // namespace kyt::platform
