#include "lab/drive_bay.h"

#include <system_error>

#include "lab/partition_table.h"

namespace kel::lab {

namespace {

// sfdisk writes the MBR or the primary GPT at the start of a drive and the
// backup GPT at its end, within this much of either edge.
constexpr std::uint64_t kTableArea = 1024 * 1024;

// A drive whose image is not a plain copy of its sectors (storage that
// repeats, storage that holds old data) gets the table Windows would write on
// the size it reports: made on a scratch file of that size, then copied
// through the drive's storage, so the backup GPT lands where the repeat puts
// it and the table reads back as written over the old data. Only the blocks
// sfdisk wrote are copied, so the rest keeps its old data; the end goes first,
// so where a repeat folds the backup onto the primary table the primary wins.
Result<void> writeTableThrough(SparseImage& image, const std::filesystem::path& scratchPath,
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

  const std::uint64_t size = described.size;
  std::vector<ByteRange> areas{{0, size}};
  if (size > 2 * kTableArea) areas = {{size - kTableArea, kTableArea}, {0, kTableArea}};
  std::vector<std::byte> buffer;
  for (const auto& area : areas) {
    for (const auto& range : scratch->image->writtenIn(area.offset, area.offset + area.length)) {
      buffer.resize(range.length);
      if (!scratch->image->readAt(range.offset, buffer))
        return Error{0, which + ": could not read the partition table it was given"};
      if (!image.writeAt(range.offset, buffer))
        return Error{0, which + ": could not write the partition table into its image"};
    }
  }
  return {};
}

}  // namespace

DriveBay::DriveBay(std::filesystem::path imageFolder, platform::Clock& clock, Unplugged unplugged)
    : m_imageFolder(std::move(imageFolder)), m_clock(clock), m_unplugged(std::move(unplugged)) {}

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
  const MediumSpec& medium = described.medium;
  auto opened = SparseImage::open(path, described.size, medium);
  if (!opened) return Error{0, which + ": " + opened.error().message};
  if (opened->fresh) {
    auto written = medium.repeatEvery || medium.oldData
                       ? writeTableThrough(*opened->image, path.string() + ".table", described)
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
  {
    std::lock_guard lock(m_mutex);
    const auto found = m_drives.find(drive.described.number);
    if (found == m_drives.end() || found->second.get() != &drive) return false;
    found->second->connected = false;
    m_drives.erase(found);
  }
  m_unplugged(drive.described.number);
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
