#include "drives/inspect.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "drives/enrich.h"
#include "drives/read_drive_info.h"

namespace kel::drives {
namespace {

// Shared between the listing and its read worker, so an abandoned worker still
// has somewhere to finish.
struct PendingRead {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  Disk disk;
};

}  // namespace

void inspectDisk(platform::Platform& platform, Disk& disk) {
  // The limit counts from before the read starts, so a read that blocks at
  // once is still given exactly kInspectionLimit.
  const auto deadline = platform.clock.now() + kInspectionLimit;
  auto pending = std::make_shared<PendingRead>();
  pending->disk = disk;
  std::thread([pending, &devices = platform.devices] {
    Disk copy;
    {
      std::lock_guard lock(pending->mutex);
      copy = pending->disk;
    }
    readDriveInfo(devices, copy);
    std::lock_guard lock(pending->mutex);
    pending->disk = std::move(copy);
    pending->done = true;
    pending->finished.notify_all();
  }).detach();

  std::unique_lock lock(pending->mutex);
  if (platform.clock.waitUntil(lock, pending->finished, deadline, [&] { return pending->done; })) {
    disk = pending->disk;
  } else {
    disk.unresponsive = true;
    disk.smart = health::SmartInfo{};
    disk.smart->error = kUnresponsiveError;
    enrichDisk(disk, nullptr, nullptr);
  }
}

FreshDisk freshDisk(platform::Platform& platform, const Disk& old) {
  FreshDisk fresh{.disk = old, .sameDrive = false};
  fresh.disk.smart.reset();
  inspectDisk(platform, fresh.disk);
  fresh.sameDrive = fresh.disk.smart.has_value() && fresh.disk.size == old.size &&
                    (old.devSerial.empty() || fresh.disk.devSerial == old.devSerial);
  return fresh;
}

}  // namespace kel::drives
