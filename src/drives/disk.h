#pragma once
// The drive record: the one description of a physical drive that the list, every
// test and every report carries. A Disk is a plain value and is copied whole;
// nothing inside it is shared between workers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "health/smart_info.h"
#include "platform/result.h"

namespace kel::drives {

// BitLocker numbers of a volume as Windows' encryption provider reports them.
struct BitLockerState {
  std::int64_t protection = 0;
  std::int64_t lock = 0;
  std::int64_t conversion = 0;
  std::int64_t percent = 0;
};

// One partition as Windows sees it.
struct Volume {
  std::string letter;  // without colon, empty when none
  std::string type;
  std::string fs;
  std::string label;
  std::int64_t size = 0;
  std::optional<std::int64_t> free;  // absent when there is no volume
  std::int64_t offset = 0;
  int partNumber = 0;
  bool isBoot = false;
  bool isSystem = false;
  bool isActive = false;
  std::optional<BitLockerState> bitlocker;  // left out of JSON when absent
};

// One line of the complete drive information.
struct InfoRow {
  std::string group;
  std::string label;
  std::string value;
  std::string help;  // left out of JSON when empty
};

// Flash type of a model.
struct NANDInfo {
  std::string type;
  std::string family;
  std::string source;
};

struct Disk {
  int number = 0;
  std::string model;
  std::string serial;
  std::string firmware;
  std::int64_t size = 0;
  std::string partitionStyle;
  std::string busType;
  std::string mediaType;
  std::string health;
  std::string opStatus;
  bool isBoot = false;
  bool isSystem = false;
  bool isOffline = false;
  std::int64_t logicalSector = 0;
  std::int64_t physicalSector = 0;
  std::optional<std::int64_t> temp;
  std::optional<std::int64_t> tempMax;
  std::optional<std::int64_t> wear;
  std::optional<std::int64_t> powerOnHours;
  std::optional<std::int64_t> readErrUnc;
  std::optional<std::int64_t> readErrTotal;
  std::optional<std::int64_t> writeErrUnc;
  std::optional<std::int64_t> startStop;
  std::vector<Volume> volumes;
  std::string pciId;
  std::optional<std::int64_t> pciLinkSpeed;
  std::optional<std::int64_t> pciLinkWidth;
  std::optional<std::int64_t> pciMaxSpeed;
  std::optional<std::int64_t> pciMaxWidth;
  std::string brand;
  std::string brandSource;
  std::string controller;
  std::string controllerNote;
  std::string link;
  std::optional<NANDInfo> nand;
  std::string generation;
  std::string genSource;
  std::string standard;
  std::vector<std::string> features;
  std::vector<InfoRow> info;
  std::optional<bool> dramless;
  std::uint32_t saniCap = 0;
  std::string winSerial;
  std::string winModel;
  std::string uniqueId;
  std::string location;
  std::string devVendor;
  std::string devProduct;
  std::string devSerial;
  std::optional<bool> trim;
  std::string formHint;
  std::string wwn;
  std::optional<health::SmartInfo> smart;
  std::string usbId;
  bool viaUsb = false;
  std::string bridge;
  std::string dockInfo;
  std::string lifeFrom;
  std::string usbService;
  std::string usbProduct;
  std::string layoutStatus;
  std::string layoutNote;
  bool unresponsive = false;
  std::string firmwareIssue;
  double hostWrites = 0;
  double hostReads = 0;
  std::string hostIONote;
  std::vector<std::string> counterfeit;
  std::string counterfeitLevel;
  bool removable = false;
  std::string deviceKind;
  std::string fakeRisk;
  std::vector<std::string> fakeReasons;
  bool hostsWindows = false;
  bool isProtected = false;  // JSON "protected"
  bool unlocked = false;
};

// The record as JSON, keys in the record's field order; absent values are null
// and lists are [] when empty.
nlohmann::ordered_json toJson(const Disk& disk);

// Reads one drive object as the drive-list script prints it. Enumerations may
// come as names or as Windows' numbers; a number is kept as its decimal text.
Result<Disk> diskFromScript(const nlohmann::json& object);

}  // namespace kel::drives
