#include "platform/host_info.h"

#include <QStandardPaths>
#include <QString>
#include <QSysInfo>

namespace kyt::platform {

std::string ComputerName() { return QSysInfo::machineHostName().toStdString(); }

std::filesystem::path ProductConfigFolder() {
  // The generic location, not AppConfigLocation, so that the folder does not depend on the
  // names the running application has set (the command-line tool and tests set none).
  const std::filesystem::path base =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
  const std::filesystem::path folder = base / kProductSettingsName;
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace kyt::platform
