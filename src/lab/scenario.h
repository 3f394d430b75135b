#pragma once
// A lab machine as its scenario describes it (docs/lab-scenarios.md): plain
// values, checked and completed with the defaults Windows would show, so the
// services never look at raw JSON.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lab/device_data.h"
#include "lab/medium.h"
#include "platform/result.h"

namespace kel::lab {

struct BitLockerSpec {
  std::int64_t protection = 0;
  std::int64_t lock = 0;
  std::int64_t conversion = 0;
  std::int64_t percent = 0;
};

// One partition and its volume as Get-Partition and Get-Volume report them.
struct PartitionSpec {
  std::string type = "Basic";  // Windows' partition type name
  std::uint64_t offset = 0;    // bytes from the start of the drive
  std::uint64_t size = 0;
  int partNumber = 0;
  std::string letter;  // without colon; empty when none
  std::string fs;      // empty when Windows has no volume on it
  std::string label;
  std::optional<std::int64_t> free;
  bool isBoot = false;
  bool isSystem = false;
  bool isActive = false;
  std::optional<BitLockerSpec> bitlocker;
};

// One node of the device tree.
struct NodeSpec {
  std::string instanceId;
  std::string description;                  // CM_DRP_DEVICEDESC
  std::optional<std::string> friendlyName;  // CM_DRP_FRIENDLYNAME
  std::string service;                      // CM_DRP_SERVICE, DEVPKEY_Device_Service
  std::string busReportedDesc;              // DEVPKEY_Device_BusReportedDeviceDesc
  std::optional<std::uint32_t> address;     // CM_DRP_ADDRESS: the port on the parent hub
  bool hub = false;                         // has a GUID_DEVINTERFACE_USB_HUB interface
  // PCI link properties (generation and lanes).
  std::optional<std::int64_t> linkSpeed, linkWidth, maxSpeed, maxWidth;
};

// Get-StorageReliabilityCounter; a missing value is null in the drive list.
struct ReliabilitySpec {
  std::optional<std::int64_t> temp, tempMax, wear, powerOnHours, readErrUnc, readErrTotal,
      writeErrUnc, startStop;
};

// The texts of STORAGE_DEVICE_DESCRIPTOR; a missing text has offset 0.
struct DescriptorSpec {
  std::optional<std::string> vendor, product, revision, serial;
};

struct DriveSpec {
  int number = 0;
  std::uint32_t busType = 0;    // STORAGE_BUS_TYPE
  std::uint32_t mediaType = 0;  // Get-PhysicalDisk MediaType number
  std::string model;            // FriendlyName
  std::string serial;
  std::string firmware;
  std::string uniqueId;
  std::string location;
  std::uint64_t size = 0;
  std::uint32_t logicalSector = 512;
  std::uint32_t physicalSector = 512;
  bool removable = false;
  bool isBoot = false;
  bool isSystem = false;
  bool isOffline = false;
  std::uint32_t health = 0;  // HealthStatus number
  std::string opStatus = "Online";
  ReliabilitySpec reliability;
  std::uint32_t partitionStyle = 0;  // Get-Disk PartitionStyle number
  std::vector<PartitionSpec> partitions;
  NodeSpec node;                  // the disk's own device node (Win32_DiskDrive PNPDeviceID)
  std::vector<NodeSpec> parents;  // nearest first: USB device, hub, controller; or the PCI device
  DescriptorSpec descriptor;
  // The backing image: a file name inside the image folder, or an absolute path.
  std::string image;
  MediumSpec medium;
  // The drive's own controller, which answers the ATA or NVMe requests a
  // Windows driver passes through; neither for a drive that answers none
  // (USB without pass-through, SD, RAID, ...).
  std::optional<AtaDeviceData> ata;
  std::optional<NvmeControllerData> nvme;
};

struct PrinterSpec {
  std::string name;
  std::string driver;
  std::string port;
};

struct MachineSpec {
  std::string hostName = "LAB-PC";
  // The scenario's variables, SystemDrive always among them.
  std::vector<std::pair<std::string, std::string>> environment;
  bool elevated = true;           // what `net session` says
  bool elevationAccepted = true;  // what the user answers to run-as
  std::vector<bool> answers;      // Yes/No answers in order; Yes when used up
  std::optional<double> clockScale;
  // Where recorded answers named by a relative file name are found.
  std::filesystem::path fixtureFolder;
  std::vector<nlohmann::json> faults;
  std::vector<PrinterSpec> printers;
  std::vector<DriveSpec> drives;
};

Result<MachineSpec> parseScenario(const nlohmann::json& scenario);
// One element of "drives"; `hostName` completes the default unique ID, and
// `fixtureFolder` holds the files of recorded answers named without a folder.
Result<DriveSpec> parseDrive(const nlohmann::json& drive, const std::string& hostName,
                             const std::filesystem::path& fixtureFolder);

// The value of a scenario variable, compared without regard to case as
// Windows does.
std::optional<std::string> environmentValue(const MachineSpec& machine, std::string_view name);

}  // namespace kel::lab
