// /api/verify and /api/lock of the running program on a lab machine.

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "testing/lab_program_test.h"
#include "testing/lab_stick.h"

namespace kel::app {
namespace {

using nlohmann::json;
using testing::labStick;

// Drive 1 holds the system volume; drive 2 is a blank stick.
json systemDrive(int number) {
  // A 268435456-byte drive marked boot and system, with one NTFS partition C at offset 1048576.
  // The tests expect it to be listed as protected.
  return {{"number", number},
          {"size", 268435456},
          {"bus", "SATA"},
          {"mediaType", "SSD"},
          {"model", "Samsung SSD 860 EVO 250GB"},
          {"serial", "S3YHNX0M123456"},
          {"isBoot", true},
          {"isSystem", true},
          {"partitions",
           {{{"offset", 1048576}, {"size", 104857600}, {"letter", "C"}, {"fs", "NTFS"}}}}};
}

class IdentityRoutes : public testing::LabProgramTest {
 protected:
  // The lab program starts with drive 1 from systemDrive and drive 2 from labStick with "AA11".
  IdentityRoutes() : LabProgramTest({{"drives", {systemDrive(1), labStick("AA11")}}}) {}

  // /api/verify for drive 2 with the fingerprint the page would send.
  json verifyStick(const std::string& fp) {
    return get("/api/verify", {{"disk", "2"}, {"fp", fp}});
  }
  // Reads the whole list on each call, as the page would after a refresh. A number that is not
  // listed fails the test and gives null.
  json listed(int number) {
    const json list = get("/api/disks");
    for (const auto& disk : list["disks"]) {
      if (disk["number"] == number) return disk;
    }
    ADD_FAILURE() << "drive " << number << " is not listed: " << list.dump();
    return json();
  }
  // Builds number|serial|size|model from the listed record, the same form the page sends and
  // checkFingerprint compares.
  std::string fingerprintOf(const json& disk) {
    return std::to_string(disk["number"].get<int>()) + "|" + disk["serial"].get<std::string>() +
           "|" + std::to_string(disk["size"].get<std::int64_t>()) + "|" +
           disk["model"].get<std::string>();
  }
};

TEST_F(IdentityRoutes, VerifyAnswersEveryOutcomeWithStatus200) {
  ASSERT_TRUE(m_program.serving()) << m_program.process().output();
  const json stickRecord = listed(2);
  ASSERT_TRUE(stickRecord.is_object());

  const struct {
    std::string query;
    json expected;
  } failures[] = {
      {"",
       {{"ok", false},
        {"disk", -1},
        {"checks", nullptr},
        {"error", "No drive was specified – nothing was done."}}},
      {"?disk=abc",
       {{"ok", false},
        {"disk", -1},
        {"checks", nullptr},
        {"error", "Invalid drive number – nothing was done."}}},
      {"?disk=7",
       {{"ok", false},
        {"disk", 7},
        {"checks", nullptr},
        {"error", "unknown drive – refresh the list"}}},
  };
  // Each bad query still gets 200 and carries its outcome in `error`. disk is -1 when no number
  // was read, and checks is null when nothing was compared.
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.query);
    EXPECT_EQ(get("/api/verify" + failure.query), failure.expected);
    EXPECT_EQ(m_status, 200);
  }

  const json same = verifyStick(fingerprintOf(stickRecord));
  EXPECT_EQ(m_status, 200);
  EXPECT_EQ(same["ok"], true) << same.dump();
  // A matching fingerprint gives five hardware checks and no error key.
  EXPECT_EQ(same["checks"].size(), 5u);
  EXPECT_FALSE(same.contains("error"));

  // A fingerprint from another screen puts its own failed check first.
  const std::string otherScreen = "2|AA11|67108864|LAB STICK USB DEVICE";
  const json differs = verifyStick(otherScreen);
  EXPECT_EQ(differs["ok"], false);
  // Six checks, one more than the match above, because the fingerprint mismatch is inserted first.
  ASSERT_EQ(differs["checks"].size(), 6u);
  EXPECT_EQ(differs["checks"][0], json({{"name", "Same drive as on screen"},
                                        {"expected", otherScreen},
                                        {"found", fingerprintOf(stickRecord)},
                                        {"ok", false}}));
}

TEST_F(IdentityRoutes, ADriveSwappedAfterTheListingIsRefusedAndNotTouchedAfterwards) {
  ASSERT_TRUE(m_program.serving()) << m_program.process().output();
  const json before = listed(2);
  ASSERT_EQ(before["devSerial"], "AA11");
  // Swaps stick AA11 for stick BB22 under the same number 2 without reading the list again.
  for (const auto& [path, body] :
       {std::pair{"/lab/unplug", json{{"number", 2}}}, std::pair{"/lab/plug", labStick("BB22")}}) {
    auto answer = m_client->Post(path, body.dump(), "application/json");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
  }

  // The stored list still holds the old stick, so the old fingerprint matches it. The swap is
  // found only by reading the hardware, and the device serial is the one check that fails.
  const json verify = verifyStick(fingerprintOf(before));
  EXPECT_EQ(m_status, 200);
  EXPECT_EQ(verify["ok"], false);
  json failed = json::array();
  for (const auto& check : verify["checks"]) {
    if (!check["ok"].get<bool>()) failed.push_back(check["name"]);
  }
  EXPECT_EQ(failed, json({"Serial number (from the device)"}));

  // The check read the new drive's first two sectors and nothing else; nothing
  // was written to it.
  const json journal = get("/lab/journal");
  json touched = json::array();
  bool plugged = false;
  // Only journal lines after the plug count, so earlier access to the first stick is ignored.
  for (const auto& line : journal) {
    const std::string text = line.get<std::string>();
    if (text == "lab plug disk2") plugged = true;
    if (plugged && (text.starts_with("disk2 read") || text.starts_with("disk2 write"))) {
      touched.push_back(text);
    }
  }
  // 1024 bytes from offset 0 is the two 512-byte sectors named above. Any other read, or any
  // write, fails the test.
  EXPECT_EQ(touched, json({"disk2 read offset=0 length=1024"})) << journal.dump(1);
}

// The system drive starts protected and locked, and the stick is not protected.
TEST_F(IdentityRoutes, UnlockNeedsTheWordAndLastsWhileNumberAndSerialStay) {
  ASSERT_TRUE(m_program.serving()) << m_program.process().output();
  ASSERT_EQ(listed(1)["protected"], true);
  EXPECT_EQ(listed(1)["unlocked"], false);
  EXPECT_EQ(listed(2)["protected"], false);

  const struct {
    json body;
    int status;
    json answer;
  } requests[] = {
      {{{"disk", 1}, {"unlock", true}, {"confirm", "unlock"}},
       400,
       {{"error", "Type UNLOCK to confirm"}}},
      {{{"disk", 1}, {"unlock", true}, {"confirm", " UNLOCK"}},
       400,
       {{"error", "Type UNLOCK to confirm"}}},
      {{{"disk", 1}, {"unlock", "yes"}, {"confirm", "UNLOCK"}},
       400,
       {{"error", "Malformed request – nothing was done."}}},
      {{{"disk", 9}, {"unlock", true}, {"confirm", "UNLOCK"}}, 400, {{"error", "Unknown drive"}}},
      {{{"disk", 1}, {"unlock", true}, {"confirm", "UNLOCK"}},
       200,
       {{"ok", true}, {"unlocked", true}}},
  };
  // The requests run in order, so every refusal comes before the one unlock that succeeds.
  // "unlock": "yes" is refused as malformed rather than as a wrong word, because the key types are
  // checked first.
  for (const auto& request : requests) {
    SCOPED_TRACE(request.body.dump());
    EXPECT_EQ(post("/api/lock", request.body), request.answer);
    EXPECT_EQ(m_status, request.status);
  }
  EXPECT_EQ(listed(1)["unlocked"], true);

  // Locking needs no word.
  EXPECT_EQ(post("/api/lock", {{"disk", 1}, {"unlock", false}}),
            json({{"ok", true}, {"unlocked", false}}));
  // After locking, the listed record shows the drive locked again, because the route also updates
  // the stored list.
  EXPECT_EQ(listed(1)["unlocked"], false);

  // An unlock belongs to the number and the serial: the same drive under
  // another number is locked again.
  EXPECT_EQ(post("/api/lock", {{"disk", 1}, {"unlock", true}, {"confirm", "UNLOCK"}})["ok"], true);
  for (const auto& [path, body] :
       {std::pair{"/lab/unplug", json{{"number", 1}}}, std::pair{"/lab/plug", systemDrive(3)}}) {
    auto answer = m_client->Post(path, body.dump(), "application/json");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
  }
  // Moved to number 3, the drive keeps its serial and is still protected, but the unlock given to
  // number 1 no longer applies.
  const json moved = listed(3);
  EXPECT_EQ(moved["serial"], "S3YHNX0M123456");
  EXPECT_EQ(moved["protected"], true);
  EXPECT_EQ(moved["unlocked"], false);
}

}  // namespace
}  // namespace kel::app
