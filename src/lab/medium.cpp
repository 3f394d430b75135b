/*
 * Reads a drive's "medium" object into a MediumSpec, and answers the two questions the drive's
 * handle asks of it: whether a read touches an unreadable range, and how long a read takes.
 * Parsing goes through JsonReader. The "speed" object and each item of a nested list get their own
 * reader, with the prefix extended for messages. fail() records a problem and lets the checks go
 * on; finish() is what turns it into the returned Result. The timing side builds one duration from
 * four parts: a rate that falls linearly across the drive, a link limit, slow zones that replace
 * the rate for their bytes, and an access delay.
 */
#include "lab/medium.h"

#include <algorithm>
#include <bit>

#include "lab/json_reader.h"

namespace kel::lab {

namespace {

// A missing key gives no value and no failure. A present key that is not a number, or is 0 or
// below, records a failure and also gives no value, so only the reader tells the two apart.
std::optional<double> positiveRate(JsonReader& reader, std::string_view key) {
  const auto* value = reader.value(key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_number() || value->get<double>() <= 0) {
    reader.fail("\"" + std::string(key) + "\" must be a number above 0");
    return std::nullopt;
  }
  return value->get<double>();
}

// "offset" and "length" of a range inside the drive.
ByteRange rangeInside(JsonReader& reader, std::uint64_t driveSize) {
  const auto offset = reader.byteCount("offset");
  const auto length = reader.byteCount("length");
  // Both keys are required; when one is missing, an empty range is returned after the failure.
  if (!offset || !length) {
    reader.fail("\"offset\" and \"length\" are needed");
    return {};
  }
  // length is compared with driveSize - offset only once offset < driveSize holds, so the check
  // cannot overflow. Example: on a 64 MiB drive, offset 63 MiB with length 2 MiB fails, since 2
  // MiB > 1 MiB. The range is returned even when it fails; finish reports it.
  if (*length == 0 || *offset >= driveSize || *length > driveSize - *offset)
    reader.fail("the range must not be empty and must lie inside the drive");
  return {*offset, *length};
}

// Half-open ranges overlap when each starts before the other ends. {0,512} and {512,512} only
// touch, so they do not overlap. An empty range lying inside another does count as overlapping.
bool rangesOverlap(const ByteRange& a, const ByteRange& b) {
  return a.offset < b.offset + b.length && b.offset < a.offset + a.length;
}

// Each element of a list of objects, read by `item` under "<where> <noun> <n>".
template <class Item>
Result<void> readEachItem(const nlohmann::json& list, const std::string& where, const Item& item) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Items are numbered from 1 in messages, as in "drive 2 medium bad range 1".
    JsonReader reader(list[i], where + " " + std::to_string(i + 1));
    item(reader);
    // Parsing stops at the first item whose reader fails; the later items are not read.
    if (auto done = reader.finish(); !done) return done;
  }
  return {};
}

Result<SpeedSpec> parseSpeed(const nlohmann::json& json, const std::string& where,
                             std::uint64_t driveSize) {
  JsonReader reader(json, where);
  SpeedSpec speed;
  speed.outerMBps = positiveRate(reader, "outerMBps");
  speed.innerMBps = positiveRate(reader, "innerMBps");
  // An inner rate alone is refused. An outer rate alone is copied to inner, giving one flat rate,
  // as flash reads.
  if (speed.innerMBps && !speed.outerMBps) reader.fail("\"innerMBps\" needs \"outerMBps\"");
  if (!speed.innerMBps) speed.innerMBps = speed.outerMBps;
  speed.usbLimitMBps = positiveRate(reader, "usbLimitMBps");
  speed.accessMs = reader.number("accessMs", 0);
  if (speed.accessMs < 0) reader.fail("\"accessMs\" must not be below 0");
  if (const auto* zones = reader.list("slowZones")) {
    auto read = readEachItem(*zones, where + " slow zone", [&](JsonReader& item) {
      // A missing or invalid "MBps" becomes 0, which is then reported as needed.
      SlowZone zone{rangeInside(item, driveSize), positiveRate(item, "MBps").value_or(0)};
      if (zone.mbps == 0) item.fail("\"MBps\" is needed");
      // Each zone is checked against those before it, so an overlap is reported on the later zone.
      for (const auto& earlier : speed.slowZones) {
        if (rangesOverlap(earlier.range, zone.range)) item.fail("overlaps an earlier slow zone");
      }
      speed.slowZones.push_back(zone);
    });
    // A failed zone ends the parse here, before the speed reader's own finish.
    if (!read) return read.error();
  }
  if (auto done = reader.finish(); !done) return done.error();
  return speed;
}

std::optional<double> cappedRate(std::optional<double> mbps, std::optional<double> limit) {
  // No rate but a limit gives the limit, so a drive with only usbLimitMBps reads at that limit.
  // Neither gives no rate, meaning no time.
  if (!mbps) return limit;
  if (!limit) return mbps;
  return std::min(*mbps, *limit);
}

// No rate is no limit: the bytes take no time.
double secondsFor(std::uint64_t bytes, std::optional<double> mbps) {
  // Decimal megabytes. Example: 4194304 bytes at 100 MB/s give 0.04194304 s, the 41.94304 ms the
  // read tests wait for.
  return mbps ? static_cast<double>(bytes) / (*mbps * 1e6) : 0.0;
}

}  // namespace

Result<MediumSpec> parseMedium(const nlohmann::json& json, const std::string& where,
                               std::uint64_t driveSize, std::uint32_t logicalSector) {
  JsonReader reader(json, where);
  MediumSpec medium;
  if (const auto* ranges = reader.list("badRanges")) {
    auto read = readEachItem(*ranges, where + " bad range", [&](JsonReader& item) {
      medium.badRanges.push_back(rangeInside(item, driveSize));
    });
    if (!read) return read.error();
  }
  if (const auto* speed = reader.object("speed")) {
    // Speed messages carry the prefix "<where> speed".
    auto parsed = parseSpeed(*speed, where + " speed", driveSize);
    if (!parsed) return parsed.error();
    medium.speed = std::move(*parsed);
  }
  medium.repeatEvery = reader.byteCount("repeatEvery");
  // Example: on a 64 MiB drive with 512-byte sectors, 8 MiB passes. 6 MiB fails (not a power of
  // two), and so does 64 MiB (not below the size).
  if (medium.repeatEvery &&
      (!std::has_single_bit(*medium.repeatEvery) || *medium.repeatEvery < logicalSector ||
       *medium.repeatEvery >= driveSize)) {
    reader.fail(
        "\"repeatEvery\" must be a power of two, at least the logical sector size and below the "
        "drive's size");
  }
  medium.oldData = reader.flag("oldData", false);
  medium.stopsAfterBytes = reader.byteCount("stopsAfterBytes");
  medium.unplugAfterBytes = reader.byteCount("unplugAfterBytes");
  // An optional compared with 0u is true only when it is set and 0; a missing key stays allowed.
  if (medium.stopsAfterBytes == 0u || medium.unplugAfterBytes == 0u)
    reader.fail("\"stopsAfterBytes\" and \"unplugAfterBytes\" must be above 0");
  // finish also reports the failures recorded above, such as a bad "repeatEvery".
  if (auto done = reader.finish(); !done) return done.error();
  return medium;
}

bool touchesBadRange(const MediumSpec& medium, std::uint64_t offset, std::uint64_t length) {
  const ByteRange read{offset, length};
  // The length > 0 test is needed because rangesOverlap would count an empty read inside a bad
  // range.
  return length > 0 && std::ranges::any_of(medium.badRanges, [&read](const ByteRange& bad) {
           return rangesOverlap(bad, read);
         });
}

std::chrono::nanoseconds readTime(const SpeedSpec& speed, std::uint64_t driveSize,
                                  std::uint64_t offset, std::uint64_t length, bool sequential) {
  std::optional<double> base;
  // The rate at the read's middle, linear in its place on the drive. Example: outer 200 and inner
  // 100 on a 64 MiB drive, with the read centred at 32 MiB, give 150 MB/s.
  if (speed.outerMBps && speed.innerMBps) {
    const double middle = static_cast<double>(offset) + static_cast<double>(length) / 2;
    base = *speed.outerMBps +
           (*speed.innerMBps - *speed.outerMBps) * middle / static_cast<double>(driveSize);
  }
  base = cappedRate(base, speed.usbLimitMBps);
  double total = secondsFor(length, base);
  for (const auto& zone : speed.slowZones) {
    // The part of the read inside this zone, as [begin, end); a read outside the zone leaves begin
    // >= end.
    const std::uint64_t begin = std::max(offset, zone.range.offset);
    const std::uint64_t end = std::min(offset + length, zone.range.offset + zone.range.length);
    if (begin >= end) continue;
    // Those bytes swap the base time for the zone's time. Example: 1 MB in a 10 MB/s zone with a
    // base of 100 MB/s adds 0.1 s and removes 0.01 s. With no base rate, nothing is removed.
    total += secondsFor(end - begin, cappedRate(zone.mbps, speed.usbLimitMBps)) -
             secondsFor(end - begin, base);
  }
  // accessMs / 1000 is in seconds; only a read that does not continue the previous one pays it.
  if (!sequential) total += speed.accessMs / 1000;
  // Rounded to the nearest nanosecond.
  return std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(total));
}

}  // namespace kel::lab
