/*
 * Keeps a table of the disk control requests, one entry per control code; findDiskRequest scans it
 * and the handle uses the entry to describe, select faults on, and answer a request. The property
 * query dispatches a second time, through its own table keyed by the property id decoded from the
 * input. Each entry also says whether a driver answers it from memory, which separates size and
 * identity requests from those that reach the drive. Geometry and the device descriptor are built
 * here, while the SMART and protocol answers come from their own functions.
 */
#include "lab/disk_requests.h"

#include <array>

#include "lab/protocol_requests.h"
#include "lab/smart_requests.h"
#include "lab/storage_enums.h"
#include "lab/windows_error.h"
#include "lab/wire.h"
#include "lab/wire_layouts.h"
#include "platform/win_errors.h"

namespace kel::lab {

namespace {

// ---- IOCTL_DISK_GET_DRIVE_GEOMETRY_EX ------------------------------------------

std::string describeGeometry(std::span<const std::byte>) { return "geometry"; }
// Shared per-entry stubs: geometry is always answered from memory, the SMART requests always go to
// the drive, and requests with nothing to select carry an empty detail.
bool fromMemory(std::span<const std::byte>) { return true; }
bool fromDrive(std::span<const std::byte>) { return false; }
RequestDetail noDetail(std::span<const std::byte>) { return {}; }

// Windows reports the made-up geometry of 255 heads and 63 sectors per track
// for every modern drive; only the sector size and the total size are real.
Result<std::uint32_t> answerGeometry(const DriveSpec& drive, std::span<const std::byte>,
                                     std::span<std::byte> out, const Fault*) {
  constexpr std::uint32_t kHeads = 255;
  constexpr std::uint32_t kSectorsPerTrack = 63;
  // One cylinder is 255 × 63 × 512 = 8225280 bytes, so a 64 MiB drive (67108864 bytes) reports 8
  // cylinders, since the division truncates.
  const std::uint64_t cylinder = std::uint64_t{kHeads} * kSectorsPerTrack * drive.logicalSector;
  const wire::Geometry geometry{
      .cylinders = static_cast<std::int64_t>(drive.size / cylinder),
      .mediaType = drive.removable ? wire::kRemovableMedia : wire::kFixedMedia,
      .tracksPerCylinder = kHeads,
      .sectorsPerTrack = kSectorsPerTrack,
      .bytesPerSector = drive.logicalSector,
      .diskSize = drive.size,
  };
  return wire::encodeGeometry(geometry, out);
}

// ---- IOCTL_STORAGE_QUERY_PROPERTY ----------------------------------------------

Result<std::uint32_t> answerDeviceDescriptor(const DriveSpec& drive, std::span<const std::byte>,
                                             std::span<std::byte> out, const Fault*) {
  const wire::DeviceDescriptor descriptor{
      .removableMedia = drive.removable,
      .commandQueueing = drive.busType == kBusNvme || drive.busType == kBusSata,
      .busType = drive.busType,
      .vendorId = drive.descriptor.vendor,
      .productId = drive.descriptor.product,
      .productRevision = drive.descriptor.revision,
      .serialNumber = drive.descriptor.serial,
  };
  return wire::encodeDeviceDescriptor(descriptor, out);
}

// The device property adds nothing after "property id=N type=T", so its journal line ends there.
std::string noWords(std::span<const std::byte>) { return {}; }

struct Property {
  std::uint32_t id;
  // Copied into a control call's answeredFromMemory through propertyFromMemory.
  bool fromMemory;
  // The journal's words after "property id=N type=T".
  std::string (*describe)(std::span<const std::byte> in);
  RequestDetail (*detail)(std::span<const std::byte> in);
  Result<std::uint32_t> (*answer)(const DriveSpec& drive, std::span<const std::byte> in,
                                  std::span<std::byte> out, const Fault* fault);
};

// The protocol queries go to the drive (or its adapter) every time.
constexpr std::array<Property, 3> kStorageProperties{{
    {wire::kStorageDeviceProperty, true, noWords, noDetail, answerDeviceDescriptor},
    {wire::kStorageAdapterProtocolSpecificProperty, false, describeProtocolQuery,
     protocolQueryDetail, answerProtocolQuery},
    {wire::kStorageDeviceProtocolSpecificProperty, false, describeProtocolQuery,
     protocolQueryDetail, answerProtocolQuery},
}};

// Null for an id not in the table, such as 7 in the tests, which answerProperty turns into the
// not-supported error.
const Property* findProperty(std::uint32_t id) {
  for (const auto& property : kStorageProperties) {
    if (property.id == id) return &property;
  }
  return nullptr;
}

std::string describeProperty(std::span<const std::byte> in) {
  const auto query = wire::decodePropertyQuery(in);
  // A query too short to decode is still journaled rather than failed here; answerProperty reports
  // the decode error.
  if (!query) return "property (short input)";
  const Property* property = findProperty(query->propertyId);
  return "property id=" + std::to_string(query->propertyId) +
         " type=" + std::to_string(query->queryType) + (property ? property->describe(in) : "");
}

RequestDetail propertyDetail(std::span<const std::byte> in) {
  const auto query = wire::decodePropertyQuery(in);
  if (!query) return {};
  const Property* property = findProperty(query->propertyId);
  RequestDetail detail = property ? property->detail(in) : RequestDetail{};
  // The property id is set even for an unknown id, so a fault rule can select it; only input too
  // short to decode gives an empty detail.
  detail.property = query->propertyId;
  return detail;
}

bool propertyFromMemory(std::span<const std::byte> in) {
  const auto query = wire::decodePropertyQuery(in);
  const Property* property = query ? findProperty(query->propertyId) : nullptr;
  // Short input or an unknown id counts as going to the drive.
  return property != nullptr && property->fromMemory;
}

Result<std::uint32_t> answerProperty(const DriveSpec& drive, std::span<const std::byte> in,
                                     std::span<std::byte> out, const Fault* fault) {
  const auto query = wire::decodePropertyQuery(in);
  if (!query) return query.error();
  const Property* property = findProperty(query->propertyId);
  // The id is checked before the query type, so even an exists query for an unknown property gets
  // not-supported.
  if (property == nullptr) return windowsError(win::kErrorNotSupported);
  switch (query->queryType) {
    case wire::kPropertyStandardQuery:
      return property->answer(drive, in, out, fault);
    case wire::kPropertyExistsQuery:
      // An exists query for a known property succeeds with zero bytes and never calls the
      // property's answer.
      return std::uint32_t{0};
    default:
      return windowsError(win::kErrorInvalidParameter);
  }
}

// Requests are matched on their code alone.
constexpr std::array<DiskRequest, 4> kRequests{{
    {wire::kIoctlDiskGetDriveGeometryEx, describeGeometry, fromMemory, noDetail, answerGeometry},
    {wire::kIoctlStorageQueryProperty, describeProperty, propertyFromMemory, propertyDetail,
     answerProperty},
    {wire::kSmartRcvDriveData, describeSmartRequest, fromDrive, smartReceiveDetail,
     answerSmartReceive},
    {wire::kSmartSendDriveCommand, describeSmartRequest, fromDrive, smartSendDetail,
     answerSmartSend},
}};

}  // namespace

// Returns null for a code not in the table; the handle journals that as "unknown" and fails with
// the invalid-function error.
const DiskRequest* findDiskRequest(std::uint32_t code) {
  for (const auto& request : kRequests) {
    if (request.code == code) return &request;
  }
  return nullptr;
}

}  // namespace kel::lab
