/*
 * Decides a finished read test's resale verdict. judge runs its rules over the measurements and
 * the drive record in a fixed order. Each rule hands its reason to a Judgement, which appends it
 * to the result's reasons and only ever raises the level from PASS to WARN to FAIL. The final
 * level becomes the verdict string. A cancelled test skips every rule.
 */
#include "drivetests/verdict.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "drivetests/read_plan.h"

namespace kel::drivetests {
namespace {

// verdict() indexes kVerdictNames by this enum's value, so both must keep the same order.
enum class Level { kPass, kWarn, kFail };

constexpr const char* kVerdictNames[] = {"PASS", "WARN", "FAIL"};

// Collects the reasons and advice into the result and keeps the level.
class Judgement {
 public:
  explicit Judgement(TestResult& result)
      : m_result(result), m_level(result.readErrors != 0 ? Level::kFail : Level::kPass) {}

  // An empty reason still raises the level but adds nothing to reasons.
  void fail(std::string reason = {}) {
    m_level = Level::kFail;
    add(std::move(reason));
  }
  // Turns PASS into WARN; WARN and FAIL stay.
  void warn(std::string reason = {}) {
    if (m_level == Level::kPass) m_level = Level::kWarn;
    add(std::move(reason));
  }
  // Adds a reason without touching the level, so a drive can PASS with reasons listed.
  void note(std::string reason) { add(std::move(reason)); }
  void advise(std::string advice) { m_result.advice.push_back(std::move(advice)); }

  const char* verdict() const { return kVerdictNames[static_cast<int>(m_level)]; }

 private:
  void add(std::string reason) {
    if (!reason.empty()) m_result.reasons.push_back(std::move(reason));
  }

  TestResult& m_result;
  Level m_level;
};

bool isOneOf(const std::string& text, std::initializer_list<const char*> choices) {
  for (const char* choice : choices) {
    if (text == choice) return true;
  }
  return false;
}

}  // namespace

void judge(TestResult& result) {
  if (result.cancelled) {
    result.verdict = "INCOMPLETE";
    // Replaces any reasons already in the result; advice is left as it was.
    result.reasons = {"Test was cancelled"};
    return;
  }
  const drives::Disk& disk = result.disk;
  const bool smartAvailable = disk.smart && disk.smart->available;
  Judgement judgement(result);

  // Only a positive count adds this reason; -1 already started at FAIL without one.
  if (result.readErrors >= 1) {
    judgement.fail(std::to_string(result.readErrors) + " read error(s) during test");
  }
  // A drive under kMinTestSize is treated as having no usable capacity, whatever else it reports.
  if (disk.size < kMinTestSize) {
    judgement.fail(
        "Drive reports 0 GB capacity – the controller answers but the storage behind it is not "
        "available (failed firmware/NAND or locked safe mode). Do not resell.");
  }
  if (disk.unresponsive) judgement.fail("Drive stopped responding to commands – do not resell");
  if (disk.layoutStatus == "unreadable") {
    judgement.fail("First sectors of the drive could not be read");
  }
  if (disk.layoutStatus == "damaged") {
    // Advice only: the level stays where it was.
    judgement.advise(
        "Partition table is damaged – wipe or reformat before sale (this is not a hardware "
        "fault)");
  }
  if (disk.counterfeitLevel == "likely") {
    // Each counterfeit sign becomes its own reason, in the record's order.
    for (const auto& sign : disk.counterfeit) judgement.fail("Counterfeit: " + sign);
  } else if (disk.counterfeitLevel == "suspect") {
    for (const auto& sign : disk.counterfeit) judgement.warn("Possible counterfeit: " + sign);
  }
  if (!disk.firmwareIssue.empty()) judgement.warn(disk.firmwareIssue);
  // Flash drives and memory cards have no SMART to read; for them its absence
  // says nothing.
  if (!smartAvailable && !isOneOf(disk.deviceKind, {"USB flash drive", "Memory card"})) {
    judgement.warn("Health could not be verified – SMART data unavailable");
  }
  if (result.fakeSuspect) judgement.warn(result.fakeNote + " – run the fake capacity check");
  if (smartAvailable) {
    if (disk.smart->status == "FAILED") judgement.fail("SMART status FAILED");
    // WARNING raises the level with no reason of its own; the SMART reasons that follow explain it
    // as notes.
    if (disk.smart->status == "WARNING") judgement.warn();
    for (const auto& reason : disk.smart->reasons) judgement.note("SMART: " + reason);
  }
  if (disk.health == "Warning") judgement.warn("Drive reports a health Warning");
  if (disk.health == "Unhealthy") judgement.fail("Drive reports Unhealthy");
  // 90 % and above warns; the temperature rule likewise warns from 75 °C up.
  if (disk.wear && *disk.wear >= 90) {
    judgement.warn("Life used " + std::to_string(*disk.wear) + "%");
  }
  if (disk.readErrUnc && *disk.readErrUnc > 0) {
    judgement.warn(std::to_string(*disk.readErrUnc) + " historical uncorrectable read errors");
  }
  if (disk.writeErrUnc && *disk.writeErrUnc > 0) {
    judgement.warn(std::to_string(*disk.writeErrUnc) + " historical uncorrectable write errors");
  }
  if (disk.temp && *disk.temp >= 75) {
    judgement.warn("High temperature " + std::to_string(*disk.temp) + "°C");
  }
  result.verdict = judgement.verdict();
}

}  // namespace kel::drivetests
