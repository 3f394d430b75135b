#pragma once
// The one way the read test's measuring phases read the drive: every read is
// a hooked read and is counted in the result, failed ones included.

#include <cstdint>
#include <span>

#include "drives/raw_reader.h"
#include "drivetests/hooked_read.h"
#include "drivetests/test_result.h"

namespace kel::drivetests {

// Uses the reader, hooks and result it is given, which outlive it.
class CountedReads {
 public:
  CountedReads(drives::RawReader& reader, const ReadHooks& hooks, TestResult& result);

  // A hooked read of `buffer` at `offset`. Cancelled: marks the result
  // cancelled and counts nothing. Otherwise adds the buffer's length to
  // bytesRead, and on failure counts a read error and keeps the offset while
  // fewer than 20 are kept.
  ReadStep read(std::span<std::byte> buffer, std::int64_t offset);

 private:
  drives::RawReader& m_reader;
  const ReadHooks& m_hooks;
  TestResult& m_result;
};

}  // namespace kel::drivetests
