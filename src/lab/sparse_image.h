#pragma once
// The medium of a lab drive: a sparse file as long as the drive, so a 2 TB
// drive costs only the blocks that were written. A fake-capacity drive's file
// holds only its real storage, which repeats over the size the drive reports.
// A drive with a previous owner's data keeps it in no file: the file holds
// what was written XOR the old data, so its holes read as the old data.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "lab/medium.h"
#include "platform/result.h"

namespace kel::lab {

class SparseImage {
 public:
  struct Opened;
  // Opens the image of a drive of `size` bytes whose storage repeats every
  // `medium.repeatEvery` bytes (the whole drive when absent) and holds old
  // data when `medium.oldData`. The file holds the storage; it is made that
  // long when missing or of another length (its content then reads as zeros,
  // or as the old data) and used as it is otherwise.
  static Result<Opened> open(const std::filesystem::path& path, std::uint64_t size,
                             const MediumSpec& medium = {});

  SparseImage(const SparseImage&) = delete;
  SparseImage& operator=(const SparseImage&) = delete;
  ~SparseImage();

  std::uint64_t size() const { return m_size; }
  const std::filesystem::path& path() const { return m_path; }
  // Bytes moved at drive offsets; fewer at the end of the drive, 0 at or past
  // it. Safe from several threads at once. Failures carry ERROR_IO_DEVICE.
  // A `direct` read bypasses the page cache (O_DIRECT), as an unbuffered read
  // on Windows does, where the file system and the buffer's alignment allow;
  // otherwise it reads through the cache.
  Result<std::size_t> readAt(std::uint64_t offset, std::span<std::byte> into,
                             bool direct = false) const;
  Result<std::size_t> writeAt(std::uint64_t offset, std::span<const std::byte> from);
  Result<void> flush();
  // The stretches of the file from `begin` to `end` that something was written
  // to, in the file system's blocks, in ascending order; the whole stretch
  // where the file system cannot tell. File offsets are drive offsets only on
  // an image whose storage does not repeat.
  std::vector<ByteRange> writtenIn(std::uint64_t begin, std::uint64_t end) const;

 private:
  SparseImage(int fd, int directFd, std::filesystem::path path, std::uint64_t size,
              std::uint64_t storage, bool oldData);
  // One stretch inside the file.
  Result<void> readFile(std::uint64_t offset, std::span<std::byte> into, bool direct) const;
  Result<void> writeFile(std::uint64_t offset, std::span<const std::byte> from);

  int m_fd;
  int m_directFd;  // -1 where the file system refuses O_DIRECT (tmpfs)
  std::filesystem::path m_path;
  std::uint64_t m_size;
  std::uint64_t m_storage;  // the file's length: the drive's size, or its repeat period
  bool m_oldData;
};

struct SparseImage::Opened {
  std::unique_ptr<SparseImage> image;
  bool fresh = false;  // made or remade now, so nothing is written on it yet
};

}  // namespace kel::lab
