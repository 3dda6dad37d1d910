#include "platform/os/store_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace kov::pat {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderName = "kov";

std::string Environment(const char* name) {
  const char* value = secure_getenv(name);
  return value != nullptr ? value : "";
}

fs::path OverrideFolder() { return Environment("KOV_REGISTRY_DIR"); }

// The XDG rules have relative paths ignored.
fs::path AbsoluteFolderFrom(const char* variable) {
  const fs::path folder = Environment(variable);
  return folder.is_absolute() ? folder : fs::path();
}

fs::path UserConfigurationFile(std::string_view name) {
  if (const fs::path folder = AbsoluteFolderFrom("XDG_CONFIG_HOME"); !folder.empty())
    return folder / kFolderName / name;
  const fs::path home = AbsoluteFolderFrom("HOME");
  return home.empty() ? home : home / ".config" / kFolderName / name;
}

fs::path MachineConfigurationFile(std::string_view name) {
  fs::path file = fs::path("/etc/xdg") / kFolderName / name;
  std::istringstream folders(Environment("XDG_CONFIG_DIRS"));
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!fs::path(folder).is_absolute()) continue;
    file = fs::path(folder) / kFolderName / name;
    if (access(file.c_str(), F_OK) == 0) break;
  }
  return file;
}

fs::path UserRuntimeFolder() {
  if (const fs::path folder = AbsoluteFolderFrom("XDG_RUNTIME_DIR"); IsPrivateFolder(folder))
    return folder / kFolderName;
  // A service has no such variable, but should meet the programs of the same user that do.
  const std::string user = std::to_string(geteuid());
  if (const fs::path folder = fs::path("/run/user") / user; IsPrivateFolder(folder)) return folder / kFolderName;
  return fs::path("/dev/shm") / (std::string(kFolderName) + "-" + user);
}

std::string ReadBootId() {
  std::string id;
  std::ifstream("/proc/sys/kernel/random/boot_id") >> id;
  return id;
}

}  // namespace

fs::path ConfigurationFile(StoreScope scope, std::string_view name) {
  if (const fs::path folder = OverrideFolder(); !folder.empty()) return folder / name;
  return scope == StoreScope::kUser ? UserConfigurationFile(name) : MachineConfigurationFile(name);
}

fs::path RuntimeFolder(StoreScope scope) {
  if (const fs::path folder = OverrideFolder(); !folder.empty()) {
    // This folder may well survive a reboot, so each boot gets its own.
    static const std::string bootId = ReadBootId();
    return folder / ("runtime-" + bootId);
  }
  return scope == StoreScope::kUser ? UserRuntimeFolder() : fs::path("/run") / kFolderName;
}

bool IsPrivateFolder(const fs::path& folder) {
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool MakePrivateFolder(const fs::path& folder) {
  std::error_code judgedBelow;
  fs::create_directories(folder.parent_path(), judgedBelow);
  mkdir(folder.c_str(), S_IRWXU);
  return IsPrivateFolder(folder);
}

}  // namespace kov::pat
