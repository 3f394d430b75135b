// The read test's full surface scan on a lab drive backed by an image file on
// real storage, to compare the engine's read loop with what the storage
// delivers. Prints the figures of the run and, last, the surface phase's rate
// as "surfaceMBps=<rate>" for bench/read_speed.sh.
//
// Usage: read_speed_bench IMAGE

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "drivetests/read_test_job.h"
#include "jobs/state.h"
#include "lab/machine.h"
#include "platform/clocks.h"

namespace {

using namespace kel;
using Clock = std::chrono::steady_clock;

struct TimedRead {
  std::uint64_t offset = 0;
  std::size_t length = 0;
  Clock::time_point began;
  Clock::time_point ended;
};

// Notes when every read of the drive began and ended, so the surface phase
// can be told apart from the phases around it.
class TimedHandle final : public platform::Handle {
 public:
  TimedHandle(std::unique_ptr<platform::Handle> inner, std::vector<TimedRead>& reads,
              std::mutex& mutex)
      : m_inner(std::move(inner)), m_reads(reads), m_mutex(mutex) {}
  Result<void> seek(std::uint64_t offset) override {
    m_position = offset;
    return m_inner->seek(offset);
  }
  Result<std::uint32_t> read(std::span<std::byte> into) override {
    const auto began = Clock::now();
    auto moved = m_inner->read(into);
    const auto ended = Clock::now();
    const std::lock_guard lock(m_mutex);
    m_reads.push_back({m_position, into.size(), began, ended});
    if (moved) m_position += *moved;
    return moved;
  }
  Result<std::uint32_t> write(std::span<const std::byte> from) override {
    return m_inner->write(from);
  }
  Result<void> flush() override { return m_inner->flush(); }
  Result<std::uint32_t> control(std::uint32_t code, std::span<const std::byte> in,
                                std::span<std::byte> out) override {
    return m_inner->control(code, in, out);
  }

 private:
  std::unique_ptr<platform::Handle> m_inner;
  std::vector<TimedRead>& m_reads;
  std::mutex& m_mutex;
  std::uint64_t m_position = 0;
};

class TimedDevices final : public platform::Devices {
 public:
  explicit TimedDevices(platform::Devices& inner) : m_inner(inner) {
    // Enough for every read of a large image without growing in the scan.
    m_reads.reserve(1 << 20);
  }
  Result<std::unique_ptr<platform::Handle>> open(std::string_view path,
                                                 const platform::OpenMode& mode) override {
    auto handle = m_inner.open(path, mode);
    if (!handle) return handle.error();
    return std::unique_ptr<platform::Handle>(
        std::make_unique<TimedHandle>(std::move(*handle), m_reads, m_mutex));
  }
  Result<std::vector<std::string>> volumeNames() override { return m_inner.volumeNames(); }
  const std::vector<TimedRead>& reads() const { return m_reads; }

 private:
  platform::Devices& m_inner;
  std::mutex m_mutex;
  std::vector<TimedRead> m_reads;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: read_speed_bench IMAGE\n");
    return 2;
  }
  const std::filesystem::path image = std::filesystem::absolute(argv[1]);
  std::error_code error;
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(image, error));
  if (error || size < 64 * 1024 * 1024 || size % 512 != 0) {
    std::fprintf(stderr,
                 "read_speed_bench: %s must exist, hold at least 64 MiB and be a whole "
                 "number of 512-byte sectors\n",
                 image.c_str());
    return 2;
  }

  // The lab uses an image of the drive's size as it is, without writing to it.
  platform::RealClock clock;
  const nlohmann::json scenario = {{"drives",
                                    {{{"number", 1},
                                      {"size", size},
                                      {"logicalSector", 4096},
                                      {"physicalSector", 4096},
                                      {"bus", "NVMe"},
                                      {"mediaType", "SSD"},
                                      {"model", "Bench image"},
                                      {"serial", "BENCH1"},
                                      {"image", image.string()}}}}};
  auto machine = lab::makeMachine(scenario, {.imageFolder = image.parent_path(), .clock = &clock});
  if (!machine) {
    std::fprintf(stderr, "read_speed_bench: %s\n", machine.error().message.c_str());
    return 1;
  }
  TimedDevices devices((*machine)->platform().devices);

  jobs::State state(clock);
  drives::Disk disk;
  disk.number = 1;
  disk.size = size;
  disk.logicalSector = 512;
  disk.model = "Bench image";
  const auto generation = state.startJob(1, "full", "Starting");
  // The test's log row goes to a folder of its own, removed afterwards.
  const std::filesystem::path logFolder = image.parent_path() / "read-speed-bench-log";
  std::filesystem::create_directories(logFolder, error);
  drivetests::runTest({.state = state, .clock = clock, .devices = devices, .dataFolder = logFolder},
                      {.disk = disk, .mode = "full", .generation = *generation});
  std::filesystem::remove_all(logFolder, error);

  const auto result = state.statusJson()["results"]["1"];
  std::printf("read test \"full\" on %s (%lld bytes): %s, %d read errors, %.1f s\n", image.c_str(),
              static_cast<long long>(size), result["verdict"].get<std::string>().c_str(),
              result["readErrors"].get<int>(), result["seconds"].get<double>());
  std::printf("sequential %.1f MB/s, random 4K %.0f IOPS\n", result["seqMBps"].get<double>(),
              result["randIOPS"].get<double>());

  // The surface phase: from the last 4 MiB read at offset 0 to the last read
  // longer than the repeat check's 4 KiB probes.
  const auto& reads = devices.reads();
  std::size_t first = reads.size();
  std::size_t last = reads.size();
  for (std::size_t i = 0; i < reads.size(); ++i) {
    if (reads[i].offset == 0 && reads[i].length == 4 * 1024 * 1024) first = i;
    if (reads[i].length > 4096) last = i;
  }
  if (first >= reads.size() || last < first) {
    std::fprintf(stderr, "read_speed_bench: the surface phase was not found\n");
    return 1;
  }
  std::int64_t bytes = 0;
  for (std::size_t i = first; i <= last; ++i) bytes += static_cast<std::int64_t>(reads[i].length);
  const double seconds =
      std::chrono::duration<double>(reads[last].ended - reads[first].began).count();
  const double rate = static_cast<double>(bytes) / 1e6 / seconds;
  std::printf("surface phase: %lld bytes in %.2f s\n", static_cast<long long>(bytes), seconds);
  std::printf("surfaceMBps=%.1f\n", rate);
  return 0;
}
