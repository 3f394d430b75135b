/*
 * Implements positioned, uncached reads of a whole drive over a platform handle, plus the function
 * that opens a drive for them.
 */
#include "drives/raw_reader.h"

#include "drives/device_access.h"
#include "drives/ioctl_layouts.h"

namespace kel::drives {

ReadOutcome DiskReader::readAt(std::span<std::byte> buffer, std::uint64_t offset) {
  ReadOutcome outcome;
  if (auto moved = m_handle->seek(offset); !moved) {
    outcome.error = moved.error();
    return outcome;
  }
  // A read may return fewer bytes than asked, so the loop resumes at outcome.count until the
  // buffer is full. A zero return ends it, since the loop would otherwise spin without progress.
  while (outcome.count < buffer.size()) {
    auto read = m_handle->read(buffer.subspan(outcome.count));
    if (!read) {
      outcome.error = read.error();
      return outcome;
    }
    if (*read == 0) {
      outcome.error = Error{0, "short read"};
      return outcome;
    }
    outcome.count += *read;
  }
  return outcome;
}

Result<std::unique_ptr<RawReader>> openRaw(platform::Devices& devices, int number) {
  auto handle = devices.open(physicalDrivePath(number),
                             {.access = ioctl::kGenericRead,
                              .share = ioctl::kShareReadWrite,
                              .disposition = ioctl::kOpenExisting,
                              .flags = ioctl::kFlagNoBuffering});
  if (!handle) return handle.error();
  return std::unique_ptr<RawReader>(std::make_unique<DiskReader>(std::move(*handle)));
}

}  // namespace kel::drives
