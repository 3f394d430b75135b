#pragma once
// Read-only access to a whole drive, for the tests that read its surface and
// the checks that read its first sectors.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/platform.h"

namespace kel::drives {

// What one positioned read achieved: the bytes read before it stopped, and why
// it stopped early, if it did.
struct ReadOutcome {
  std::size_t count = 0;
  std::optional<Error> error;
};

class RawReader {
 public:
  virtual ~RawReader() = default;
  // Fills `buffer` from `offset`. Offsets, lengths and the buffer's address are
  // multiples of the drive's logical sector size (the drive is read without
  // the system's cache).
  virtual ReadOutcome readAt(std::span<std::byte> buffer, std::uint64_t offset) = 0;
};

// A reader over an open drive handle: moves to the offset, then reads until the
// buffer is full; a system error ends the loop with the count so far, a read
// that moves nothing ends it with "short read". Owns the handle.
class DiskReader final : public RawReader {
 public:
  explicit DiskReader(std::unique_ptr<platform::Handle> handle) : m_handle(std::move(handle)) {}
  ReadOutcome readAt(std::span<std::byte> buffer, std::uint64_t offset) override;

 private:
  std::unique_ptr<platform::Handle> m_handle;
};

// Opens "\\.\PhysicalDriveN" for reading without the system's cache.
Result<std::unique_ptr<RawReader>> openRaw(platform::Devices& devices, int number);

}  // namespace kel::drives
