#pragma once
// The medium behind a lab drive as its scenario's "medium" key describes it:
// unreadable sectors, how fast it reads, storage that repeats (a fake-capacity
// drive), storage that holds a previous owner's data, and a drive that stops
// answering or drops off after so many bytes.
// Plain values and the pure rules on them; the drive's handle applies them.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace kel::lab {

struct ByteRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// A stretch of the drive that reads at its own rate (weak or remapped areas).
struct SlowZone {
  ByteRange range;
  double mbps = 0;
};

// Rates in decimal MB (10^6 bytes) per second, as drive makers and the read
// test state them.
struct SpeedSpec {
  // A hard drive reads fastest at its outer edge (offset 0) and slowest at its
  // inner edge (the end), falling linearly between; flash reads at one rate
  // (outer = inner). No rate: the medium adds no time of its own.
  std::optional<double> outerMBps;
  std::optional<double> innerMBps;
  std::optional<double> usbLimitMBps;  // what the link carries at most
  std::vector<SlowZone> slowZones;     // apart from each other
  // Paid by a read that does not start where the drive's previous read ended:
  // seek and rotation of a hard drive, command latency of flash.
  double accessMs = 0;
};

struct MediumSpec {
  std::vector<ByteRange> badRanges;  // a read touching one fails with ERROR_CRC
  std::optional<SpeedSpec> speed;
  // Only this many bytes of storage exist (a power of two, below the drive's
  // size): offset o reads and writes o mod repeatEvery.
  std::optional<std::uint64_t> repeatEvery;
  // Storage never written in the lab reads as a previous owner's data (bytes
  // that look random, fixed by their place in the storage) instead of zeros.
  bool oldData = false;
  // Once this many bytes were read from the drive it stops answering, or it is
  // unplugged.
  std::optional<std::uint64_t> stopsAfterBytes;
  std::optional<std::uint64_t> unplugAfterBytes;

  // Whether reads need more than the image: a plain medium (or one that only
  // repeats or holds old data, which the image itself handles) keeps reads on
  // their fast path.
  bool shapesReads() const {
    return !badRanges.empty() || speed || stopsAfterBytes || unplugAfterBytes;
  }
};

// The "medium" object of a drive of `driveSize` bytes; `where` names the drive
// in messages ("drive 2 medium: ...").
Result<MediumSpec> parseMedium(const nlohmann::json& json, const std::string& where,
                               std::uint64_t driveSize, std::uint32_t logicalSector);

// Whether the `length` bytes from `offset` touch an unreadable range.
bool touchesBadRange(const MediumSpec& medium, std::uint64_t offset, std::uint64_t length);

// How long the medium takes to deliver `length` bytes from `offset` of a drive
// of `driveSize` bytes: the bytes at the rate of the read's middle (the rate
// of a slow zone for the part inside it), the link's limit applied, plus the
// access time unless the read continues the previous one (`sequential`).
std::chrono::nanoseconds readTime(const SpeedSpec& speed, std::uint64_t driveSize,
                                  std::uint64_t offset, std::uint64_t length, bool sequential);

}  // namespace kel::lab
