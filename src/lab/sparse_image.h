#pragma once
// The medium of a lab drive: a sparse file as long as the drive, so a 2 TB
// drive costs only the blocks that were written.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/result.h"

namespace kel::lab {

class SparseImage {
 public:
  struct Opened;
  // Opens the image, making it `size` bytes long when it is missing or has
  // another size (its content is then all zeros).
  static Result<Opened> open(const std::filesystem::path& path, std::uint64_t size);

  SparseImage(const SparseImage&) = delete;
  SparseImage& operator=(const SparseImage&) = delete;
  ~SparseImage();

  std::uint64_t size() const { return m_size; }
  const std::filesystem::path& path() const { return m_path; }
  // Bytes moved; fewer at the end of the image, 0 at or past it. Safe from
  // several threads at once. Failures carry ERROR_IO_DEVICE.
  Result<std::size_t> readAt(std::uint64_t offset, std::span<std::byte> into) const;
  Result<std::size_t> writeAt(std::uint64_t offset, std::span<const std::byte> from);
  Result<void> flush();

 private:
  SparseImage(int fd, std::filesystem::path path, std::uint64_t size);

  int m_fd;
  std::filesystem::path m_path;
  std::uint64_t m_size;
};

struct SparseImage::Opened {
  std::unique_ptr<SparseImage> image;
  bool fresh = false;  // made or remade now, so nothing is written on it yet
};

}  // namespace kel::lab
