/*
 * Tests of replaceFile and writeJsonFile against real files, each test in a fresh temporary
 * folder: the exact text and permissions of written JSON, whole replacement of a larger old file
 * with nothing left beside it, and three failures that must keep the old content and report the
 * system's reason. The two helpers read and write raw bytes, so the checks see each file exactly
 * as stored.
 */
#include "app/json_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "testing/temp_folder.h"

namespace kel::app {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

void writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(JsonFile, WritesTwoSpaceIndentationInTheValuesKeyOrder) {
  const testing::TempFolder folder;
  const auto sorted = folder.path() / "sorted.json";
  const auto ordered = folder.path() / "ordered.json";
  ASSERT_TRUE(writeJsonFile(sorted, nlohmann::json{{"theme", "dark"}, {"autoUpdate", true}}));
  ASSERT_TRUE(writeJsonFile(
      ordered,
      nlohmann::ordered_json{{"serial", "S1"}, {"rows", nlohmann::ordered_json::array({1})}}));

  // nlohmann::json sorts its keys, so autoUpdate comes before theme although it was given second;
  // the dump ends without a newline.
  EXPECT_EQ(readAll(sorted), "{\n  \"autoUpdate\": true,\n  \"theme\": \"dark\"\n}");
  EXPECT_EQ(readAll(ordered), "{\n  \"serial\": \"S1\",\n  \"rows\": [\n    1\n  ]\n}");
  // 0644 holds whatever the umask is, because replaceFile sets the bits explicitly after writing.
  EXPECT_EQ(fs::status(sorted).permissions(), fs::perms(0644));
}

TEST(JsonFile, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  const testing::TempFolder folder;
  const auto path = folder.path() / "kelvarnite-settings.json";
  writeAll(path, std::string(4096, 'x'));
  ASSERT_TRUE(replaceFile(path, "{}"));
  EXPECT_EQ(readAll(path), "{}");
  // One entry in the folder: the .tmp file was renamed onto the settings file, not left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(JsonFile, FailedWriteKeepsTheOldFileAndSaysWhy) {
  const struct {
    const char* name;
    std::function<void(const fs::path& path)> arrange;
    const char* reason;
  } cases[] = {
      // /dev/full accepts the open and refuses the bytes, as a full disk does.
      {"full disk",
       [](const fs::path& path) {
         writeAll(path, "old");
         // The .tmp name is a link to /dev/full, so the open succeeds and the flush fails with
         // ENOSPC; removing the temporary removes the link, which the symlink_status check below
         // confirms.
         fs::create_symlink("/dev/full", fs::path(path) += ".tmp");
       },
       "No space left on device"},
      {"folder in the way",
       [](const fs::path& path) {
         // Here the write itself succeeds; only the final rename onto a directory fails with
         // EISDIR, and the temporary is then removed.
         fs::create_directory(path);
         writeAll(path / "inside", "old");
       },
       "Is a directory"},
      {"temporary name taken by a folder",
       [](const fs::path& path) {
         writeAll(path, "old");
         // Opening the .tmp name fails at once with EISDIR; the failure path then removes the
         // empty folder.
         fs::create_directory(fs::path(path) += ".tmp");
       },
       "Is a directory"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const testing::TempFolder folder;
    const auto path = folder.path() / "kelvarnite-settings.json";
    testCase.arrange(path);

    const auto written = replaceFile(path, "{\"new\": true}");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "Could not save " + path.string() + ": " + testCase.reason +
                                           " – nothing was changed.");
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(path) += ".tmp")));
    if (fs::is_directory(path)) {
      EXPECT_EQ(readAll(path / "inside"), "old");
    } else {
      EXPECT_EQ(readAll(path), "old");
    }
  }
}

}  // namespace
}  // namespace kel::app
