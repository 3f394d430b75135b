#include "lab/drive_bay.h"

#include <system_error>

#include "lab/partition_table.h"

namespace kel::lab {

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

  const auto path = m_imageFolder / described.image;
  auto opened = SparseImage::open(path, described.size);
  if (!opened) return Error{0, which + ": " + opened.error().message};
  if (opened->fresh) {
    if (auto written = writePartitionTable(path, described); !written) return written.error();
  }

  auto drive = std::make_shared<LabDrive>();
  drive->described = std::move(described);
  drive->image = std::move(opened->image);
  std::lock_guard lock(m_mutex);
  if (!m_drives.emplace(drive->described.number, drive).second)
    return Error{0, which + " is already plugged in"};
  return {};
}

Result<void> DriveBay::unplug(int number) {
  std::lock_guard lock(m_mutex);
  const auto found = m_drives.find(number);
  if (found == m_drives.end())
    return Error{0, "no drive " + std::to_string(number) + " is plugged in"};
  found->second->connected = false;
  m_drives.erase(found);
  return {};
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
