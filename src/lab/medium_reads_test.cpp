// Reads through a drive's handle as its medium shapes them: unreadable
// sectors, the time a transfer takes on the lab clock, storage that repeats,
// old data under the lab's partition table, and drives that stop answering or
// drop off after so many bytes.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "lab/child_process.h"
#include "lab/lab_drive_test.h"

namespace kel::lab {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// One binary megabyte; drive sizes and offsets here are in these units.
constexpr std::uint64_t kMiB = 1024 * 1024;
// Open flag passed in the last test, where a suitably aligned read may go past the cache.
constexpr std::uint32_t kNoBuffering = 0x20000000;
// Control code sent in the stop test to show the drive still answers it once reads stop.
constexpr std::uint32_t kGeometry = 0x000700A0;

class LabMediumReads : public LabDriveTest {
 protected:
  // Drive 1 with serial M1 and 64 MiB. update lets `extra` add keys such as "medium", or replace
  // these ones.
  static json drive(const json& extra) {
    json described = {{"number", 1}, {"serial", "M1"}, {"size", 64 * kMiB}};
    described.update(extra);
    return described;
  }
  void startWith(const json& extra, bool manualClock = false) {
    // With manualClock, the lab's time moves only when the test advances m_clock, so timed reads
    // wait until it does.
    startMachine({{"drives", json::array({drive(extra)})}}, manualClock);
  }
  Result<std::uint32_t> readAt(platform::Handle& handle, std::uint64_t offset,
                               std::span<std::byte> into) {
    // A failed seek is returned as the read's error, and the read is not tried.
    if (auto sought = handle.seek(offset); !sought) return sought.error();
    return handle.read(into);
  }
  // Waits (in real time, polling) until a worker waits on the manual clock.
  static void waitForWaiter(const platform::ManualClock& clock) {
    // Polls up to 5000 times, 1 ms apart (about 5 s of real time), then requires exactly one
    // waiter.
    for (int i = 0; i < 5000 && clock.waiters() == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(clock.waiters(), 1);
  }
};

TEST_F(LabMediumReads, AReadTouchingAnUnreadableSectorFailsWhole) {
  startWith({{"medium", {{"badRanges", {{{"offset", kMiB}, {"length", 4096}}}}}}});
  auto handle = open(1);
  struct Case {
    std::uint64_t offset, length;
    std::uint32_t error;  // 0: the read succeeds
  };
  // The bad range is [1 MiB, 1 MiB + 4096). The 4 KiB just before and just after only touch it, so
  // they succeed. A read starting inside it, one covering it, one straddling its start (1 MiB -
  // 512, 1024 bytes) and its last 512 bytes all fail.
  const Case cases[] = {
      {kMiB - 4096, 4096, 0}, {kMiB + 4096, 4096, 0}, {kMiB, 512, 23},
      {0, 4 * kMiB, 23},      {kMiB - 512, 1024, 23}, {kMiB + 3584, 512, 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length));
    std::vector<std::byte> buffer(c.length);
    const auto read = readAt(*handle, c.offset, buffer);
    if (c.error == 0) {
      ASSERT_TRUE(read.has_value()) << read.error().message;
      EXPECT_EQ(*read, c.length);
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(read.error().code, c.error);
      // The whole read fails; no partial count comes back.
      EXPECT_EQ(read.error().message, "Data error (cyclic redundancy check).");
    }
  }
  // A failed read is journaled with " -> <code>" after its offset and length.
  EXPECT_TRUE(journalHas("disk1 read offset=1048576 length=512 -> 23"));
  EXPECT_TRUE(journalHas("disk1 read offset=1044480 length=4096"));

  // A write over the range succeeds and leaves it unreadable.
  std::vector<std::byte> sector(4096, std::byte{0x5A});
  ASSERT_TRUE(handle->seek(kMiB).has_value());
  // The write is accepted, yet the read right after it still fails: writing does not mend a bad
  // range.
  EXPECT_EQ(*handle->write(sector), 4096u);
  EXPECT_EQ(readAt(*handle, kMiB, sector).error().code, 23u);
}

// The lab clock as a slow image shows it: each look at the time finds it
// `imageTime` later than the one before, as if reading the image took that
// long. A read that takes its transfer time looks once, before it reads the
// image.
class SlowImageClock final : public platform::Clock {
 public:
  SlowImageClock(platform::ManualClock& clock, std::chrono::nanoseconds imageTime)
      : m_clock(clock), m_imageTime(imageTime) {}
  // Returns the time as it was, then moves the clock on by imageTime. The next look, or a wait,
  // therefore starts imageTime later.
  TimePoint now() override {
    const TimePoint before = m_clock.now();
    m_clock.advance(m_imageTime);
    return before;
  }
  std::chrono::system_clock::time_point wallNow() override { return m_clock.wallNow(); }
  // Sleeps and waits go to the manual clock, so a waiting read shows up in waiters() and ends when
  // the test advances it.
  void sleepFor(std::chrono::nanoseconds duration) override { m_clock.sleepFor(duration); }
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wakeup,
                 TimePoint deadline, const std::function<bool()>& ready) override {
    return m_clock.waitUntil(lock, wakeup, deadline, ready);
  }

 private:
  platform::ManualClock& m_clock;
  std::chrono::nanoseconds m_imageTime;
};

TEST_F(LabMediumReads, AReadTakesItsTransferTimeOrTheImagesIfThatIsLonger) {
  // 4 MiB at 100 MB/s take 41.94304 ms.
  constexpr std::chrono::nanoseconds kTransfer = 41'943'040ns;
  struct Case {
    const char* name;
    std::chrono::nanoseconds imageTime;
  };
  // The image takes no time, less than the transfer, exactly the transfer, or more.
  const Case cases[] = {
      {"no time", 0ns}, {"a quick image", 10ms}, {"as quick", kTransfer}, {"a slow image", 60ms}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ManualClock clock;
    SlowImageClock slowImage(clock, c.imageTime);
    // A machine of its own on the slow clock for each case. Only "outerMBps" is set, so the whole
    // drive reads at a flat 100 MB/s.
    auto machine = makeMachine(
        {{"drives", json::array({drive({{"medium", {{"speed", {{"outerMBps", 100}}}}}})})}},
        {.imageFolder = m_folder.path(), .clock = &slowImage});
    ASSERT_TRUE(machine.has_value()) << machine.error().message;
    auto handle = (*machine)->platform().devices.open("\\\\.\\PhysicalDrive1", {.access = kRead});
    ASSERT_TRUE(handle.has_value());
    const auto start = clock.now();
    std::vector<std::byte> buffer(4 * kMiB);
    // The read runs on another thread because it blocks on the manual clock until the test
    // advances it.
    auto reading = std::async(std::launch::async, [&] { return (*handle)->read(buffer); });
    // The wait is counted from before the image was read: only what the
    // image left of the transfer time is still to pass.
    const auto left = std::max(kTransfer - c.imageTime, 0ns);
    // Example: with a 10 ms image, 31.94304 ms are left to advance. With 60 ms nothing is left,
    // and the read ends without waiting.
    if (left > 0ns) {
      waitForWaiter(clock);
      // The read must still be waiting before the clock moves.
      EXPECT_EQ(reading.wait_for(0ms), std::future_status::timeout);
      clock.advance(left);
    }
    const bool done = reading.wait_for(10s) == std::future_status::ready;
    // The async future's destructor waits for the read. Releasing keeps a stuck read from hanging
    // the test when the assert leaves.
    if (!done) (*machine)->releaseAll();
    ASSERT_TRUE(done) << "still waiting at the transfer's end";
    const auto read = reading.get();
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(*read, 4 * kMiB);
    // Elapsed lab time is the larger of the two. For example, a 60 ms image gives 60 ms, and a 10
    // ms image gives the 41.94304 ms transfer.
    EXPECT_EQ(clock.now() - start, std::max(kTransfer, c.imageTime));
  }
}

TEST_F(LabMediumReads, UnpluggingFailsATransferInProgressAndAReleaseEndsIt) {
  struct Case {
    const char* name;
    bool unplug;  // else a release
    std::optional<std::uint32_t> error;
  };
  // Unplugging during the transfer fails it with 1167; a release ends the wait, and the read
  // completes in full.
  const Case cases[] = {{"unplugged", true, 1167}, {"released", false, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Dropping the previous case's machine first, so the new one starts fresh with drive number 1.
    m_machine.reset();
    // At 1 MB/s, 4 MiB need about 4.19 s of lab time. The manual clock is never advanced, so the
    // read waits until the unplug or the release.
    startWith({{"medium", {{"speed", {{"outerMBps", 1}}}}}}, true);
    auto handle = open(1, kRead);
    std::vector<std::byte> buffer(4 * kMiB);
    auto reading = std::async(std::launch::async, [&] { return handle->read(buffer); });
    // The read must be in its wait before the test acts, or the case would not test a transfer in
    // progress.
    waitForWaiter(m_clock);
    if (c.unplug) {
      ASSERT_TRUE(m_machine->unplug(1).has_value());
    } else {
      m_machine->releaseAll();
    }
    const auto read = reading.get();
    ASSERT_EQ(read.has_value(), !c.error);
    if (c.error) {
      EXPECT_EQ(read.error().code, *c.error);
      // The failed read is journaled with its code, and the unplug as a lab action.
      EXPECT_TRUE(journalHas("disk1 read offset=0 length=4194304 -> 1167"));
      EXPECT_TRUE(journalHas("lab unplug disk1"));
    } else {
      EXPECT_EQ(*read, 4 * kMiB);
    }
  }
}

TEST_F(LabMediumReads, AFakeDriveShowsItsStorageAgainEveryPeriod) {
  // Storage of 8 MiB shown eight times over a 64 MiB drive, with a partition table the lab writes.
  startWith({{"medium", {{"repeatEvery", 8 * kMiB}}},
             {"partitions", {{{"offset", kMiB}, {"size", 62 * kMiB}, {"label", "FAKE"}}}}});
  // The image file holds only one period; its name is disk<number>-<serial>.img.
  EXPECT_EQ(std::filesystem::file_size(m_folder.path() / "disk1-M1.img"), 8 * kMiB);
  auto handle = open(1);

  std::vector<std::byte> written(4096);
  // A varied pattern, so data read back from a wrong place would not match.
  for (std::size_t i = 0; i < written.size(); ++i) written[i] = static_cast<std::byte>(i % 253);
  ASSERT_TRUE(handle->seek(3 * kMiB).has_value());
  ASSERT_EQ(*handle->write(written), 4096u);
  // 3 MiB plus 8, 40 and 56 MiB all reach the same storage as 3 MiB.
  for (const std::uint64_t period : {1, 5, 7}) {
    SCOPED_TRACE(period);
    std::vector<std::byte> back(4096);
    ASSERT_EQ(*readAt(*handle, 3 * kMiB + period * 8 * kMiB, back), 4096u);
    EXPECT_EQ(back, written);
  }

  // The table is the one Windows would write on the reported size: the backup
  // GPT header sits in the last sector the drive reports.
  std::vector<std::byte> sector(512);
  const auto signature = [&sector] {
    return std::string(reinterpret_cast<const char*>(sector.data()), 8);
  };
  // The second sector, where the primary GPT header sits.
  ASSERT_EQ(*readAt(*handle, 512, sector), 512u);
  EXPECT_EQ(signature(), "EFI PART");
  // 8 MiB + 512 is the same storage as offset 512.
  ASSERT_EQ(*readAt(*handle, 8 * kMiB + 512, sector), 512u);
  EXPECT_EQ(signature(), "EFI PART") << "the primary header again, one period on";
  // The last reported sector is the same storage as 8 MiB - 512; it too must read as a header.
  ASSERT_EQ(*readAt(*handle, 64 * kMiB - 512, sector), 512u);
  EXPECT_EQ(signature(), "EFI PART");
}

TEST_F(LabMediumReads, OldDataLiesUnderThePartitionTableTheLabWrites) {
  const json partitions = {{{"offset", kMiB}, {"size", 62 * kMiB}, {"label", "USED"}}};
  // Whether every byte equals the first one.
  const auto uniform = [](const std::vector<std::byte>& block) {
    return std::ranges::all_of(block, [&block](std::byte b) { return b == block.front(); });
  };
  // Old data alone, and old data on storage that repeats.
  const json cases[] = {json::object(), {{"repeatEvery", 8 * kMiB}}};
  for (const auto& medium : cases) {
    SCOPED_TRACE(medium.dump());
    m_machine.reset();
    json used = medium;
    used["oldData"] = true;
    startWith({{"medium", used}, {"partitions", partitions}});
    // The old data comes from a separate image named <drive image>-old-data.img.
    EXPECT_TRUE(std::filesystem::exists(m_folder.path() / "disk1-M1-old-data.img"));
    auto handle = open(1, kRead);

    // What the drive delivers of a GPT's two ends (the protective MBR, the
    // header and the entries; the entries and the backup header), put on a
    // blank file for sfdisk: a sector of old data among the entries would
    // break their checksum.
    const auto delivered = m_folder.path() / "delivered.img";
    {
      std::ofstream file(delivered, std::ios::binary | std::ios::trunc);
      // The first 34 sectors and the last 33 are copied to the same offsets of a new file; the gap
      // between them reads as zeros.
      for (const auto& [offset, length] :
           {std::pair{std::uint64_t{0}, 34 * 512}, std::pair{64 * kMiB - 33 * 512, 33 * 512}}) {
        std::vector<std::byte> area(static_cast<std::size_t>(length));
        ASSERT_EQ(*readAt(*handle, offset, area), area.size());
        file.seekp(static_cast<std::streamoff>(offset));
        file.write(reinterpret_cast<const char*>(area.data()),
                   static_cast<std::streamsize>(area.size()));
      }
    }
    // sfdisk reads the copied file, with empty standard input.
    const auto listed = runTool({"sfdisk", "--json", delivered.string()}, "");
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->exitCode, 0) << listed->output;
    const auto table = json::parse(listed->output, nullptr, false);
    ASSERT_FALSE(table.is_discarded()) << "sfdisk had something to say: " << listed->output;
    EXPECT_EQ(table["partitiontable"]["label"], "gpt");
    ASSERT_EQ(table["partitiontable"]["partitions"].size(), 1u);
    // 2048 sectors of 512 bytes are the partition's offset of 1 MiB.
    EXPECT_EQ(table["partitiontable"]["partitions"][0]["start"], 2048);
    EXPECT_EQ(table["partitiontable"]["partitions"][0]["name"], "USED");

    // Elsewhere a previous owner's data, repeating with the storage.
    std::vector<std::byte> old(4096);
    std::vector<std::byte> again(4096);
    // 2 MiB lies past the table, inside the partition, where nothing was written.
    ASSERT_EQ(*readAt(*handle, 2 * kMiB, old), old.size());
    ASSERT_EQ(*readAt(*handle, 2 * kMiB + 8 * kMiB, again), again.size());
    EXPECT_FALSE(uniform(old));
    // The same bytes one period on only when the storage repeats.
    EXPECT_EQ(again == old, medium.contains("repeatEvery"));
  }
}

TEST_F(LabMediumReads, ADriveStopsAnsweringAfterSoManyBytesUntilReleased) {
  // The manual clock keeps the stopped read waiting until the test releases it.
  startWith({{"medium", {{"stopsAfterBytes", kMiB}}}}, true);
  auto handle = open(1, kRead);
  std::vector<std::byte> half(kMiB / 2);
  EXPECT_TRUE(handle->read(half).has_value());
  // Two half-MiB reads reach exactly the 1 MiB limit.
  EXPECT_TRUE(handle->read(half).has_value()) << "the read that reaches the limit is served";

  std::vector<std::byte> out(256);
  // Control requests still answer after the drive stopped reading.
  EXPECT_TRUE(handle->control(kGeometry, {}, out).has_value()) << "the size is still known";
  // A read past the limit hangs, so it runs on another thread.
  auto reading = std::async(std::launch::async, [&] { return handle->read(half); });
  waitForWaiter(m_clock);
  EXPECT_EQ(reading.wait_for(0ms), std::future_status::timeout);
  m_machine->releaseAll();
  EXPECT_TRUE(reading.get().has_value());
  EXPECT_TRUE(handle->read(half).has_value()) << "a released drive answers again";
  // The stop is added as a fault rule named disk1-stopped that hangs io; it is journaled when
  // added and again when it hits.
  EXPECT_TRUE(
      journalHas(R"(lab fault {"action":"hang","disk":1,"name":"disk1-stopped","on":"io"})"));
  EXPECT_TRUE(journalHas("fault disk1-stopped hang"));
}

TEST_F(LabMediumReads, ADriveDropsOffAfterSoManyBytes) {
  // No manual clock is needed here: the drive fails at once instead of hanging.
  startWith({{"medium", {{"unplugAfterBytes", kMiB}}}});
  auto handle = open(1, kRead);
  std::vector<std::byte> buffer(kMiB);
  // The 1 MiB read reaches the limit and is served; the next read fails with 1167.
  EXPECT_TRUE(handle->read(buffer).has_value()) << "the read that reaches the limit is served";
  const auto after = handle->read(buffer);
  ASSERT_FALSE(after.has_value());
  EXPECT_EQ(after.error().code, 1167u);
  // The drive is gone, so a new open fails.
  const auto reopened = m_machine->platform().devices.open("\\\\.\\PhysicalDrive1", {});
  ASSERT_FALSE(reopened.has_value());
  EXPECT_EQ(reopened.error().code, 2u);
  EXPECT_TRUE(journalHas("lab unplug disk1"));
  // The same description plugs again, since the dropped drive's number was freed.
  EXPECT_TRUE(m_machine->plug(drive(json::object())).has_value()) << "its number is free again";
}

TEST_F(LabMediumReads, AnImageMadeElsewhereIsReadAsItIsWithoutTheCache) {
  const auto path = m_folder.path() / "made-elsewhere.img";
  std::vector<std::byte> content(8 * kMiB);
  for (std::size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<std::byte>((i / 4096 + i) % 249);
  {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(content.data()),
               static_cast<std::streamsize>(content.size()));
  }
  // The drive uses the given image file. The test checks that the "partitions" key does not put a
  // table over its content.
  startMachine({{"drives", json::array({{{"number", 1},
                                         {"size", 8 * kMiB},
                                         {"image", path.string()},
                                         {"partitions", {{{"offset", kMiB}, {"size", kMiB}}}}}})}});

  auto handle = m_machine->platform().devices.open("\\\\.\\PhysicalDrive1",
                                                   {.access = kRead, .flags = kNoBuffering});
  ASSERT_TRUE(handle.has_value());
  // Aligned as the engine aligns its buffers, so the read may go past the cache.
  std::vector<std::byte> storage(kMiB + 4096);
  // Bytes to skip so the buffer starts on a 4096 boundary. For example, storage at an address 16
  // past a boundary gives 4080; an aligned address gives 0 through the final % 4096.
  const auto skew = (4096 - reinterpret_cast<std::uintptr_t>(storage.data()) % 4096) % 4096;
  const auto buffer = std::span(storage).subspan(skew, kMiB);
  // The first and the last MiB, where a GPT's primary and backup parts would lie.
  for (const std::uint64_t offset : {std::uint64_t{0}, 7 * kMiB}) {
    SCOPED_TRACE(offset);
    ASSERT_EQ(*readAt(**handle, offset, buffer), kMiB);
    EXPECT_TRUE(std::ranges::equal(buffer, std::span(content).subspan(offset, kMiB)))
        << "no partition table was written over it";
  }
}

}  // namespace
}  // namespace kel::lab
