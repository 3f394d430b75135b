/*
 * Tests the JobCheck factories in two ways. A table runs each check on a hand-made record and
 * compares the refusal's status and message, or checks that there is none. A lab fixture then
 * lists a stick, may swap another stick in at the same number, and starts a real erase job whose
 * checks are the fingerprint and the hardware identity. This shows that a swap the fingerprint
 * cannot see is caught before the job body runs or anything is written.
 */
#include "jobs/job_checks.h"

#include <gtest/gtest.h>

#include <optional>

#include "drives/list_disks.h"
#include "jobs/fingerprint.h"
#include "lab/lab_drive_test.h"
#include "testing/lab_stick.h"

namespace kel::jobs {
namespace {

const drives::Disk kBootDrive{.number = 1, .model = "Lab NVMe", .serial = "NV01", .isBoot = true};
// The stick is unprotected, so refuseProtected and refuseLocked let it through; as the cases below
// show, its confirmation code accepts " ab9z " but not "AB9".
const drives::Disk kStick{
    .number = 2, .model = "Lab Stick USB Device", .serial = "s/n: 12-ab 9z", .size = 64'000'000};

TEST(JobChecks, EachCheckRefusesWithItsStatusAndSentence) {
  UnlockSet unlocks;
  // The unlock is for this exact record; as the cases show, the copies below with another serial
  // or another number are not covered by it.
  unlocks.unlock(kBootDrive);
  drives::Disk lockedBoot = kBootDrive;
  lockedBoot.serial = "NV02";
  drives::Disk bootMovedNumber = kBootDrive;
  bootMovedNumber.number = 4;
  // This record carries only the listing's protection mark, and it is refused all the same.
  drives::Disk markedOnly{.number = 5, .isProtected = true};
  drives::Disk stickInOtherCase = kStick;
  // Fingerprints compare exactly, so a model that differs only in letter case gives another
  // fingerprint and a 409.
  stickInOtherCase.model = "LAB STICK USB DEVICE";

  const struct {
    const char* name;
    JobCheck check;
    drives::Disk disk;
    std::optional<Refusal> refusal;
  } cases[] = {
      {"protected drive, even unlocked", refuseProtected("Never written."), kBootDrive,
       Refusal{403, "Never written."}},
      {"drive marked protected by the listing", refuseProtected("Never written."), markedOnly,
       Refusal{403, "Never written."}},
      {"unprotected drive", refuseProtected("Never written."), kStick, std::nullopt},

      {"unlocked for the read-only tests", refuseLocked(unlocks, "Locked."), kBootDrive,
       std::nullopt},
      {"protected and locked", refuseLocked(unlocks, "Locked."), lockedBoot,
       Refusal{403, "Locked."}},
      {"unlocked under another number", refuseLocked(unlocks, "Locked."), bootMovedNumber,
       Refusal{403, "Locked."}},
      {"unprotected drive needs no unlock", refuseLocked(unlocks, "Locked."), kStick, std::nullopt},

      {"code with spaces and small letters", requireConfirmationCode(" ab9z ", "No match."), kStick,
       std::nullopt},
      {"code too short", requireConfirmationCode("AB9", "No match."), kStick,
       Refusal{400, "No match."}},
      {"code of the partition operations",
       requireConfirmationCode("x", Refusal{403, "Type the last 4."}), kStick,
       Refusal{403, "Type the last 4."}},
      {"word typed exactly", requireWord("ERASE", "ERASE", "Type ERASE."), kStick, std::nullopt},
      {"word in small letters", requireWord("erase", "ERASE", "Type ERASE."), kStick,
       Refusal{400, "Type ERASE."}},
      {"word with a space", requireWord(" ERASE", "ERASE", "Type ERASE."), kStick,
       Refusal{400, "Type ERASE."}},

      {"fingerprint of the drive on screen", requireFingerprint(fingerprint(kStick)), kStick,
       std::nullopt},
      {"fingerprint whose model differs only in letter case",
       requireFingerprint(fingerprint(stickInOtherCase)), kStick,
       Refusal{409,
               "The drive list changed since this screen was drawn (Windows disk 2 is now Lab "
               "Stick USB Device, 64 MB). Refresh and check you have the right drive."}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const auto refusal = testCase.check(testCase.disk);
    // Refusal presence is asserted first; status and message are compared only when both sides
    // refused.
    ASSERT_EQ(refusal.has_value(), testCase.refusal.has_value());
    if (refusal) {
      EXPECT_EQ(refusal->status, testCase.refusal->status);
      EXPECT_EQ(refusal->message, testCase.refusal->message);
    }
  }
}

// A writing job's start on a lab machine whose drive 2 may be swapped between
// the listing and the start.
class SameHardware : public lab::LabDriveTest {
 protected:
  JobAnswer startWrite(bool& bodyRan) {
    auto platform = m_machine->platform();
    auto disks = drives::listDisks(platform);
    EXPECT_TRUE(disks) << disks.error().message;
    // The listing is stored before any swap, so the fingerprint and the DiskList record describe
    // the original stick.
    m_disks.store(*disks);
    const auto listed = m_disks.find(2);
    EXPECT_TRUE(listed);
    if (m_swap) {
      EXPECT_TRUE(m_machine->unplug(2));
      EXPECT_TRUE(m_machine->plug(testing::labStick("BB22")));
    }
    // The platform is kept in the fixture because requireSameHardware holds it by reference for as
    // long as the check lives.
    m_platform.emplace(m_machine->platform());
    // The run function calls the work at once on this thread, so the job body has finished by the
    // time start returns.
    JobStarter starter(m_state, m_disks, [](std::function<void()> work) -> Result<void> {
      work();
      return {};
    });
    return starter.start(JobPlan{
        .disk = 2,
        .mode = "erase-overwrite",
        .firstPhase = "Starting",
        .checks = {requireFingerprint(fingerprint(*listed)), requireSameHardware(*m_platform)},
        .body =
            [this, &bodyRan](JobTicket ticket) {
              bodyRan = true;
              m_state.finishJob(ticket.disk.number, ticket.generation, [](StateData&) {});
            },
    });
  }

  bool m_swap = false;
  drives::DiskList m_disks;
  std::optional<platform::Platform> m_platform;
  platform::ManualClock m_stateClock;
  State m_state{m_stateClock};
};

TEST_F(SameHardware, TheListedDriveStartsItsJob) {
  startMachine({{"drives", {testing::labStick("AA11")}}});
  bool bodyRan = false;
  const JobAnswer answer = startWrite(bodyRan);
  EXPECT_EQ(answer.status, 200) << answer.body.dump();
  EXPECT_TRUE(bodyRan);
}

TEST_F(SameHardware, ADriveSwappedSinceTheListingIsStoppedBeforeAnythingIsWritten) {
  startMachine({{"drives", {testing::labStick("AA11")}}});
  m_swap = true;
  bool bodyRan = false;
  const JobAnswer answer = startWrite(bodyRan);
  // The fingerprint still matches because the record was stored before the swap; only the hardware
  // check sees the new serial.
  EXPECT_EQ(answer.status, 409);
  EXPECT_EQ(answer.body["error"],
            "STOPPED – the drive at Windows disk 2 is not the one on screen (Serial number (from "
            "the device): expected AA11, found BB22). Nothing was changed. Refresh the drive "
            "list.");
  EXPECT_FALSE(bodyRan);
  EXPECT_FALSE(m_state.busy(2));
  // The whole journal, listing included, must show no write.
  for (const auto& line : m_machine->journal()) {
    EXPECT_EQ(line.find(" write "), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace kel::jobs
