#include "lab/drive_bay.h"

#include <algorithm>
#include <system_error>

#include "lab/partition_table.h"

namespace kel::lab {

namespace {

// sfdisk writes the MBR or the primary GPT at the start of a drive and the
// backup GPT at its end, within this much of either edge.
constexpr std::uint64_t kTableArea = 1024 * 1024;

// A fake-capacity drive gets the table Windows would write on the size it
// reports: made on a scratch file of that size, then copied through the
// repeating storage, so the backup GPT lands where the storage wraps it to.
// Only written sectors are copied, so a wrapped backup area cannot clear the
// primary table with zeros.
Result<void> writeWrappedTable(SparseImage& image, const std::filesystem::path& scratchPath,
                               const DriveSpec& described) {
  const std::string which = "drive " + std::to_string(described.number);
  auto scratch = SparseImage::open(scratchPath, described.size);
  if (!scratch) return Error{0, which + ": " + scratch.error().message};
  struct Cleanup {
    const std::filesystem::path& path;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  } cleanup{scratchPath};
  if (auto written = writePartitionTable(scratchPath, described); !written) return written;

  std::vector<std::byte> sector(512);
  const auto copy = [&](std::uint64_t begin, std::uint64_t end) -> Result<void> {
    for (std::uint64_t offset = begin; offset < end; offset += sector.size()) {
      auto read = scratch->image->readAt(offset, sector);
      if (!read) return Error{0, which + ": could not read the partition table it was given"};
      if (std::ranges::all_of(sector, [](std::byte b) { return b == std::byte{0}; })) continue;
      if (!image.writeAt(offset, sector))
        return Error{0, which + ": could not write the partition table into its image"};
    }
    return {};
  };
  const std::uint64_t size = described.size;
  if (size <= 2 * kTableArea) return copy(0, size);
  if (auto start = copy(0, kTableArea); !start) return start;
  return copy(size - kTableArea, size);
}

}  // namespace

DriveBay::DriveBay(std::filesystem::path imageFolder) : m_imageFolder(std::move(imageFolder)) {}

Result<void> DriveBay::plug(DriveSpec described) {
  const std::string which = "drive " + std::to_string(described.number);
  {
    std::lock_guard lock(m_mutex);
    if (m_drives.contains(described.number)) return Error{0, which + " is already plugged in"};
  }
  std::error_code error;
  std::filesystem::create_directories(m_imageFolder, error);
  if (error)
    return Error{
        0, "could not make the image folder " + m_imageFolder.string() + ": " + error.message()};

  // An absolute `image` names its file wherever it is.
  const auto path = m_imageFolder / described.image;
  auto opened = SparseImage::open(path, described.size, described.medium.repeatEvery);
  if (!opened) return Error{0, which + ": " + opened.error().message};
  if (opened->fresh) {
    auto written = described.medium.repeatEvery
                       ? writeWrappedTable(*opened->image, path.string() + ".table", described)
                       : writePartitionTable(path, described);
    if (!written) return written.error();
  }

  auto drive = std::make_shared<LabDrive>();
  drive->described = std::move(described);
  drive->image = std::move(opened->image);
  drive->bay = this;
  std::lock_guard lock(m_mutex);
  if (!m_drives.emplace(drive->described.number, drive).second)
    return Error{0, which + " is already plugged in"};
  return {};
}

Result<void> DriveBay::unplug(int number) {
  const auto drive = find(number);
  if (drive == nullptr || !unplug(*drive))
    return Error{0, "no drive " + std::to_string(number) + " is plugged in"};
  return {};
}

bool DriveBay::unplug(const LabDrive& drive) {
  std::lock_guard lock(m_mutex);
  const auto found = m_drives.find(drive.described.number);
  if (found == m_drives.end() || found->second.get() != &drive) return false;
  found->second->connected = false;
  m_drives.erase(found);
  return true;
}

std::shared_ptr<LabDrive> DriveBay::find(int number) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_drives.find(number);
  return found == m_drives.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<const LabDrive>> DriveBay::drives() const {
  std::lock_guard lock(m_mutex);
  std::vector<std::shared_ptr<const LabDrive>> list;
  for (const auto& [number, drive] : m_drives) list.push_back(drive);
  return list;
}

}  // namespace kel::lab
