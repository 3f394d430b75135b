/*
 * Builds the record the watchdog files when a job's drive goes silent, shaped by the ticket's
 * mode. stallFailure tests the mode against fixed names and prefixes in a set order and hands off
 * to one builder per kind. Each returned StallFailure names the StateData result map in which the
 * record replaces the drive's entry. Most builders start from recordStart's disk and time keys and
 * append their own, so key order in the stored JSON follows assignment order. Only the read-test
 * builder returns a writeLog closure; the rest leave it empty.
 */
#include "jobs/watchdog_records.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/rfc3339.h"
#include "drivetests/test_log.h"
#include "drivetests/test_result.h"

namespace kel::jobs {
namespace {

using nlohmann::ordered_json;

// The part of `mode` after `prefix` ("erase-ata" without "erase-" is "ata").
std::string withoutPrefix(std::string_view mode, std::string_view prefix) {
  // Without the prefix the mode comes back whole: "selftest" with prefix "selftest-" stays
  // "selftest".
  if (mode.starts_with(prefix)) mode.remove_prefix(prefix.size());
  return std::string(mode);
}

// The keys every failure record begins with. The order of the keys that
// follow is each kind's own.
ordered_json recordStart(const JobTicket& ticket, const StallSpan& span) {
  // ordered_json keeps insertion order, so these three keys stay first and every later assignment
  // lands after them.
  return ordered_json{
      {"disk", drives::toJson(ticket.disk)},
      {"started", app::rfc3339Local(span.started)},
      {"finished", app::rfc3339Local(span.finished)},
  };
}

// The kinds that say nothing but a status, a summary sentence and the elapsed
// seconds.
StallFailure summaryFailure(ResultMap StateData::*map, const JobTicket& ticket,
                            const StallSpan& span, const char* status, const char* summary) {
  // Status and summary come from the caller, so these kinds differ only in words and map; burn-in
  // passes "FAIL" where the others pass "FAILED".
  ordered_json record = recordStart(ticket, span);
  record["seconds"] = span.seconds;
  record["status"] = status;
  record["summary"] = summary;
  // writeLog is left empty, so none of these kinds writes an activity-log row.
  return StallFailure{.map = map, .record = std::move(record)};
}

StallFailure selfTestFailure(const JobTicket& ticket, const StallSpan& span) {
  ordered_json record = recordStart(ticket, span);
  // "selftest-short" gives kind "short"; here kind comes before seconds, unlike the summary kinds.
  record["kind"] = withoutPrefix(ticket.mode, "selftest-");
  record["seconds"] = span.seconds;
  record["status"] = "FAILED";
  record["detail"] = "The drive stopped answering during its self-test";
  return StallFailure{.map = &StateData::selfTests, .record = std::move(record)};
}

StallFailure refreshFailure(const JobTicket& ticket, const StallSpan& span) {
  // A refresh record carries no elapsed seconds.
  ordered_json record = recordStart(ticket, span);
  record["status"] = "FAILED";
  record["summary"] = "The drive stopped responding during the data refresh – do not resell.";
  return StallFailure{.map = &StateData::refreshes, .record = std::move(record)};
}

StallFailure surfaceFailure(const JobTicket& ticket, const StallSpan& span) {
  StallFailure failure =
      summaryFailure(&StateData::surfaces, ticket, span, "FAILED",
                     "The drive stopped responding during the surface read – do not resell.");
  // Added after the summary, so "mode" is the record's last key; "surface-full" gives "full".
  failure.record["mode"] = withoutPrefix(ticket.mode, "surface-");
  return failure;
}

StallFailure eraseFailure(const JobTicket& ticket, const StallSpan& span) {
  StallFailure failure = summaryFailure(
      &StateData::erases, ticket, span, "FAILED",
      "The drive stopped responding during the erase – it is not safe to sell and its data may "
      "not be fully erased.");
  // Likewise appended last; "erase-sanitize" gives method "sanitize".
  failure.record["method"] = withoutPrefix(ticket.mode, "erase-");
  return failure;
}

StallFailure fakeCheckFailure(const JobTicket& ticket, const StallSpan& span) {
  ordered_json record = recordStart(ticket, span);
  // Here mode precedes seconds, the reverse of the order surfaceFailure produces.
  record["mode"] = withoutPrefix(ticket.mode, "fake-");
  record["seconds"] = span.seconds;
  record["firstBad"] = -1;
  record["verdict"] = "FAILING";
  record["summary"] =
      "The drive stopped responding during the fake capacity check (no reply for 45 seconds) – "
      "do not resell.";
  record["details"] = std::vector<std::string>{
      "Some test spots may still hold test data instead of the original data – back up anything "
      "important and reformat"};
  return StallFailure{.map = &StateData::fakes, .record = std::move(record)};
}

StallFailure readTestFailure(const JobTicket& ticket, const StallSpan& span) {
  // The read test fills a TestResult rather than building JSON, so the stored record carries every
  // key that type serialises, the unset ones with their defaults, and the log row is written from
  // the same values.
  drivetests::TestResult result{
      .disk = ticket.disk,
      .mode = ticket.mode,
      .started = span.started,
      .finished = span.finished,
      .seconds = span.seconds,
      .readErrors = -1,
      .verdict = "FAIL",
      .reasons = {"Drive stopped responding during the read test (no reply for 45 seconds) – do "
                  "not resell"},
  };
  ordered_json record = result;
  return StallFailure{
      .map = &StateData::results,
      .record = std::move(record),
      .writeLog = [result = std::move(result)](const std::filesystem::path& dataFolder) {
        drivetests::appendTestLog(dataFolder, result);
      }};
}

}  // namespace

StallFailure stallFailure(const JobTicket& ticket, const StallSpan& span) {
  const std::string_view mode = ticket.mode;
  // Prefix checks accept any suffix, including none, while refresh, bench, burnin and sustain must
  // match exactly, so "refresh-full" or "sustained" reaches none of them.
  if (mode.starts_with("selftest")) return selfTestFailure(ticket, span);
  if (mode == "refresh") return refreshFailure(ticket, span);
  if (mode == "bench") {
    return summaryFailure(&StateData::benches, ticket, span, "FAILED",
                          "The drive stopped responding during the benchmark – do not resell.");
  }
  if (mode == "burnin") {
    return summaryFailure(&StateData::burns, ticket, span, "FAIL",
                          "The drive stopped responding during the burn-in – do not resell.");
  }
  if (mode == "sustain") {
    return summaryFailure(
        &StateData::sustains, ticket, span, "FAILED",
        "The drive stopped responding during the sustained write test – do not resell.");
  }
  if (mode.starts_with("surface")) return surfaceFailure(ticket, span);
  if (mode.starts_with("erase")) return eraseFailure(ticket, span);
  if (mode.starts_with("fake")) return fakeCheckFailure(ticket, span);
  // Every unmatched mode, such as "quick", "full" or "part-format", is filed as a read test.
  return readTestFailure(ticket, span);
}

}  // namespace kel::jobs
