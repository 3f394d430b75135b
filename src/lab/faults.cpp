/*
 * Turns the scenario's fault rules from JSON into checked Rule records and decides, for each call
 * the lab makes, whether one fires. add validates a rule's fields against its scope and action and
 * appends it. check tests a call against every rule under the mutex, counting matches per rule so
 * nth or fromNth can pick the firing call, and journals the fault it returns. A hang waits on the
 * machine's clock in holdUntil until a deadline, a release or a stop. releaseAll bumps the release
 * counter, wakes the waiters and retires hang rules; wake only wakes them so their stop checks run
 * again.
 */
#include "lab/faults.h"

#include <array>
#include <utility>

#include "lab/json_reader.h"
#include "lab/wire_layouts.h"

namespace kel::lab {

// What a rule can name with "on". "io" is a drive that stopped answering:
// reads, writes and control requests, except the ones the driver answers
// from memory. "every" is every call, opens included.
enum class FaultScope { kOpen, kRead, kWrite, kControl, kIo, kEvery, kRun };

namespace {

// Names accepted for "on", compared exactly and with case kept.
constexpr std::array<std::pair<std::string_view, FaultScope>, 7> kScopes{{
    {"open", FaultScope::kOpen},
    {"read", FaultScope::kRead},
    {"write", FaultScope::kWrite},
    {"control", FaultScope::kControl},
    {"io", FaultScope::kIo},
    {"every", FaultScope::kEvery},
    {"run", FaultScope::kRun},
}};

constexpr std::array<std::pair<std::string_view, FaultAction>, 6> kActions{{
    {"fail", FaultAction::kFail},
    {"hang", FaultAction::kHang},
    {"output", FaultAction::kOutput},
    {"exit", FaultAction::kExit},
    {"driverError", FaultAction::kDriverError},
    {"reply", FaultAction::kReply},
}};

constexpr std::array<std::pair<std::string_view, OutputForm>, 6> kForms{{
    {"normal", OutputForm::kNormal},
    {"nothing", OutputForm::kNothing},
    {"null", OutputForm::kNull},
    {"single", OutputForm::kSingle},
    {"invalid", OutputForm::kInvalid},
    {"numericEnums", OutputForm::kNumericEnums},
}};

constexpr std::array<std::pair<std::string_view, ReplyForm>, 5> kReplyForms{{
    {"emptyTable", ReplyForm::kEmptyTable},
    {"thresholdExceeded", ReplyForm::kThresholdExceeded},
    {"badOffset", ReplyForm::kBadOffset},
    {"zeroLength", ReplyForm::kZeroLength},
    {"pastBuffer", ReplyForm::kPastBuffer},
}};

// Linear search over a name table; nullopt when no entry has exactly this name.
template <class Value, std::size_t N>
std::optional<Value> lookup(const std::array<std::pair<std::string_view, Value>, N>& table,
                            std::string_view name) {
  for (const auto& [known, value] : table) {
    if (known == name) return value;
  }
  return std::nullopt;
}

// A wait "until released" still needs a deadline for the clock; ten years
// stays clear of overflow on every clock.
constexpr auto kUntilReleased = std::chrono::hours(24 * 365 * 10);

}  // namespace

// Each unset optional selects every call. `seen` counts the calls this rule matched, whether or
// not it fired.
struct FaultPlan::Rule {
  Fault fault;
  FaultScope scope = FaultScope::kEvery;
  std::optional<int> disk;
  std::optional<std::string> tool;
  std::optional<std::string> script;
  std::optional<std::uint32_t> access;
  std::optional<std::uint32_t> code;
  std::optional<std::uint32_t> ataCommand;
  std::optional<std::uint32_t> ataFeature;
  std::optional<std::uint32_t> logAddress;
  std::optional<std::uint32_t> property;
  std::optional<std::uint32_t> cns;
  std::optional<std::uint32_t> logPage;
  std::optional<std::int64_t> nth;
  std::optional<std::int64_t> fromNth;
  std::int64_t seen = 0;
  bool retired = false;  // a hang rule after releaseAll()
};

FaultPlan::FaultPlan(platform::Clock& clock, Journal& journal)
    : m_clock(clock), m_journal(journal) {}
FaultPlan::~FaultPlan() = default;

// Reverse lookup from form to name; any value missing from the table prints as "normal".
std::string_view formName(OutputForm form) {
  for (const auto& [name, value] : kForms) {
    if (value == form) return name;
  }
  return "normal";
}

Result<void> FaultPlan::add(const nlohmann::json& json) {
  std::unique_lock lock(m_mutex);
  // An unnamed rule is named by its place, e.g. the third rule added becomes "rule3".
  const std::string fallbackName = "rule" + std::to_string(m_rules.size() + 1);
  lock.unlock();

  JsonReader reader(json, "fault rule");
  Rule rule;
  rule.fault.rule = reader.text("name", fallbackName);
  if (auto disk = reader.optionalInteger("disk")) rule.disk = static_cast<int>(*disk);
  rule.tool = reader.optionalText("tool");
  rule.script = reader.optionalText("script");
  rule.access = reader.optionalCode("access");
  rule.code = reader.optionalCode("code");
  rule.ataCommand = reader.optionalCode("ataCommand");
  rule.ataFeature = reader.optionalCode("ataFeature");
  rule.logAddress = reader.optionalCode("logAddress");
  rule.property = reader.optionalCode("property");
  rule.cns = reader.optionalCode("cns");
  rule.logPage = reader.optionalCode("logPage");
  rule.nth = reader.optionalInteger("nth");
  rule.fromNth = reader.optionalInteger("fromNth");

  // Without "on", a rule naming a tool defaults to "run"; any other rule gets "", which is no
  // scope, so "on" is required.
  const std::string on = reader.text("on", rule.tool ? "run" : "");
  if (auto scope = lookup(kScopes, on)) {
    rule.scope = *scope;
  } else {
    // Parsing goes on after fail; the collected failures come back from reader.finish() below.
    reader.fail("\"on\" must be open, read, write, control, io, every or run");
  }
  if (rule.scope == FaultScope::kRun && rule.disk) reader.fail("a rule for a tool names no disk");
  if (rule.scope != FaultScope::kRun && (rule.tool || rule.script)) {
    reader.fail("\"tool\" and \"script\" belong to \"on\": \"run\"");
  }
  if (rule.access && rule.scope != FaultScope::kOpen)
    reader.fail("\"access\" belongs to \"on\": \"open\"");
  // Any request selector confines the rule to control requests.
  const bool selectsRequest = rule.code || rule.ataCommand || rule.ataFeature || rule.logAddress ||
                              rule.property || rule.cns || rule.logPage;
  if (selectsRequest && rule.scope != FaultScope::kControl) {
    reader.fail(
        "\"code\", \"ataCommand\", \"ataFeature\", \"logAddress\", \"property\", \"cns\" and "
        "\"logPage\" belong to \"on\": \"control\"");
  }
  // nth fires on that one match only; fromNth fires on that match and every later one.
  if (rule.nth && rule.fromNth) reader.fail("give \"nth\" or \"fromNth\", not both");

  const std::string action = reader.text("action");
  if (auto known = lookup(kActions, action)) {
    rule.fault.action = *known;
  } else {
    reader.fail("\"action\" must be fail, hang, output, exit, driverError or reply");
  }
  if (auto error = reader.optionalCode("error")) rule.fault.error = *error;
  // -1 marks "seconds" as absent, so 0 still sets a zero duration; 1.5 becomes 1500000000 ns.
  const double seconds = reader.number("seconds", -1);
  if (seconds >= 0) {
    rule.fault.duration = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(seconds));
  }
  // Read for every action, though only reply and output use it.
  const std::string form = reader.text("form");
  rule.fault.exitCode = static_cast<int>(reader.integer("exitCode", 1));
  rule.fault.output = reader.text("output");
  switch (rule.fault.action) {
    case FaultAction::kFail:
      if (!rule.fault.error) reader.fail("\"fail\" needs \"error\", a Win32 code");
      break;
    case FaultAction::kHang:
      break;
    case FaultAction::kDriverError:
      // Defaults to wire::kSmartIdeError, and the value must fit in one non-zero byte.
      rule.fault.error = rule.fault.error.value_or(wire::kSmartIdeError);
      if (*rule.fault.error == 0 || *rule.fault.error > 255)
        reader.fail("\"driverError\" needs an \"error\" byte from 1 to 255");
      if (rule.scope != FaultScope::kControl)
        reader.fail("\"driverError\" is for \"on\": \"control\"");
      break;
    case FaultAction::kReply:
      if (auto known = lookup(kReplyForms, form)) {
        rule.fault.reply = *known;
      } else {
        reader.fail(
            "\"form\" must be emptyTable, thresholdExceeded, badOffset, zeroLength or pastBuffer");
      }
      if (rule.scope != FaultScope::kControl) reader.fail("\"reply\" is for \"on\": \"control\"");
      break;
    case FaultAction::kOutput:
      if (auto known = lookup(kForms, form)) {
        rule.fault.form = *known;
      } else {
        reader.fail("\"form\" must be normal, nothing, null, single, invalid or numericEnums");
      }
      // Output falls through so it gets the same "run only" check as exit.
      [[fallthrough]];
    case FaultAction::kExit:
      if (rule.scope != FaultScope::kRun) reader.fail("\"" + action + "\" is for tools");
      break;
  }
  // A rule with any error is not added.
  if (auto done = reader.finish(); !done) return done.error();

  // The lock taken at the top is retaken only to append, so parsing runs without holding it.
  lock.lock();
  m_rules.push_back(std::move(rule));
  return {};
}

namespace {

// An unset selector accepts anything; a set one needs the request to carry that value and to equal
// it.
bool selected(const std::optional<std::uint32_t>& wanted, const auto& value) {
  return !wanted || (value && *wanted == *value);
}

// A rule that bends an answer only meets the requests whose answer can be bent
// that way.
bool bendable(const Fault& fault, const RequestDetail& detail) {
  // Driver errors need a request with a driver status; reply forms need the request to accept that
  // form's bit.
  switch (fault.action) {
    case FaultAction::kDriverError:
      return detail.driverStatus;
    case FaultAction::kReply:
      return (detail.replyForms & formBit(fault.reply)) != 0;
    default:
      return true;
  }
}

}  // namespace

// Disk, tool and script filters apply first; the scope then decides which operations count.
bool FaultPlan::matches(const Rule& rule, const FaultCall& call) const {
  if (rule.disk && call.disk != rule.disk) return false;
  if (rule.tool && call.tool != *rule.tool) return false;
  if (rule.script && call.script != *rule.script) return false;
  switch (rule.scope) {
    case FaultScope::kOpen:
      return call.op == FaultOp::kOpen && (!rule.access || *rule.access == call.access);
    case FaultScope::kRead:
      return call.op == FaultOp::kRead;
    case FaultScope::kWrite:
      return call.op == FaultOp::kWrite;
    case FaultScope::kControl: {
      const RequestDetail& detail = call.detail;
      return call.op == FaultOp::kControl && (!rule.code || *rule.code == call.code) &&
             selected(rule.ataCommand, detail.ataCommand) &&
             selected(rule.ataFeature, detail.ataFeature) &&
             selected(rule.logAddress, detail.logAddress) &&
             selected(rule.property, detail.property) && selected(rule.cns, detail.cns) &&
             selected(rule.logPage, detail.logPage) && bendable(rule.fault, detail);
    }
    // "io" leaves out opens and any call the driver answers from memory.
    case FaultScope::kIo:
      return (call.op == FaultOp::kRead || call.op == FaultOp::kWrite ||
              call.op == FaultOp::kControl) &&
             !call.answeredFromMemory;
    case FaultScope::kEvery:
      // "every" leaves out tool runs, which only "run" meets.
      return call.op != FaultOp::kRun;
    case FaultScope::kRun:
      return call.op == FaultOp::kRun;
  }
  return false;
}

std::optional<Fault> FaultPlan::check(const FaultCall& call) {
  std::optional<Fault> firing;
  {
    std::lock_guard lock(m_mutex);
    for (auto& rule : m_rules) {
      if (!matches(rule, call)) continue;
      // Every matching rule counts, even when an earlier rule fires or this one is retired, so
      // each rule's count follows its own matches.
      ++rule.seen;
      const bool due =
          rule.nth ? rule.seen == *rule.nth : (!rule.fromNth || rule.seen >= *rule.fromNth);
      // The first due rule in the order added wins; later due rules still advance their counts.
      if (due && !rule.retired && !firing) firing = rule.fault;
    }
  }
  // The journal entry, "fault <rule> <action>", is written after the lock is released.
  if (firing) {
    for (const auto& [name, action] : kActions) {
      if (action == firing->action)
        m_journal.add("fault " + firing->rule + " " + std::string(name));
    }
  }
  return firing;
}

// Example: a 5 s fault with a limit 2 s away waits until the limit and, unless released or
// stopped, reports kLimit rather than kElapsed. With no duration the wait runs until released.
HangEnd FaultPlan::hang(const Fault& fault, std::optional<platform::Clock::TimePoint> limit,
                        const std::function<bool()>& stop) {
  auto deadline = m_clock.now() + fault.duration.value_or(kUntilReleased);
  const bool limited = limit && *limit < deadline;
  if (limited) deadline = *limit;
  const HangEnd end = holdUntil(deadline, stop);
  return end == HangEnd::kElapsed && limited ? HangEnd::kLimit : end;
}

HangEnd FaultPlan::holdUntil(platform::Clock::TimePoint deadline,
                             const std::function<bool()>& stop) {
  std::unique_lock lock(m_mutex);
  // Any releaseAll after this snapshot changes the counter, which ends the wait.
  const std::uint64_t releases = m_releases;
  const bool woken = m_clock.waitUntil(lock, m_wakeup, deadline,
                                       [&] { return m_releases != releases || (stop && stop()); });
  // When a release and a stop both happened, the release is reported.
  if (woken) return m_releases != releases ? HangEnd::kReleased : HangEnd::kStopped;
  return HangEnd::kElapsed;
}

void FaultPlan::releaseAll() {
  {
    std::lock_guard lock(m_mutex);
    ++m_releases;
    for (auto& rule : m_rules) {
      // Retired hang rules still count matches but never fire again; other actions are untouched.
      if (rule.fault.action == FaultAction::kHang) rule.retired = true;
    }
  }
  m_journal.add("lab release");
  m_wakeup.notify_all();
}

// Wakes the waiting hangs so they run their stop functions again; the release counter is left as
// it is.
void FaultPlan::wake() {
  std::lock_guard lock(m_mutex);
  m_wakeup.notify_all();
}

}  // namespace kel::lab
