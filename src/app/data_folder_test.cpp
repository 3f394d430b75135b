/*
 * Tests where the data and settings files end up. A PlacedHost reports a stick folder holding the
 * executable, a roaming folder and a temp folder, all under one temporary folder that PlacedCopy
 * builds. The cases cover portable, installed, unwritable and unknown-path copies, the one-time
 * move of the older roaming folder, the temp fallback, the settings takeover and the lab host's
 * data folder.
 */
#include "app/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "lab/host.h"
#include "testing/temp_folder.h"

namespace kel::app {
namespace {

namespace fs = std::filesystem;

// The surroundings of a copy of the program placed in a test's folder.
class PlacedHost final : public platform::Host {
 public:
  // Reset by a case to stand for a host that cannot name the executable's path.
  std::optional<std::string> executable;
  std::optional<std::string> roaming;
  std::string temp;

  std::optional<std::string> executablePath() override { return executable; }
  std::string tempFolder() override { return temp; }
  std::optional<std::string> homeFolder() override { return std::nullopt; }
  std::optional<std::string> roamingFolder() override { return roaming; }
  std::optional<std::string> environment(std::string_view) override { return std::nullopt; }
  std::string hostName() override { return "bench"; }
  // Aborts, so any call from the code under test for random bytes or a process exit ends the run
  // at once.
  void secureRandom(std::span<std::byte>) override { std::abort(); }
  [[noreturn]] void exitProcess(int) override { std::abort(); }
};

std::string readAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

void writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A stick with the executable on it, and a user profile with a roaming folder.
struct PlacedCopy {
  // Creates all three folders up front, so each case's arrange step alone changes the layout.
  PlacedCopy() {
    fs::create_directories(stick());
    fs::create_directories(roaming());
    fs::create_directories(temp());
    host.executable = (stick() / "Kelvarnite.exe").string();
    host.roaming = roaming().string();
    host.temp = temp().string();
  }
  fs::path stick() const { return folder.path() / "stick"; }
  fs::path roaming() const { return folder.path() / "AppData" / "Roaming"; }
  fs::path temp() const { return folder.path() / "Temp"; }

  testing::TempFolder folder;
  PlacedHost host;
};

TEST(DataFolder, PortableCopyKeepsItsFilesBesideTheExecutableUnlessItCannot) {
  // In the unwritable case, a folder with the probe's name makes opening the probe file fail, as
  // on a write-protected stick.
  const struct {
    const char* name;
    std::function<void(PlacedCopy&)> arrange;
    bool installed;
    bool besideExecutable;
  } cases[] = {
      {"writable stick", [](PlacedCopy&) {}, false, true},
      {"installed copy", [](PlacedCopy& copy) { writeAll(copy.stick() / "installed.flag", ""); },
       true, false},
      // The probe cannot be created, as on a write-protected stick.
      {"unwritable folder",
       [](PlacedCopy& copy) { fs::create_directory(copy.stick() / ".kelvarnite-write-test"); },
       false, false},
      {"executable path unknown", [](PlacedCopy& copy) { copy.host.executable.reset(); }, false,
       false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    PlacedCopy copy;
    testCase.arrange(copy);
    EXPECT_EQ(isInstalledCopy(copy.host), testCase.installed);
    const auto roamingData = copy.roaming() / "Kelvarnite";
    // Only a portable copy in a writable folder keeps its files beside the executable.
    EXPECT_EQ(dataDir(copy.host), testCase.besideExecutable ? copy.stick() : roamingData);
    // The roaming folder is created only when it is chosen, so a portable copy leaves the profile
    // untouched.
    EXPECT_EQ(fs::is_directory(roamingData), !testCase.besideExecutable);
    // The probe is never left behind as a file, whether the probe succeeded or failed.
    EXPECT_FALSE(fs::is_regular_file(copy.stick() / ".kelvarnite-write-test"));
  }
}

TEST(DataFolder, OlderRoamingFolderIsMovedOnce) {
  PlacedCopy copy;
  // installed.flag forces the roaming folder, so the move is exercised.
  writeAll(copy.stick() / "installed.flag", "");
  const auto older = copy.roaming() / "Quillvane";
  fs::create_directory(older);
  writeAll(older / "ssd-test-log.csv", "older rows\n");

  const auto folder = dataDir(copy.host);
  EXPECT_EQ(folder, copy.roaming() / "Kelvarnite");
  EXPECT_EQ(readAll(folder / "ssd-test-log.csv"), "older rows\n");
  // The folder was renamed, not copied, so the older one is gone.
  EXPECT_FALSE(fs::exists(older));

  // An older copy run since has made its folder again; the new one stays as it is.
  writeAll(folder / "ssd-test-log.csv", "newer rows\n");
  fs::create_directory(older);
  writeAll(older / "ssd-test-log.csv", "older rows\n");
  // The new folder exists now, so no rename runs and each folder keeps its own rows.
  EXPECT_EQ(dataDir(copy.host), folder);
  EXPECT_EQ(readAll(folder / "ssd-test-log.csv"), "newer rows\n");
  EXPECT_EQ(readAll(older / "ssd-test-log.csv"), "older rows\n");
}

TEST(DataFolder, WithoutARoamingFolderTheTemporaryFolderServes) {
  PlacedCopy copy;
  // With no known executable and no roaming folder, the data goes to Temp.
  copy.host.executable.reset();
  copy.host.roaming.reset();
  EXPECT_EQ(dataDir(copy.host), copy.temp() / "Kelvarnite");
  EXPECT_TRUE(fs::is_directory(copy.temp() / "Kelvarnite"));
}

TEST(DataFolder, SettingsPathTakesOverTheOlderSettingsFileOnce) {
  PlacedCopy copy;
  // The stick is writable, so the settings live beside the executable.
  const auto path = settingsPath(copy.host);
  EXPECT_EQ(path, copy.stick() / "kelvarnite-settings.json");
  EXPECT_FALSE(fs::exists(path));

  const std::string older = "{\"theme\":\"dark\", \"biz\": \"Drive Shop\"}";
  writeAll(copy.stick() / "quillvane-settings.json", older);
  // The older file is copied byte for byte and is itself kept.
  EXPECT_EQ(settingsPath(copy.host), path);
  EXPECT_EQ(readAll(path), older);
  EXPECT_EQ(readAll(copy.stick() / "quillvane-settings.json"), older);

  writeAll(path, "{}");
  // Once the new file exists its content wins, and the older settings are not copied over it
  // again.
  EXPECT_EQ(settingsPath(copy.host), path);
  EXPECT_EQ(readAll(path), "{}");
}

TEST(RoamingDataFolder, LabFollowsTheUsersDataFolder) {
  // An absolute XDG_DATA_HOME becomes the roaming base, with Kelvarnite appended.
  lab::LabHost configured("bench", {{"XDG_DATA_HOME", "/srv/profile/data"}});
  EXPECT_EQ(roamingDataFolder(configured), fs::path("/srv/profile/data/Kelvarnite"));

  // A relative XDG_DATA_HOME is not a folder the user chose; the default serves.
  lab::LabHost relative("bench", {{"XDG_DATA_HOME", "data"}});
  const auto home = relative.homeFolder();
  ASSERT_TRUE(home);
  EXPECT_EQ(roamingDataFolder(relative), fs::path(*home) / ".local" / "share" / "Kelvarnite");
}

}  // namespace
}  // namespace kel::app
