/*
 * Checks judge one rule at a time against a baseline drive that passes every rule, then the
 * combinations where order or starting level matter. Each case applies its change to a fresh
 * baseline, runs judge and compares the verdict, the reasons in order and the advice exactly.
 */
#include "drivetests/verdict.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kel::drivetests {
namespace {

using Strings = std::vector<std::string>;

// Must match judge's text character for character, since reasons are compared exactly.
constexpr const char* kZeroCapacity =
    "Drive reports 0 GB capacity – the controller answers but the storage behind it is not "
    "available (failed firmware/NAND or locked safe mode). Do not resell.";
constexpr const char* kNoSmart = "Health could not be verified – SMART data unavailable";

// A sound internal SSD, fully read without errors.
TestResult soundTest() {
  // Every field set here is one a rule reads. SMART is present and available with PASSED, health
  // is Healthy and the layout ok. The size is far above the minimum, and the device kind is not
  // exempt from the SMART rule.
  TestResult result;
  result.disk.number = 1;
  result.disk.size = 500'107'862'016;
  result.disk.health = "Healthy";
  result.disk.deviceKind = "SATA SSD";
  result.disk.layoutStatus = "ok";
  // SMART is always present in the baseline, so cases can edit it through smart->.
  result.disk.smart = health::SmartInfo{.available = true, .kind = "ATA", .status = "PASSED"};
  result.mode = "quick";
  return result;
}

TEST(Judge, EachRuleAloneAndTheOrderingsThatMatter) {
  const struct {
    const char* name;
    // Edits the baseline in place; an empty change leaves the sound drive.
    std::function<void(TestResult&)> change;
    const char* verdict;
    Strings reasons;
    Strings advice;
  } cases[] = {
      {"sound drive", [](TestResult&) {}, "PASS", {}, {}},
      {"1 read errors",
       [](TestResult& r) { r.readErrors = 3; },
       "FAIL",
       {"3 read error(s) during test"},
       {}},
      {"2 drive under 64 MiB, not read",
       [](TestResult& r) {
         // One byte under 64 MiB. With readErrors -1 the level already starts at FAIL, yet no
         // read-error reason appears, so the capacity reason stands alone.
         r.disk.size = 67'108'863;
         r.readErrors = -1;
       },
       "FAIL",
       {kZeroCapacity},
       {}},
      {"2 exactly 64 MiB is tested like any drive",
       [](TestResult& r) { r.disk.size = 67'108'864; },
       "PASS",
       {},
       {}},
      {"3 unresponsive",
       [](TestResult& r) { r.disk.unresponsive = true; },
       "FAIL",
       {"Drive stopped responding to commands – do not resell"},
       {}},
      {"4 first sectors unreadable",
       [](TestResult& r) { r.disk.layoutStatus = "unreadable"; },
       "FAIL",
       {"First sectors of the drive could not be read"},
       {}},
      {"5 damaged partition table is advice only",
       [](TestResult& r) { r.disk.layoutStatus = "damaged"; },
       "PASS",
       {},
       {"Partition table is damaged – wipe or reformat before sale (this is not a hardware "
        "fault)"}},
      {"6 likely counterfeit",
       [](TestResult& r) {
         // Two signs give two reasons, in the order they are listed.
         r.disk.counterfeitLevel = "likely";
         r.disk.counterfeit = {"No SMART", "Serial is all zeros"};
       },
       "FAIL",
       {"Counterfeit: No SMART", "Counterfeit: Serial is all zeros"},
       {}},
      {"7 suspected counterfeit",
       [](TestResult& r) {
         // A suspected counterfeit only warns, with one reason per sign.
         r.disk.counterfeitLevel = "suspect";
         r.disk.counterfeit = {"Generic model name"};
       },
       "WARN",
       {"Possible counterfeit: Generic model name"},
       {}},
      {"8 firmware issue",
       [](TestResult& r) { r.disk.firmwareIssue = "Firmware 0006 loses data – update it"; },
       "WARN",
       {"Firmware 0006 loses data – update it"},
       {}},
      {"9 internal drive without SMART",
       [](TestResult& r) { r.disk.smart.reset(); },
       "WARN",
       {kNoSmart},
       {}},
      {"9 SMART present but unavailable",
       [](TestResult& r) { r.disk.smart->available = false; },
       "WARN",
       {kNoSmart},
       {}},
      {"9 flash drive without SMART",
       [](TestResult& r) {
         // Flash drives and memory cards have no SMART to read, so losing it changes nothing.
         r.disk.smart.reset();
         r.disk.deviceKind = "USB flash drive";
       },
       "PASS",
       {},
       {}},
      {"9 memory card without SMART",
       [](TestResult& r) {
         r.disk.smart.reset();
         r.disk.deviceKind = "Memory card";
       },
       "PASS",
       {},
       {}},
      {"10 data repeats",
       [](TestResult& r) {
         // The note is repeated with the advice suffix appended.
         r.fakeSuspect = true;
         r.fakeNote = "Data on this drive repeats every 8.6 GB";
       },
       "WARN",
       {"Data on this drive repeats every 8.6 GB – run the fake capacity check"},
       {}},
      {"11 SMART FAILED",
       [](TestResult& r) { r.disk.smart->status = "FAILED"; },
       "FAIL",
       {"SMART status FAILED"},
       {}},
      {"12 SMART WARNING gives no reason of its own",
       [](TestResult& r) { r.disk.smart->status = "WARNING"; },
       "WARN",
       {},
       {}},
      {"13 SMART reasons are notes",
       [](TestResult& r) { r.disk.smart->reasons = {"Power cycles: 40000"}; },
       "PASS",
       {"SMART: Power cycles: 40000"},
       {}},
      {"14 health Warning",
       [](TestResult& r) { r.disk.health = "Warning"; },
       "WARN",
       {"Drive reports a health Warning"},
       {}},
      {"15 Unhealthy",
       [](TestResult& r) { r.disk.health = "Unhealthy"; },
       "FAIL",
       {"Drive reports Unhealthy"},
       {}},
      {"16 life used 90 %", [](TestResult& r) { r.disk.wear = 90; }, "WARN", {"Life used 90%"}, {}},
      {"16 life used 89 %", [](TestResult& r) { r.disk.wear = 89; }, "PASS", {}, {}},
      {"17 historical read errors",
       [](TestResult& r) { r.disk.readErrUnc = 12; },
       "WARN",
       {"12 historical uncorrectable read errors"},
       {}},
      {"17 none", [](TestResult& r) { r.disk.readErrUnc = 0; }, "PASS", {}, {}},
      {"18 historical write errors",
       [](TestResult& r) { r.disk.writeErrUnc = 1; },
       "WARN",
       {"1 historical uncorrectable write errors"},
       {}},
      {"19 75 °C", [](TestResult& r) { r.disk.temp = 75; }, "WARN", {"High temperature 75°C"}, {}},
      {"19 74 °C", [](TestResult& r) { r.disk.temp = 74; }, "PASS", {}, {}},

      {"read errors stay FAIL with a later warning",
       [](TestResult& r) {
         // 81 °C adds a warning after the read-error failure; the level stays FAIL and both
         // reasons appear in rule order.
         r.readErrors = 2;
         r.disk.temp = 81;
       },
       "FAIL",
       {"2 read error(s) during test", "High temperature 81°C"},
       {}},
      {"a warning before a failure ends in FAIL",
       [](TestResult& r) {
         // The firmware warning comes first, Unhealthy fails, and 97 % wear warns afterwards. FAIL
         // holds, and the reasons follow the rules' order.
         r.disk.firmwareIssue = "Known firmware bug";
         r.disk.health = "Unhealthy";
         r.disk.wear = 97;
       },
       "FAIL",
       {"Known firmware bug", "Drive reports Unhealthy", "Life used 97%"},
       {}},
      {"SMART WARNING with its reasons",
       [](TestResult& r) {
         // WARNING adds no reason of its own; only the SMART notes appear, and the level is WARN.
         r.disk.smart->status = "WARNING";
         r.disk.smart->reasons = {"Reallocated sectors: 24", "Current pending sectors: 8"};
       },
       "WARN",
       {"SMART: Reallocated sectors: 24", "SMART: Current pending sectors: 8"},
       {}},
      {"reasons follow the open failure",
       [](TestResult& r) {
         // A reason already in the result stays first. -1 starts the level at FAIL, the health
         // warning follows it, and the damaged table goes to advice.
         r.readErrors = -1;
         r.reasons = {"Drive could not be opened"};
         r.disk.health = "Warning";
         r.disk.layoutStatus = "damaged";
       },
       "FAIL",
       {"Drive could not be opened", "Drive reports a health Warning"},
       {"Partition table is damaged – wipe or reformat before sale (this is not a hardware "
        "fault)"}},
      {"cancelled is INCOMPLETE and nothing else",
       [](TestResult& r) {
         // Cancellation ignores every other setting: one reason, no advice, INCOMPLETE.
         r.cancelled = true;
         r.readErrors = 4;
         r.disk.temp = 90;
         r.disk.layoutStatus = "damaged";
         r.disk.health = "Unhealthy";
       },
       "INCOMPLETE",
       {"Test was cancelled"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh baseline per case, so no change leaks into the next.
    TestResult result = soundTest();
    c.change(result);
    judge(result);
    EXPECT_EQ(result.verdict, c.verdict);
    // Whole vectors are compared, so both the count and the order of reasons matter.
    EXPECT_EQ(result.reasons, c.reasons);
    EXPECT_EQ(result.advice, c.advice);
  }
}

}  // namespace
}  // namespace kel::drivetests
