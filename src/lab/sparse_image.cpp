#include "lab/sparse_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/win_errors.h"

namespace kel::lab {

namespace {

Error ioError() { return Error{win::kErrorIoDevice, win::errorText(win::kErrorIoDevice)}; }

}  // namespace

SparseImage::SparseImage(int fd, std::filesystem::path path, std::uint64_t size)
    : m_fd(fd), m_path(std::move(path)), m_size(size) {}

SparseImage::~SparseImage() { ::close(m_fd); }

Result<SparseImage::Opened> SparseImage::open(const std::filesystem::path& path,
                                              std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    return Error{0, "could not open the image " + path.string() + ": " + std::strerror(errno)};
  std::unique_ptr<SparseImage> image(new SparseImage(fd, path, size));
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    return Error{0, "could not look at the image " + path.string() + ": " + std::strerror(errno)};
  }
  const bool fresh = static_cast<std::uint64_t>(status.st_size) != size;
  if (fresh && (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0)) {
    return Error{0, "could not size the image " + path.string() + ": " + std::strerror(errno)};
  }
  return Opened{std::move(image), fresh};
}

Result<std::size_t> SparseImage::readAt(std::uint64_t offset, std::span<std::byte> into) const {
  if (offset >= m_size) return std::size_t{0};
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), m_size - offset));
  std::size_t moved = 0;
  while (moved < wanted) {
    const ssize_t got =
        ::pread(m_fd, into.data() + moved, wanted - moved, static_cast<off_t>(offset + moved));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ioError();
    if (got == 0) {
      // The file is shorter than the drive (someone cut it): the rest reads as zeros.
      std::fill(into.begin() + static_cast<std::ptrdiff_t>(moved),
                into.begin() + static_cast<std::ptrdiff_t>(wanted), std::byte{0});
      break;
    }
    moved += static_cast<std::size_t>(got);
  }
  return wanted;
}

Result<std::size_t> SparseImage::writeAt(std::uint64_t offset, std::span<const std::byte> from) {
  if (offset >= m_size) return std::size_t{0};
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(from.size(), m_size - offset));
  std::size_t moved = 0;
  while (moved < wanted) {
    const ssize_t put =
        ::pwrite(m_fd, from.data() + moved, wanted - moved, static_cast<off_t>(offset + moved));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return ioError();
    moved += static_cast<std::size_t>(put);
  }
  return moved;
}

Result<void> SparseImage::flush() {
  if (::fdatasync(m_fd) != 0) return ioError();
  return {};
}

}  // namespace kel::lab
