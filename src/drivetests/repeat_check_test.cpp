/*
 * Tests findRepeat against a drive whose bytes are computed from the offset asked for, so drives
 * of tens of GiB need no storage, and checks repeatNote's wording. Each case counts the reads the
 * drive saw and the calls to the touch hook. One test cancels after a fixed number of questions to
 * the cancel hook.
 */
#include "drivetests/repeat_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "platform/win_errors.h"

namespace kel::drivetests {
namespace {

constexpr std::int64_t kGiB = 1'073'741'824;

// A drive without a medium behind it: every byte is computed from its offset,
// so a 32 GiB drive costs nothing. What the bytes depend on is the fault.
class PatternDrive final : public drives::RawReader {
 public:
  // kGenuine serves words from the true offset, and kRepeating reduces the offset modulo the
  // period first. kBlank serves zeros, so every probe is uniform, and kUnreadable fails each read
  // with a CRC error and no bytes.
  enum class Kind { kGenuine, kRepeating, kBlank, kUnreadable };
  PatternDrive(Kind kind, std::int64_t period = 0) : m_kind(kind), m_period(period) {}

  drives::ReadOutcome readAt(std::span<std::byte> buffer, std::uint64_t offset) override {
    // Counts every call, failed ones included, so tests can check how many reads the check issued.
    ++reads;
    if (m_kind == Kind::kUnreadable) {
      return {.count = 0, .error = Error{win::kErrorCrc, win::errorText(win::kErrorCrc)}};
    }
    // A controller that wraps addresses answers for offset mod its real size.
    const std::uint64_t at =
        m_kind == Kind::kRepeating ? offset % static_cast<std::uint64_t>(m_period) : offset;
    // Fills the buffer eight bytes at a time with the mixed value of each word's own offset, so
    // two blocks compare equal only when they were served from the same address.
    for (std::size_t word = 0; word < buffer.size() / 8; ++word) {
      const std::uint64_t value = m_kind == Kind::kBlank ? 0 : mix(at + word * 8);
      std::memcpy(buffer.data() + word * 8, &value, 8);
    }
    return {.count = buffer.size(), .error = std::nullopt};
  }

  int reads = 0;

 private:
  // splitmix64: every offset gets its own, unrelated word.
  static std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EB;
    return x ^ (x >> 31);
  }

  Kind m_kind;
  std::int64_t m_period;
};

TEST(RepeatCheck, FindsThePeriodOnlyWhereTheDataRepeats) {
  using Kind = PatternDrive::Kind;
  const struct {
    const char* name;
    std::int64_t size;
    Kind kind;
    std::int64_t period;
    std::optional<std::int64_t> found;
  } cases[] = {
      // Every probe lies above 16 GiB, so 2^33 and 2^34 match alike; the smaller
      // period is the real size.
      {"40 GiB that holds 8 GiB", 40 * kGiB, Kind::kRepeating, 8 * kGiB, 8 * kGiB},
      {"exactly 4 GiB that holds 2 GiB", 4 * kGiB, Kind::kRepeating, 2 * kGiB, 2 * kGiB},
      {"genuine 32 GiB", 32 * kGiB, Kind::kGenuine, 0, std::nullopt},
      {"blank 32 GiB: no probe tells anything", 32 * kGiB, Kind::kBlank, 0, std::nullopt},
      {"unreadable 32 GiB", 32 * kGiB, Kind::kUnreadable, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PatternDrive drive(c.kind, c.period);
    int touches = 0;
    // The touch hook only counts; the cancel hook never stops the check.
    const ReadHooks hooks{.cancelled = [] { return false; }, .touch = [&touches] { ++touches; }};
    const RepeatFinding finding = findRepeat(drive, c.size, hooks);
    EXPECT_FALSE(finding.cancelled);
    EXPECT_EQ(finding.period, c.found);
    // At least one read per probe, and two touch calls for each read the drive saw.
    EXPECT_GE(drive.reads, 48);
    EXPECT_EQ(touches, 2 * drive.reads);
  }
}

TEST(RepeatCheck, DrivesUnder4GiBAreNotRead) {
  PatternDrive drive(PatternDrive::Kind::kRepeating, kGiB);
  const ReadHooks hooks{.cancelled = [] { return false; }, .touch = [] {}};
  // One block below kRepeatCheckMinSize: the check returns before any read.
  const RepeatFinding finding = findRepeat(drive, 4 * kGiB - 4096, hooks);
  EXPECT_EQ(finding.period, std::nullopt);
  EXPECT_EQ(drive.reads, 0);
}

TEST(RepeatCheck, StopsBeforeTheNextReadWhenCancelled) {
  PatternDrive drive(PatternDrive::Kind::kRepeating, 8 * kGiB);
  int asked = 0;
  // The cancel hook answers true on its eleventh question. Exactly 10 reads means it is asked once
  // before each read, and a cancelled check reports no period.
  const ReadHooks hooks{.cancelled = [&asked] { return ++asked > 10; }, .touch = [] {}};
  const RepeatFinding finding = findRepeat(drive, 32 * kGiB, hooks);
  EXPECT_TRUE(finding.cancelled);
  EXPECT_EQ(finding.period, std::nullopt);
  EXPECT_EQ(drive.reads, 10);
}

TEST(RepeatCheck, NoteNamesThePeriodAsTheRealSize) {
  // 8 GiB is 8,589,934,592 bytes, shown in decimal units as 8.6 GB.
  EXPECT_EQ(repeatNote(8 * kGiB),
            "Data on this drive repeats every 8.6 GB – typical of a fake drive whose real size "
            "is about 8.6 GB");
}

}  // namespace
}  // namespace kel::drivetests
