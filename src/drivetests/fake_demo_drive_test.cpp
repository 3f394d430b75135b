// The read test on the demo machine's fake flash drive, as a new user meets
// it: the drive is used, so its old data comes round every 8 GiB, and the
// quick test's repeat check catches it without writing a byte.

#include <gtest/gtest.h>

#include <algorithm>

#include "drives/drive_list_script.h"
#include "drives/list_disks.h"
#include "drivetests/read_test_job.h"
#include "jobs/state.h"
#include "lab/machine.h"
#include "platform/clocks.h"
#include "testing/temp_folder.h"

namespace kel::drivetests {
namespace {

constexpr int kFakeDrive = 4;

TEST(FakeDemoDrive, QuickTestFindsItsDataRepeatingEvery8GiB) {
  testing::TempFolder folder;
  // Ten thousand lab seconds to the real one: the drive reads at USB 2 speed
  // without holding the test up.
  platform::ScaledClock clock(1e4);
  auto machine =
      lab::makeMachine(lab::demoScenario(), {.imageFolder = folder.path(), .clock = &clock});
  ASSERT_TRUE(machine.has_value()) << machine.error().message;
  auto platform = (*machine)->platform();

  // The drive as the drive list describes it.
  const auto listing = platform.processes.run(
      {.program = "powershell.exe",
       .args = {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command",
                std::string(drives::driveListScript())}});
  ASSERT_TRUE(listing.has_value());
  const auto disks = drives::parseDriveList(listing->output);
  ASSERT_TRUE(disks.has_value()) << disks.error().message;
  const auto fake = std::ranges::find(*disks, kFakeDrive, &drives::Disk::number);
  ASSERT_NE(fake, disks->end());

  jobs::State state(clock);
  const auto generation = state.startJob(kFakeDrive, "quick", "Starting");
  ASSERT_TRUE(generation.has_value());
  runTest({state, clock, platform.devices, folder.path()},
          {.disk = *fake, .mode = "quick", .generation = *generation});

  const auto result = state.statusJson()["results"][std::to_string(kFakeDrive)];
  EXPECT_EQ(result["cancelled"], false);
  EXPECT_EQ(result["readErrors"], 0);
  EXPECT_EQ(result["fakeSuspect"], true);
  const std::string note =
      "Data on this drive repeats every 8.6 GB – typical of a fake drive whose real size is "
      "about 8.6 GB";
  EXPECT_EQ(result["fakeNote"], note);
  EXPECT_EQ(result["verdict"], "WARN");
  const auto reasons = result["reasons"].get<std::vector<std::string>>();
  EXPECT_NE(std::ranges::find(reasons, note + " – run the fake capacity check"), reasons.end());
}

}  // namespace
}  // namespace kel::drivetests
