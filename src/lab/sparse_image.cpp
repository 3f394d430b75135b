/*
 * Keeps a drive's bytes in a host file. readAt and writeAt clip a transfer to the drive's size,
 * and eachPiece splits it into stretches of the file, wrapping where the storage repeats. readFile
 * and writeFile move each stretch with pread and pwrite, looping over short transfers. With old
 * data, every stretch passes through xorOldData at its file offset, both on the way in and on the
 * way out. writtenIn asks the file system which stretches hold data.
 */
#include "lab/sparse_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lab/old_data.h"
#include "platform/win_errors.h"

namespace kel::lab {

namespace {

// Every read, write or sync failure becomes this one Windows code; open's own failures instead
// carry code 0 and the strerror text.
Error ioError() { return Error{win::kErrorIoDevice, win::errorText(win::kErrorIoDevice)}; }

// Calls `piece(fileOffset, done, count)` for each stretch of the file that the
// drive's bytes from `offset` map to: one stretch, or several where a
// repeating storage wraps to its start.
template <class Piece>
Result<void> eachPiece(std::uint64_t offset, std::size_t length, std::uint64_t storage,
                       const Piece& piece) {
  // Example: storage 8 MiB, offset 8 MiB - 512, length 1024. The first piece is file offset 8 MiB
  // - 512 for 512 bytes, the second is file offset 0 for the other 512. `storage` must be nonzero.
  std::size_t done = 0;
  while (done < length) {
    const std::uint64_t at = (offset + done) % storage;
    // A piece ends at the end of the storage, so it is one contiguous stretch of the file.
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(length - done, storage - at));
    // The first failing piece ends the loop and its error is returned; pieces moved before it stay
    // moved.
    if (auto moved = piece(at, done, count); !moved) return moved;
    done += count;
  }
  return {};
}

}  // namespace

// Takes over both descriptors; the destructor closes them.
SparseImage::SparseImage(int fd, int directFd, std::filesystem::path path, std::uint64_t size,
                         std::uint64_t storage, bool oldData)
    : m_fd(fd),
      m_directFd(directFd),
      m_path(std::move(path)),
      m_size(size),
      m_storage(storage),
      m_oldData(oldData) {}

SparseImage::~SparseImage() {
  ::close(m_fd);
  if (m_directFd >= 0) ::close(m_directFd);
}

Result<SparseImage::Opened> SparseImage::open(const std::filesystem::path& path, std::uint64_t size,
                                              const MediumSpec& medium) {
  // A period at or above the drive's size is clipped to it: a 64 MiB drive with an 8 MiB period
  // gives an 8 MiB file, and a 4 MiB drive with a 16 MiB period gives a 4 MiB file.
  const std::uint64_t storage = medium.repeatEvery ? std::min(*medium.repeatEvery, size) : size;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    return Error{0, "could not open the image " + path.string() + ": " + std::strerror(errno)};
  // Owned from here, so the error returns below close `fd` through the destructor.
  std::unique_ptr<SparseImage> image(new SparseImage(fd, -1, path, size, storage, medium.oldData));
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    return Error{0, "could not look at the image " + path.string() + ": " + std::strerror(errno)};
  }
  // A file just created has length 0, so it counts as fresh too.
  const bool fresh = static_cast<std::uint64_t>(status.st_size) != storage;
  // Cutting to 0 before growing drops every old byte, so the whole file is a hole that reads as
  // zeros; growing alone would keep the old prefix. Example: an existing 2 MiB file opened for a 4
  // MiB drive comes back as 4 MiB of zeros.
  if (fresh && (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, static_cast<off_t>(storage)) != 0)) {
    return Error{0, "could not size the image " + path.string() + ": " + std::strerror(errno)};
  }
  // A second descriptor for reads past the page cache; tmpfs and some other
  // file systems refuse O_DIRECT, and their reads then go through the cache.
  image->m_directFd = ::open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
  // A refused O_DIRECT open leaves m_directFd at -1, which readFile takes to mean reading through
  // the cache.
  return Opened{std::move(image), fresh};
}

Result<void> SparseImage::readFile(std::uint64_t offset, std::span<std::byte> into,
                                   bool direct) const {
  bool cached = !direct || m_directFd < 0;
  std::size_t moved = 0;
  while (moved < into.size()) {
    // pread takes its own offset and leaves the descriptor's position alone, so concurrent reads
    // do not disturb each other.
    const ssize_t got = ::pread(cached ? m_fd : m_directFd, into.data() + moved,
                                into.size() - moved, static_cast<off_t>(offset + moved));
    if (got < 0 && errno == EINTR) continue;
    // O_DIRECT wants the buffer, the offset and the length aligned to the
    // device's blocks; a read that is not goes through the cache.
    if (got < 0 && errno == EINVAL && !cached) {
      // This lasts only for the rest of this call; the next direct read tries O_DIRECT again.
      cached = true;
      continue;
    }
    if (got < 0) return ioError();
    if (got == 0) {
      // The file is shorter than it should be (someone cut it): the rest reads as zeros.
      std::fill(into.begin() + static_cast<std::ptrdiff_t>(moved), into.end(), std::byte{0});
      break;
    }
    // A short read is not an end: the loop asks again for what is left.
    moved += static_cast<std::size_t>(got);
  }
  return {};
}

Result<std::size_t> SparseImage::readAt(std::uint64_t offset, std::span<std::byte> into,
                                        bool direct) const {
  if (offset >= m_size) return std::size_t{0};
  // Example: on a 64 MiB drive, 1024 bytes asked for at 64 MiB - 512 become 512.
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), m_size - offset));
  auto read = eachPiece(offset, wanted, m_storage,
                        [&](std::uint64_t at, std::size_t done, std::size_t count) {
                          const auto piece = into.subspan(done, count);
                          auto read = readFile(at, piece, direct);
                          // The XOR uses the file offset, so the old data repeats with the
                          // storage, and it runs only on bytes that were read.
                          if (read && m_oldData) xorOldData(at, piece);
                          return read;
                        });
  if (!read) return read.error();
  return wanted;
}

Result<void> SparseImage::writeFile(std::uint64_t offset, std::span<const std::byte> from) {
  std::size_t moved = 0;
  while (moved < from.size()) {
    const ssize_t put = ::pwrite(m_fd, from.data() + moved, from.size() - moved,
                                 static_cast<off_t>(offset + moved));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return ioError();
    moved += static_cast<std::size_t>(put);
  }
  return {};
}

Result<std::size_t> SparseImage::writeAt(std::uint64_t offset, std::span<const std::byte> from) {
  if (offset >= m_size) return std::size_t{0};
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(from.size(), m_size - offset));
  // The caller's bytes are const, so the XORed copy goes here; the buffer is reused across pieces.
  std::vector<std::byte> encoded;
  auto written = eachPiece(offset, wanted, m_storage,
                           [&](std::uint64_t at, std::size_t done, std::size_t count) {
                             const auto piece = from.subspan(done, count);
                             if (!m_oldData) return writeFile(at, piece);
                             encoded.assign(piece.begin(), piece.end());
                             // This is the same XOR at the same file offset as in readAt, so a
                             // read undoes it and returns what was written.
                             xorOldData(at, encoded);
                             return writeFile(at, encoded);
                           });
  if (!written) return written.error();
  return wanted;
}

Result<void> SparseImage::flush() {
  // Only m_fd is synced; m_directFd is opened read-only.
  if (::fdatasync(m_fd) != 0) return ioError();
  return {};
}

std::vector<ByteRange> SparseImage::writtenIn(std::uint64_t begin, std::uint64_t end) const {
  std::vector<ByteRange> ranges;
  // SEEK_DATA and SEEK_HOLE move m_fd's position, which the pread and pwrite calls do not use.
  for (std::uint64_t at = begin; at < end;) {
    const off_t data = ::lseek(m_fd, static_cast<off_t>(at), SEEK_DATA);
    // ENXIO: nothing written from here to the end of the file.
    if (data < 0 && errno == ENXIO) break;
    // Any other failure of either seek falls back to reporting the whole stretch.
    const off_t hole = data < 0 ? -1 : ::lseek(m_fd, data, SEEK_HOLE);
    if (hole < 0) return {ByteRange{begin, end - begin}};
    const auto from = static_cast<std::uint64_t>(data);
    // SEEK_DATA answers at or after `at`, so every range starts at or after `begin`; data at or
    // past `end` lies outside the stretch.
    if (from >= end) break;
    // A block whose data runs past `end` is cut at `end`.
    const std::uint64_t to = std::min<std::uint64_t>(static_cast<std::uint64_t>(hole), end);
    ranges.push_back({from, to - from});
    // The next search starts at the hole just found.
    at = to;
  }
  return ranges;
}

}  // namespace kel::lab
