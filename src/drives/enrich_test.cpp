#include "drives/enrich.h"

#include <gtest/gtest.h>

namespace kel::drives {
namespace {

using health::SmartAttr;
using health::SmartInfo;

constexpr double kGiB = 1073741824.0;
constexpr double kMiB = 1048576.0;
constexpr std::int64_t kHundredGiB = 100LL << 30;

SmartAttr attr(int id, int current, std::uint64_t raw) {
  SmartAttr out;
  out.id = id;
  out.current = current;
  out.worst = current;
  out.raw = raw;
  return out;
}

SmartInfo ataSmart(std::vector<SmartAttr> attrs) {
  SmartInfo info;
  info.available = true;
  info.kind = "ATA";
  info.attrs = std::move(attrs);
  return info;
}

SmartInfo nvmeSmart(const health::NVMeHealth& log) {
  SmartInfo info;
  info.available = true;
  info.kind = "NVMe";
  info.nvme = log;
  return info;
}

AtaIdentify sataIdentify(const char* model) {
  AtaIdentify ata;
  ata.model = model;
  ata.serial = "S3Z9NB0K123456";
  ata.firmware = "RVT02B6Q";
  ata.valid = true;
  return ata;
}

TEST(BrandFromModel, PrefixAtTheStartOrLongPrefixAsAWord) {
  struct Case {
    const char* model;
    const char* brand;
  } cases[] = {
      {"Samsung SSD 860 EVO 500GB", "Samsung"},
      {"MZVLB512HBJQ-000L7", "Samsung"},
      {"NVMe SAMSUNG MZVLB256", "Samsung"},
      {"  ct500mx500ssd1 ", "Crucial"},
      {"WDC WD10EFRX-68PJCN0", "Western Digital"},
      {"WD Blue SN570 1TB", "Western Digital"},
      {"KINGSTON SA400S37240G", "Kingston"},
      {"SA400S37480G", "Kingston"},
      {"KXG60ZNV256G TOSHIBA", "Toshiba/Kioxia"},
      {"THNSN5512GPU7 TOSHIBA", "Toshiba"},
      {"GIGABYTE GP-GSTFS31100TNTD", "Gigabyte"},
      {"GP-ASM2NE6100TTTD", "Gigabyte"},
      {"XPG SPECTRIX S40G", "ADATA (XPG)"},
      {"Lite-On CV8-8E128", "Lite-On"},
      {"Generic External SAMSUNG Drive", "Samsung"},
      {"Drive by SK hynix", "SK hynix"},
      {"Biwintech SSD SX500", "Biwin"},
      // Prefixes of three characters or fewer only count at the start.
      {"Elements WD10", ""},
      {"Portable ST2000", ""},
      {"Patriot Burst", "Patriot"},
      {"QEMU HARDDISK", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(brandFromModel(c.model), c.brand);
  }
}

TEST(Enrich, BrandTakesTheFirstSourceThatNamesIt) {
  struct Case {
    const char* name;
    const char* model;
    std::uint32_t ataOui;  // 0: no ATA identify
    bool hasNvme;
    std::uint16_t ssvid;
    std::uint32_t nvmeOui;
    const char* brand;
    const char* source;
  } cases[] = {
      {"model wins over every ID", "CT1000P3SSD8", 0, true, 0x144D, 0x002538, "Crucial",
       "model name"},
      {"subsystem vendor", "XYZ 1TB", 0, true, 0x2646, 0x002538, "Kingston",
       "NVMe subsystem vendor ID"},
      {"controller maker's subsystem ID is passed over", "XYZ 1TB", 0, true, 0x1987, 0x0026B7,
       "Kingston", "NVMe IEEE ID"},
      {"unknown subsystem ID, IEEE ID", "XYZ 1TB", 0, true, 0x1234, 0x8CE38E, "Kioxia",
       "NVMe IEEE ID"},
      {"World Wide Name", "XYZ 2TB", 0x000C50, false, 0, 0, "Seagate", "World Wide Name"},
      {"nothing names it", "XYZ 1TB", 0x123456, true, 0x1234, 0x654321, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk;
    disk.model = c.model;
    AtaIdentify ata = sataIdentify(c.model);
    ata.oui = c.ataOui;
    NvmeIdentify nvme;
    nvme.model = c.model;
    nvme.ssvid = c.ssvid;
    nvme.oui = c.nvmeOui;
    enrichDisk(disk, c.ataOui ? &ata : nullptr, c.hasNvme ? &nvme : nullptr);
    EXPECT_EQ(disk.brand, c.brand);
    EXPECT_EQ(disk.brandSource, c.source);
  }
}

TEST(UsbVendor, BridgeMakerOrTheIdAsItStands) {
  struct Case {
    const char* instanceId;
    std::uint16_t vendorId;
    const char* name;
  } cases[] = {
      {R"(USB\VID_174C&PID_55AA\MSFT30123456789)", 0x174C, "ASMedia"},
      {R"(USB\VID_152D&PID_0583\0123456789AB)", 0x152D, "JMicron"},
      {R"(usb\vid_0bda&pid_9210\012345)", 0x0BDA, "Realtek"},
      {R"(USB\VID_abcd&PID_12eF\1)", 0xABCD, "USB abcd:12eF"},
      {R"(SCSI\DISK&VEN_SAMSUNG\4&1)", 0, ""},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.instanceId);
    const UsbVendor vendor = usbVendor(c.instanceId);
    EXPECT_EQ(vendor.vendorId, c.vendorId);
    EXPECT_EQ(vendor.name, c.name);
  }
}

TEST(Enrich, ControllerFromPciIdsAndMakers) {
  struct Case {
    const char* pciId;
    const char* busType;
    bool hasNvme;
    std::uint16_t nvmeVid;
    const char* controller;
    const char* note;
  } cases[] = {
      {R"(PCI\VEN_1987&DEV_5016&SUBSYS_50161987&REV_01\4&1)", "NVMe", true, 0x1987,
       "Phison PS5016-E16", "Identified from PCI ID 1987:5016"},
      {R"(pci\ven_1e4b&dev_1602)", "NVMe", false, 0, "Maxio MAP1602",
       "Identified from PCI ID 1E4B:1602"},
      {R"(PCI\VEN_126F&DEV_2269)", "NVMe", true, 0x126F, "Silicon Motion",
       "Controller maker identified from PCI ID 126F:2269 (exact chip model not in table)"},
      {"", "NVMe", true, 0x1DBE, "InnoGrit",
       "Controller maker identified from NVMe vendor ID 1DBE (exact chip model not in table)"},
      {R"(PCI\VEN_144D&DEV_A80A)", "NVMe", true, 0x144D, "Samsung (in-house)",
       "Samsung NVMe drives use Samsung's own controllers · PCI ID 144D:A80A"},
      {R"(PCI\VEN_15B7&DEV_5019)", "NVMe", true, 0x15B7, "Phison PS5019-E19T (likely)",
       "Brand-assigned PCI ID 15B7:5019 matches this controller's device ID"},
      {R"(PCI\VEN_2646&DEV_500E)", "NVMe", true, 0x2646, "Not exposed",
       "Drive reports its brand's ID (Kingston, PCI ID 2646:500E) instead of the controller "
       "maker"},
      {R"(PCI\VEN_1D79&DEV_2263)", "NVMe", true, 0x1D79, "Silicon Motion SM2263 (likely)",
       "Brand-assigned PCI ID 1D79:2263 matches this controller's device ID"},
      {"", "NVMe", true, 0xABCD, "Not exposed",
       "Drive reports its brand's ID (vendor ABCD, NVMe vendor ID ABCD) instead of the "
       "controller maker"},
      {"", "NVMe", false, 0, "Not reported", ""},
      {R"(PCI\VEN_1987&DEV_5012)", "RAID", false, 0, "Phison PS5012-E12",
       "Identified from PCI ID 1987:5012"},
      {"", "USB", false, 0, "Not available (dock blocks it)", ""},
      {"", "SATA", false, 0, "Not reported",
       "SATA drives have no standard field for the controller chip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controller);
    Disk disk;
    disk.model = "XYZ 1TB";
    disk.busType = c.busType;
    disk.pciId = c.pciId;
    NvmeIdentify nvme;
    nvme.vid = c.nvmeVid;
    nvme.model = "XYZ 1TB";
    enrichDisk(disk, nullptr, c.hasNvme ? &nvme : nullptr);
    EXPECT_EQ(disk.controller, c.controller);
    EXPECT_EQ(disk.controllerNote, c.note);
  }
}

TEST(Enrich, EnclosureNameGivesWayToTheDriveInside) {
  Disk disk;
  disk.model = "ASMT 2115";
  disk.busType = "USB";
  const AtaIdentify ata = sataIdentify("Samsung SSD 860 EVO 500GB");
  enrichDisk(disk, &ata, nullptr);
  EXPECT_EQ(disk.model, "Samsung SSD 860 EVO 500GB");
  EXPECT_EQ(disk.firmware, "RVT02B6Q");
  EXPECT_EQ(disk.brand, "Samsung");
  EXPECT_EQ(disk.controller, "Not available (dock blocks it)");
  EXPECT_EQ(disk.controllerNote,
            "The name shown is the USB enclosure's bridge chip, not the drive. Connect the drive "
            "directly to see its real model.");
}

TEST(Enrich, ModelAndFirmwareFromIdentifyOnlyWhereWindowsHasNone) {
  struct Case {
    const char* name;
    const char* model;
    const char* firmware;
    bool hasAta;
    bool hasNvme;
    const char* expectedModel;
    const char* expectedFirmware;
  } cases[] = {
      {"Windows' model kept", "Samsung SSD 860", "", true, false, "Samsung SSD 860", "RVT02B6Q"},
      {"empty model from ATA", "", "FW1", true, false, "ATA MODEL", "FW1"},
      {"bridge name from ATA", "JMS583 Gen2", "", true, false, "ATA MODEL", "RVT02B6Q"},
      {"empty model from NVMe", "", "", false, true, "NVME MODEL", ""},
      {"bridge name not replaced by NVMe", "RTL9210B NVME", "", false, true, "RTL9210B NVME", ""},
      {"ATA first when both", "", "", true, true, "ATA MODEL", "RVT02B6Q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk;
    disk.model = c.model;
    disk.firmware = c.firmware;
    const AtaIdentify ata = sataIdentify("ATA MODEL");
    NvmeIdentify nvme;
    nvme.model = "NVME MODEL";
    nvme.firmware = "NVMEFW";
    enrichDisk(disk, c.hasAta ? &ata : nullptr, c.hasNvme ? &nvme : nullptr);
    EXPECT_EQ(disk.model, c.expectedModel);
    EXPECT_EQ(disk.firmware, c.expectedFirmware);
  }
}

TEST(Enrich, LinkFromPcieGenerationAndLanesOrSataSpeed) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> maxSpeed, maxWidth, speed, width;
    int sataMax;  // 0: no ATA identify
    int sataCur;
    const char* link;
  } cases[] = {
      {"running slower", 4, 4, 3, 4, 0, 0, "PCIe Gen4 x4 (running Gen3 x4 now)"},
      {"fewer lanes", 3, 4, 3, 2, 0, 0, "PCIe Gen3 x4 (running Gen3 x2 now)"},
      {"at full speed", 5, 4, 5, 4, 0, 0, "PCIe Gen5 x4"},
      {"current unknown", 3, 2, std::nullopt, std::nullopt, 0, 0, "PCIe Gen3 x2"},
      {"width unknown", 4, std::nullopt, 4, 4, 0, 0, ""},
      {"SATA at full speed", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 3, 3,
       "SATA 6 Gb/s"},
      {"SATA slower", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 3, 2,
       "SATA 6 Gb/s (running at 3 Gb/s)"},
      {"SATA 1 link", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 2, 1,
       "SATA 3 Gb/s (running at 1.5 Gb/s)"},
      {"SATA link down", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 2, 0,
       "SATA 3 Gb/s"},
      {"PCIe speed 0 leaves SATA", 0, 4, std::nullopt, std::nullopt, 1, 1, "SATA 1.5 Gb/s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk;
    disk.model = "XYZ";
    disk.pciMaxSpeed = c.maxSpeed;
    disk.pciMaxWidth = c.maxWidth;
    disk.pciLinkSpeed = c.speed;
    disk.pciLinkWidth = c.width;
    AtaIdentify ata = sataIdentify("XYZ");
    ata.sataMax = c.sataMax;
    ata.sataCur = c.sataCur;
    enrichDisk(disk, c.sataMax ? &ata : nullptr, nullptr);
    EXPECT_EQ(disk.link, c.link);
  }
}

TEST(Enrich, DetailsFromARealAtaIdentifyElseFromNvme) {
  AtaIdentify ata = sataIdentify("Samsung SSD 860 EVO 500GB");
  ata.trim = true;
  ata.formFactor = "2.5\"";
  ata.standard = "ACS-4 | ACS-4 R5";
  ata.features = {"S.M.A.R.T.", "48bit LBA", "TRIM"};
  ata.wwn = "5002 5388 7000 1234";
  NvmeIdentify nvme;
  nvme.trim = false;
  nvme.standard = "NVM Express 1.4";
  nvme.features = {"S.M.A.R.T.", "Sanitize"};
  nvme.saniCap = 0x60000003;

  Disk sata;
  enrichDisk(sata, &ata, &nvme);
  EXPECT_EQ(sata.trim, true);
  EXPECT_EQ(sata.formHint, "2.5\"");
  EXPECT_EQ(sata.standard, ata.standard);
  EXPECT_EQ(sata.features, ata.features);
  EXPECT_EQ(sata.wwn, ata.wwn);
  EXPECT_EQ(sata.saniCap, 0u);

  // A bridge's made-up answer says nothing about the drive.
  ata.synthetic = true;
  Disk bridged;
  enrichDisk(bridged, &ata, &nvme);
  EXPECT_EQ(bridged.trim, false);
  EXPECT_EQ(bridged.formHint, "");
  EXPECT_EQ(bridged.standard, "NVM Express 1.4");
  EXPECT_EQ(bridged.features, nvme.features);
  EXPECT_EQ(bridged.saniCap, 0x60000003u);

  Disk alone;
  enrichDisk(alone, &ata, nullptr);
  EXPECT_FALSE(alone.trim.has_value());
  EXPECT_EQ(alone.standard, "");
  EXPECT_TRUE(alone.features.empty());
}

TEST(Enrich, WearFromTheFirstUsableLifeAttribute) {
  struct Case {
    const char* name;
    const char* mediaType;
    std::vector<SmartAttr> attrs;
    std::optional<std::int64_t> wear;
    const char* lifeFrom;
  } cases[] = {
      {"231 before 177",
       "SSD",
       {attr(177, 80, 0), attr(231, 95, 0)},
       5,
       "SMART #231 SSD life left"},
      {"233", "SSD", {attr(233, 99, 0)}, 1, "SMART #233 media wearout"},
      {"177", "Unspecified", {attr(177, 100, 12)}, 0, "SMART #177 wear leveling"},
      {"202", "SSD", {attr(202, 70, 30)}, 30, "SMART #202 lifetime remaining"},
      {"169", "SSD", {attr(169, 1, 0)}, 99, "SMART #169 remaining life"},
      {"current 0 is passed over",
       "SSD",
       {attr(231, 0, 0), attr(169, 90, 0)},
       10,
       "SMART #169 remaining life"},
      {"current above 100 is passed over",
       "SSD",
       {attr(233, 200, 0), attr(177, 60, 0)},
       40,
       "SMART #177 wear leveling"},
      {"hard drive", "HDD", {attr(177, 80, 0), attr(231, 95, 0)}, std::nullopt, ""},
      {"no life attribute", "SSD", {attr(5, 100, 0)}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk;
    disk.mediaType = c.mediaType;
    disk.smart = ataSmart(c.attrs);
    enrichDisk(disk, nullptr, nullptr);
    EXPECT_EQ(disk.wear, c.wear);
    EXPECT_EQ(disk.lifeFrom, c.lifeFrom);
  }
}

TEST(Enrich, HoursAndTemperatureFromAtaAttributes) {
  struct Case {
    const char* name;
    std::vector<SmartAttr> attrs;
    std::optional<std::int64_t> hours;
    std::optional<std::int64_t> temp;
  } cases[] = {
      {"194 wins over 190", {attr(9, 99, 1234), attr(190, 65, 35), attr(194, 59, 41)}, 1234, 41},
      {"194 wins when listed first", {attr(194, 59, 41), attr(190, 65, 35)}, std::nullopt, 41},
      {"194 reading 0 leaves 190", {attr(190, 65, 35), attr(194, 100, 0)}, std::nullopt, 35},
      {"194 too hot to be real", {attr(194, 100, 150)}, std::nullopt, std::nullopt},
      {"194 at the limit", {attr(194, 100, 149)}, std::nullopt, 149},
      {"hours from the low 32 bits", {attr(9, 99, 0x0000'0003'0000'2710)}, 10000, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk;
    disk.smart = ataSmart(c.attrs);
    enrichDisk(disk, nullptr, nullptr);
    EXPECT_EQ(disk.powerOnHours, c.hours);
    EXPECT_EQ(disk.temp, c.temp);
  }
}

TEST(Enrich, NvmeHealthLogGivesHoursTemperatureAndWear) {
  health::NVMeHealth log;
  log.powerOnHours = 8760;
  log.tempC = 38;
  log.percentUsed = 3;
  Disk disk;
  disk.busType = "NVMe";
  disk.mediaType = "SSD";
  disk.powerOnHours = 10;
  disk.temp = 30;
  disk.wear = 2;
  disk.smart = nvmeSmart(log);
  enrichDisk(disk, nullptr, nullptr);
  EXPECT_EQ(disk.powerOnHours, 8760);
  EXPECT_EQ(disk.temp, 38);
  EXPECT_EQ(disk.wear, 3);
  EXPECT_EQ(disk.lifeFrom, "NVMe health log");

  // An impossible temperature gives way to Windows', and a counter beyond any
  // whole number stays the largest one.
  log.tempC = 150;
  log.powerOnHours = 1e30;
  disk.temp = 30;
  disk.smart = nvmeSmart(log);
  enrichDisk(disk, nullptr, nullptr);
  EXPECT_EQ(disk.temp, 30);
  EXPECT_EQ(disk.powerOnHours, std::numeric_limits<std::int64_t>::max());
}

TEST(Enrich, WindowsCountersFillWhatTheDriveLeftOpen) {
  struct Case {
    const char* name;
    bool healthAvailable;
    std::optional<std::int64_t> winHours, winTemp, winWear;
    std::optional<std::int64_t> hours, temp, wear;
    const char* lifeFrom;
  } cases[] = {
      {"no health data", false, 5000, 33, 4, 5000, 33, 4, "Windows reliability counter"},
      {"drive's own values win", true, 5000, 33, 4, 1234, 41, 7, "SMART #231 SSD life left"},
      {"wear 0 with nothing else known", false, 0, 0, 0, std::nullopt, std::nullopt, std::nullopt,
       ""},
      {"wear 0 with hours", false, 12, std::nullopt, 0, 12, std::nullopt, 0,
       "Windows reliability counter"},
      {"wear 0 with a temperature", false, std::nullopt, 30, 0, std::nullopt, 30, 0,
       "Windows reliability counter"},
      {"nothing from Windows", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk;
    disk.mediaType = "SSD";
    disk.powerOnHours = c.winHours;
    disk.temp = c.winTemp;
    disk.wear = c.winWear;
    disk.lifeFrom = "stale";
    disk.smart = ataSmart({attr(9, 99, 1234), attr(194, 60, 41), attr(231, 93, 0)});
    disk.smart->available = c.healthAvailable;
    enrichDisk(disk, nullptr, nullptr);
    EXPECT_EQ(disk.powerOnHours, c.hours);
    EXPECT_EQ(disk.temp, c.temp);
    EXPECT_EQ(disk.wear, c.wear);
    EXPECT_EQ(disk.lifeFrom, c.lifeFrom);
  }
}

TEST(HostIO, ExactFromTheNvmeHealthLog) {
  health::NVMeHealth log;
  log.dataWrittenBytes = 3 * 512000.0;
  log.dataReadBytes = 7 * 512000.0;
  Disk disk;
  disk.smart = nvmeSmart(log);
  hostIO(disk);
  EXPECT_EQ(disk.hostWrites, 3 * 512000.0);
  EXPECT_EQ(disk.hostReads, 7 * 512000.0);
  EXPECT_EQ(disk.hostIONote, "from the NVMe health log (exact)");
}

TEST(HostIO, AtaCountersInTheirMakersUnits) {
  struct Case {
    const char* name;
    const char* brand;
    std::int64_t size;
    std::int64_t logicalSector;
    std::vector<SmartAttr> attrs;
    double writes;
    double reads;
    const char* note;
  } cases[] = {
      {"GiB units",
       "Samsung",
       0,
       512,
       {attr(241, 99, 1500), attr(242, 99, 900)},
       1500 * kGiB,
       900 * kGiB,
       "estimated from S.M.A.R.T. #241 (counted in units of GB)"},
      {"sector counts",
       "Samsung",
       0,
       512,
       {attr(241, 99, 20'000'000), attr(242, 99, 10'000'000)},
       20'000'000 * 512.0,
       10'000'000 * 512.0,
       "estimated from S.M.A.R.T. #241 (counted in sectors)"},
      {"sectors of 4096 bytes",
       "",
       0,
       4096,
       {attr(241, 99, 10'000'000)},
       10'000'000 * 4096.0,
       0,
       "estimated from S.M.A.R.T. #241 (counted in sectors)"},
      {"sectors never below 512 bytes",
       "",
       0,
       0,
       {attr(241, 99, 10'000'000)},
       10'000'000 * 512.0,
       0,
       "estimated from S.M.A.R.T. #241 (counted in sectors)"},
      {"Intel",
       "Intel",
       0,
       512,
       {attr(241, 99, 300), attr(242, 99, 20'000'000)},
       300 * 32 * kMiB,
       20'000'000 * 32 * kMiB,
       "estimated from S.M.A.R.T. #241 (counted in units of 32 MiB)"},
      {"Crucial counts in 246",
       "Crucial",
       0,
       512,
       {attr(241, 99, 50), attr(246, 99, 4000)},
       4000 * 512.0,
       0,
       "estimated from S.M.A.R.T. #246 (counted in sectors)"},
      {"Micron without 246 uses 241",
       "Micron / Crucial",
       0,
       512,
       {attr(241, 99, 50)},
       50 * kGiB,
       0,
       "estimated from S.M.A.R.T. #241 (counted in units of GB)"},
      {"246 of another brand is not used", "Samsung", 0, 512, {attr(246, 99, 4000)}, 0, 0, ""},
      {"more than 5000 drive writes in GiB",
       "",
       kHundredGiB,
       512,
       {attr(241, 99, 600'000)},
       600'000 * 512.0,
       0,
       "estimated from S.M.A.R.T. #241 (counted in sectors)"},
      {"exactly 5000 drive writes",
       "",
       kHundredGiB,
       512,
       {attr(241, 99, 500'000)},
       500'000 * kGiB,
       0,
       "estimated from S.M.A.R.T. #241 (counted in units of GB)"},
      {"counters at 0", "", 0, 512, {attr(241, 99, 0), attr(242, 99, 0)}, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk;
    disk.brand = c.brand;
    disk.size = c.size;
    disk.logicalSector = c.logicalSector;
    disk.smart = ataSmart(c.attrs);
    hostIO(disk);
    EXPECT_EQ(disk.hostWrites, c.writes);
    EXPECT_EQ(disk.hostReads, c.reads);
    EXPECT_EQ(disk.hostIONote, c.note);
  }
}

TEST(HostIO, NothingWithoutBelievedHealthData) {
  Disk disk;
  disk.hostWrites = 1;
  disk.hostReads = 2;
  disk.hostIONote = "stale";
  disk.smart = ataSmart({attr(241, 99, 1500)});
  disk.smart->available = false;
  hostIO(disk);
  EXPECT_EQ(disk.hostWrites, 0);
  EXPECT_EQ(disk.hostReads, 0);
  EXPECT_EQ(disk.hostIONote, "");
}

TEST(Enrich, AlsoCountsHostIO) {
  Disk disk;
  disk.model = "CT500MX500SSD1";
  disk.smart = ataSmart({attr(241, 99, 50), attr(246, 99, 4000)});
  enrichDisk(disk, nullptr, nullptr);
  EXPECT_EQ(disk.hostWrites, 4000 * 512.0);
  EXPECT_EQ(disk.hostIONote, "estimated from S.M.A.R.T. #246 (counted in sectors)");
}

}  // namespace
}  // namespace kel::drives
