// The stand-in programs, the desktop, the spooler and the host of a lab
// machine, as the scenario sets them up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "lab/machine.h"
#include "testing/temp_folder.h"

namespace kel::lab {
namespace {

using nlohmann::json;

// Builds a machine with default options. A failure counts as a test failure carrying its message,
// and null comes back so callers can ASSERT on it.
std::unique_ptr<Machine> make(const json& scenario) {
  auto machine = makeMachine(scenario, {});
  // The ternary keeps error() from being called on a success.
  EXPECT_TRUE(machine.has_value()) << (machine ? "" : machine.error().message);
  return machine ? std::move(*machine) : nullptr;
}

// Exact match of one whole line, not a substring.
bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(LabMachineServices, NetSessionTellsWhetherTheProcessIsElevated) {
  struct Case {
    bool elevated;
    int exitCode;
    std::string output;
  };
  // An elevated machine answers "net session" with exit 0 and the empty-list text. A non-elevated
  // one answers with exit 2 and the access-denied text. Both use CRLF line ends.
  const Case cases[] = {
      {true, 0, "There are no entries in the list.\r\n\r\n"},
      {false, 2, "System error 5 has occurred.\r\n\r\nAccess is denied.\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elevated);
    auto machine = make({{"elevated", c.elevated}});
    ASSERT_TRUE(machine);
    const auto finished = machine->platform().processes.run(
        {.program = "net", .args = {"session"}, .mergeErrors = true});
    ASSERT_TRUE(finished.has_value());
    EXPECT_EQ(finished->exitCode, c.exitCode);
    EXPECT_EQ(finished->output, c.output);
    EXPECT_TRUE(has(machine->journal(), "tool net session -> " + std::to_string(c.exitCode)));
  }
}

TEST(LabMachineServices, TheBrowserStartIsRecordedAndPrinted) {
  auto machine = make(json::object());
  ASSERT_TRUE(machine);
  ::testing::internal::CaptureStdout();
  // allowDesktopPrograms is left false, so starting the browser through the URL handler only
  // prints a line and journals it. That is why an exit code of 0 comes back without waiting.
  const auto finished = machine->platform().processes.run(
      {.program = "rundll32",
       .args = {"url.dll,FileProtocolHandler", "http://127.0.0.1:47800/"},
       .wait = false});
  // The captured stdout must be exactly the one browser line.
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(finished.has_value());
  EXPECT_EQ(finished->exitCode, 0);
  EXPECT_EQ(printed, "lab: browser http://127.0.0.1:47800/\n");
  EXPECT_TRUE(has(machine->journal(), "browser http://127.0.0.1:47800/"));
}

TEST(LabMachineServices, AnUnknownProgramDoesNotStart) {
  auto machine = make(json::object());
  ASSERT_TRUE(machine);
  // The program is given by full path, yet the journal below names it "smartctl", without folder
  // or extension.
  const auto finished = machine->platform().processes.run({.program = "C:\\Tools\\smartctl.exe"});
  ASSERT_FALSE(finished.has_value());
  // A program that cannot start is an error (code 2), not a finished process with an exit code.
  EXPECT_EQ(finished.error().code, 2u);
  EXPECT_TRUE(has(machine->journal(), "tool smartctl -> start failed 2"));
}

TEST(LabMachineServices, TheDesktopAnswersFromItsScript) {
  // The desktop's answers are used in order. "elevation": "refuse" makes runElevated fail.
  auto machine = make({{"desktop", {{"answers", {"no", "yes"}}}}, {"elevation", "refuse"}});
  ASSERT_TRUE(machine);
  auto& desktop = machine->platform().desktop;
  ::testing::internal::CaptureStdout();
  const bool first = desktop.askYesNo("Kelvarnite", "Replace the running copy?");
  const bool second = desktop.askYesNo("Kelvarnite", "Again?");
  // This third question comes after the script's two answers are used up.
  const bool third = desktop.askYesNo("Kelvarnite", "Once more?");
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_TRUE(third) << "yes once the script runs out";
  // Each question is printed as "lab: asked <title>: <text> -> <answer>".
  EXPECT_NE(printed.find("lab: asked Kelvarnite: Replace the running copy? -> no\n"),
            std::string::npos);
  // A refused elevation returns 5. The default machine, which accepts, returns a value above 32
  // (checked below).
  EXPECT_EQ(desktop.runElevated("/opt/kelvarnite"), 5);
  EXPECT_TRUE(desktop.copyText("serial 123"));
  // Copied text is journaled as "desktop clipboard <text>".
  EXPECT_TRUE(has(machine->journal(), "desktop clipboard serial 123"));

  auto accepting = make(json::object());
  EXPECT_GT(accepting->platform().desktop.runElevated("/opt/kelvarnite"), 32);
}

TEST(LabMachineServices, TheSpoolerCapturesRawJobsPerPrinter) {
  auto machine = make({{"printers", {{{"name", "Brother QL-820NWB"}}}}});
  ASSERT_TRUE(machine);
  auto& spooler = machine->platform().spooler;
  // An unknown printer name fails with code 1801 and the Windows message text.
  const auto unknown = spooler.openPrinter("Nowhere");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().code, 1801u);
  EXPECT_EQ(unknown.error().message, "The printer name is invalid.");

  auto job = spooler.openPrinter("Brother QL-820NWB");
  ASSERT_TRUE(job.has_value());
  // A RAW document, so the bytes written are what printed() returns.
  ASSERT_TRUE((*job)->startDocument("label", "RAW").has_value());
  (*job)->startPage();
  const std::string bytes = "\x1b@label";
  // write reports the whole length as written.
  EXPECT_EQ(*(*job)->write(std::as_bytes(std::span(bytes))), bytes.size());
  (*job)->endPage();
  (*job)->endDocument();
  // printed() keeps one list per printer. A name never opened gives an empty list rather than an
  // error.
  EXPECT_EQ(machine->printed("Brother QL-820NWB"), std::vector<std::string>{bytes});
  EXPECT_TRUE(machine->printed("Nowhere").empty());
}

TEST(LabMachineServices, TheHostPutsTheScenarioInFrontOfTheRealEnvironment) {
  ::setenv("KEL_LAB_TEST_VARIABLE", "real", 1);
  auto machine = make({{"hostName", "BENCH-7"}, {"environment", {{"USERNAME", "tester"}}}});
  ASSERT_TRUE(machine);
  auto& host = machine->platform().host;
  EXPECT_EQ(host.hostName(), "BENCH-7");
  // "username" finds the scenario's "USERNAME", so names match regardless of case.
  EXPECT_EQ(host.environment("username"), "tester");
  // SystemDrive is not in the scenario; the lab supplies "C:" by default.
  EXPECT_EQ(host.environment("SystemDrive"), "C:") << "the default system drive";
  EXPECT_EQ(host.environment("KEL_LAB_TEST_VARIABLE"), "real");
  // A name in neither the scenario nor the real environment gives no value, not an empty string.
  EXPECT_FALSE(host.environment("KEL_LAB_NOT_SET").has_value());
  EXPECT_TRUE(host.executablePath().has_value());
  EXPECT_FALSE(host.tempFolder().empty());

  std::array<std::byte, 32> first{}, second{};
  host.secureRandom(first);
  host.secureRandom(second);
  // Two 32-byte draws must differ.
  EXPECT_NE(first, second);
  // Without "hostName" the machine is called "LAB-PC".
  EXPECT_EQ(make(json::object())->platform().host.hostName(), "LAB-PC");
}

TEST(LabMachineServices, ScenarioMistakesAreNamed) {
  struct Case {
    json scenario;
    std::string message;
  };
  // Each case pairs a scenario with the exact message it must fail with. Messages name the place:
  // "drive N", "drive N partition M" (partitions counted from 1) or "scenario:".
  const Case cases[] = {
      {{{"drives", {{{"number", 0}}}}}, "drive 0: \"number\" and \"size\" are needed"},
      {{{"drives", {{{"number", 0}, {"size", 1000}}}}},
       "drive 0: size must be a positive multiple of the logical sector size"},
      {{{"drives", {{{"number", 0}, {"size", 1048576}, {"bus", "Carrier pigeon"}}}}},
       "drive 0: \"bus\" must be a number or one of Unknown, SCSI, ATAPI, ATA, 1394, SSA, Fibre "
       "Channel, USB, "
       "RAID, iSCSI, SAS, SATA, SD, MMC, Virtual, File Backed Virtual, Storage Spaces, NVMe, SCM, "
       "UFS"},
      {{{"drives", {{{"number", 0}, {"size", 1048576}, {"colour", "red"}}}}},
       "drive 0: unknown key \"colour\""},
      {{{"drives",
         {{{"number", 0},
           {"size", 1048576},
           {"partitions", {{{"offset", 0}, {"size", 2097152}}}}}}}},
       "drive 0 partition 1: ends beyond the drive"},
      {{{"drives", {{{"number", 1}, {"size", 1048576}}, {{"number", 1}, {"size", 1048576}}}}},
       "scenario: drive number 1 is used twice"},
      {{{"elevation", "maybe"}}, "scenario: \"elevation\" must be \"accept\" or \"refuse\""},
  };
  // One folder serves every case, since no case makes a machine.
  testing::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario.dump());
    const auto machine = makeMachine(c.scenario, {.imageFolder = folder.path()});
    ASSERT_FALSE(machine.has_value());
    EXPECT_EQ(machine.error().message, c.message);
  }
}

}  // namespace
}  // namespace kel::lab
