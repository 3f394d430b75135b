/*
 * Decides where the program's files live and prepares that folder. dataDir tries the executable's
 * folder first, turning it down when installed.flag lies there or a probe file cannot be created
 * there. Otherwise it falls back to the roaming folder, which takes over the older folder name and
 * is created when needed. settingsPath builds on dataDir and copies an older settings file across
 * once.
 */
#include "app/data_folder.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "app/json_file.h"
#include "app/paths.h"
#include "app/version.h"

namespace kel::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInstalledFlag = "installed.flag";
constexpr const char* kWriteProbe = ".kelvarnite-write-test";
// The folder and settings names of the program's earlier releases.
constexpr const char* kOlderFolder = "Quillvane";
constexpr const char* kSettingsFile = "kelvarnite-settings.json";
constexpr const char* kOlderSettingsFile = "quillvane-settings.json";

std::optional<fs::path> executableFolder(platform::Host& host) {
  const auto executable = host.executablePath();
  // No path, or an empty one, means no executable folder, so the roaming folder serves.
  if (!executable || executable->empty()) return std::nullopt;
  return pathFromUtf8(*executable).parent_path();
}

bool installedIn(const fs::path& folder) {
  std::error_code ignored;
  return fs::exists(folder / kInstalledFlag, ignored);
}

// Whether a file can be created in `folder` right now. Asking for the folder's
// permissions would not notice a write-protected stick or a folder that only
// an administrator may write to.
bool canCreateFilesIn(const fs::path& folder) {
  const auto probe = folder / kWriteProbe;
  {
    // trunc with in|out creates the probe when it is missing; the open fails on a read-only medium
    // or when a folder holds the name.
    std::fstream file(probe, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file) return false;
  }
  std::error_code ignored;
  // The probe is removed so that it never lingers beside the executable.
  fs::remove(probe, ignored);
  return true;
}

fs::path preparedRoamingFolder(platform::Host& host) {
  const auto folder = roamingDataFolder(host);
  std::error_code ignored;
  // The rename runs only while the new folder is missing, so an older folder made later is left
  // alone.
  if (!fs::exists(folder, ignored)) {
    const auto older = folder.parent_path() / kOlderFolder;
    if (fs::is_directory(older, ignored)) fs::rename(older, folder, ignored);
  }
  // create_directories is true only when it made a folder, so the 0755 permissions are set once
  // and not after a rename.
  if (fs::create_directories(folder, ignored)) {
    using fs::perms;
    fs::permissions(folder,
                    perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                        perms::others_exec,
                    ignored);
  }
  return folder;
}

}  // namespace

bool isInstalledCopy(platform::Host& host) {
  const auto folder = executableFolder(host);
  return folder && installedIn(*folder);
}

fs::path roamingDataFolder(platform::Host& host) {
  const auto roaming = host.roamingFolder();
  // An unknown or empty roaming folder falls back to the temporary folder.
  const std::string base = roaming && !roaming->empty() ? *roaming : host.tempFolder();
  return pathFromUtf8(base) / kProductName;
}

fs::path dataDir(platform::Host& host) {
  if (const auto folder = executableFolder(host);
      folder && !installedIn(*folder) && canCreateFilesIn(*folder)) {
    return *folder;
  }
  return preparedRoamingFolder(host);
}

fs::path settingsPath(platform::Host& host) {
  const auto folder = dataDir(host);
  const auto path = folder / kSettingsFile;
  std::error_code ignored;
  // Once the new file exists, the older one is never read again.
  if (fs::exists(path, ignored)) return path;
  std::ifstream older(folder / kOlderSettingsFile, std::ios::binary);
  if (!older) return path;
  const std::string bytes(std::istreambuf_iterator<char>(older), {});
  // Without the copy the page starts from its defaults; nothing to report.
  if (!older.bad()) static_cast<void>(replaceFile(path, bytes));
  return path;
}

}  // namespace kel::app
