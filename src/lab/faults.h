#pragma once
// Fault rules: named switches on the lab that make a call fail, hang or answer
// in an unusual form. A rule says where (a disk, a tool), what (open with an
// access mode, read, write, a control code, running a program or script),
// when (always, the n-th matching call, from the n-th on) and the action:
// fail, hang, or bend an answer (a tool's output, the driver's error byte of
// an ATA command, the form of a SMART or protocol answer).
// The rule form is documented in docs/lab-scenarios.md.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lab/journal.h"
#include "platform/platform.h"

namespace kel::lab {

enum class FaultOp { kOpen, kRead, kWrite, kControl, kRun };

// Forms of an answer a rule can bend while the request still succeeds.
enum class ReplyForm {
  kNormal,
  kEmptyTable,         // SMART READ DATA without any attribute
  kThresholdExceeded,  // SMART RETURN STATUS: the drive's self-assessment fails
  kBadOffset,          // protocol query: ProtocolDataOffset below 40
  kZeroLength,         // protocol query: ProtocolDataLength 0
  kPastBuffer,         // protocol query: ProtocolDataLength beyond the buffer
};
constexpr std::uint32_t formBit(ReplyForm form) { return 1u << static_cast<int>(form); }

// What a control request asks, decoded, as far as rules can select it; and
// what a rule can bend in its answer.
struct RequestDetail {
  std::optional<std::uint8_t> ataCommand;  // SMART_RCV / SMART_SEND: the command register
  std::optional<std::uint8_t> ataFeature;  // the features register (the SMART subcommand)
  std::optional<std::uint8_t> logAddress;  // SMART READ LOG: the log address
  std::optional<std::uint32_t> property;   // IOCTL_STORAGE_QUERY_PROPERTY: the PropertyId
  std::optional<std::uint32_t> cns;        // NVMe identify queries
  std::optional<std::uint32_t> logPage;    // NVMe log page queries
  bool driverStatus = false;               // the answer carries bDriverError
  std::uint32_t replyForms = 0;            // formBit() of each form the answer can take
};

// One call as the rules see it.
struct FaultCall {
  FaultOp op = FaultOp::kOpen;
  std::optional<int> disk;
  std::string_view tool;     // program name without folder and ".exe", lower case
  std::string_view script;   // the recognised script ("drive-list"), if any
  std::uint32_t access = 0;  // of an open
  std::uint32_t code = 0;    // of a control request
  RequestDetail detail;      // of a control request
  // A request the driver answers from what it already knows (size, identity):
  // a drive that stopped answering still answers these.
  bool answeredFromMemory = false;
};

// Forms of a tool's output.
enum class OutputForm { kNormal, kNothing, kNull, kSingle, kInvalid, kNumericEnums };

enum class FaultAction { kFail, kHang, kOutput, kExit, kDriverError, kReply };

// What a firing rule asks of the call.
struct Fault {
  std::string rule;
  FaultAction action = FaultAction::kFail;
  // kFail: the Win32 code. kHang: the code the call fails with once the hang
  // ends; none = the call goes on normally. kDriverError: bDriverError.
  std::optional<std::uint32_t> error;
  std::optional<std::chrono::nanoseconds> duration;  // kHang; none = until released
  OutputForm form = OutputForm::kNormal;             // kOutput
  int exitCode = 1;                                  // kExit
  std::string output;                                // kExit
  ReplyForm reply = ReplyForm::kNormal;              // kReply
};

enum class HangEnd { kReleased, kElapsed, kLimit, kStopped };

class FaultPlan {
 public:
  FaultPlan(platform::Clock& clock, Journal& journal);
  ~FaultPlan();

  Result<void> add(const nlohmann::json& rule);
  // Counts the call for every rule it matches and returns what the first
  // firing rule asks, journaled as "fault <name> <action>".
  std::optional<Fault> check(const FaultCall& call);
  // Blocks the calling thread for a kHang fault until releaseAll(), until its
  // duration has passed on the lab clock, until `limit` (a process's time
  // limit), or until `stop` holds when wake() is called (a drive unplugged).
  HangEnd hang(const Fault& fault, std::optional<platform::Clock::TimePoint> limit = std::nullopt,
               const std::function<bool()>& stop = {});
  // Blocks the calling thread the same way until `deadline` on the lab clock
  // (kElapsed), without looking at the clock first: a transfer that began
  // before the call is due at a time already fixed.
  HangEnd holdUntil(platform::Clock::TimePoint deadline, const std::function<bool()>& stop = {});
  // Ends every hang now and stops the rules present from hanging again, so
  // abandoned workers can finish.
  void releaseAll();
  // Makes hung calls look at their `stop` condition again.
  void wake();

 private:
  struct Rule;
  bool matches(const Rule& rule, const FaultCall& call) const;

  platform::Clock& m_clock;
  Journal& m_journal;
  std::mutex m_mutex;
  std::condition_variable m_wakeup;
  std::vector<Rule> m_rules;
  std::uint64_t m_releases = 0;
};

std::string_view formName(OutputForm form);

}  // namespace kel::lab
