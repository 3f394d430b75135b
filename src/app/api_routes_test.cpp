// The state and settings routes of the running program.

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "testing/running_program.h"

namespace kel::app {
namespace {

// A new program has no jobs, so each of the thirteen maps in the status must be an empty object.
TEST(ApiRoutes, AFreshEngineAnswersThirteenEmptyMaps) {
  testing::RunningProgram program;
  ASSERT_TRUE(program.serving()) << program.process().output();
  // Another copy of the program reads the status without the token.
  auto answer = program.client(false)->Get("/api/status");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  const auto status = nlohmann::json::parse(answer->body);
  const std::set<std::string> expected = {"results", "fakes",    "selfTests", "erases", "benches",
                                          "sustains", "surfaces", "partOps",  "deltas", "burns",
                                          "refreshes", "trims",  "jobs"};
  std::set<std::string> keys;
  // Each key must hold an empty object; the set comparison below then fails on any missing or
  // extra key.
  for (const auto& [key, value] : status.items()) {
    keys.insert(key);
    EXPECT_TRUE(value.is_object() && value.empty()) << key;
  }
  EXPECT_EQ(keys, expected);

  auto client = program.client();
  // Cancel answers {"ok": true} for each body: an empty object, a disk with no job, a null disk,
  // and text that is not JSON.
  for (const char* body : {"{}", R"({"disk": 3})", R"({"disk": null})", "not json"}) {
    SCOPED_TRACE(body);
    auto cancelled = client->Post("/api/cancel", body, "application/json");
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(nlohmann::json::parse(cancelled->body), nlohmann::json({{"ok", true}}));
  }
  // Clearing with nothing to clear also answers ok.
  auto cleared = client->Post("/api/clear", "{}", "application/json");
  ASSERT_TRUE(cleared);
  EXPECT_EQ(nlohmann::json::parse(cleared->body), nlohmann::json({{"ok", true}}));
}

TEST(ApiRoutes, SettingsAreStoredWholeInTheDataFolder) {
  const std::string stored = R"({"zoom": 1.25, "biz": "Bench & Co", "autoUpdate": false})";
  std::filesystem::path dataDir;
  {
    testing::RunningProgram program;
    ASSERT_TRUE(program.serving()) << program.process().output();
    auto client = program.client();
    auto before = client->Get("/api/settings");
    ASSERT_TRUE(before);
    // With no settings file yet, the route answers an empty object.
    EXPECT_EQ(before->body, "{}");

    // A JSON array is refused with status 400 and an empty body.
    auto array = client->Post("/api/settings", "[1, 2]", "application/json");
    ASSERT_TRUE(array);
    EXPECT_EQ(array->status, 400);
    EXPECT_EQ(array->body, "");

    auto saved = client->Post("/api/settings", stored, "application/json");
    ASSERT_TRUE(saved);
    EXPECT_EQ(nlohmann::json::parse(saved->body), nlohmann::json({{"ok", true}}));
    auto after = client->Get("/api/settings");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->get_header_value("Content-Type"), "application/json");
    // The whole object comes back as it was stored, compared as parsed JSON.
    EXPECT_EQ(nlohmann::json::parse(after->body), nlohmann::json::parse(stored));
    // Keys sorted, two spaces of indentation.
    EXPECT_EQ(after->body.find("\"autoUpdate\""), 4u);

    auto disks = client->Get("/api/disks");
    ASSERT_TRUE(disks);
    // The disks route reports the data folder, where the settings file must now exist.
    dataDir = nlohmann::json::parse(disks->body)["dataDir"].get<std::string>();
    EXPECT_TRUE(std::filesystem::exists(dataDir / "kelvarnite-settings.json")) << dataDir;
  }
}

}  // namespace
}  // namespace kel::app
