// The bench a new user sees: six drives of the kinds people bring to the
// tool, each described as Windows would report it, the three inside the PC
// with the identity and health their controllers report: a sound NVMe system
// drive, a SATA SSD near the end of its rated life with reallocated blocks,
// and a hard drive with reallocated and pending sectors, a few of which
// cannot be read. Every drive reads at the speed of its kind, so a test on the
// real clock takes as long as on real hardware; the two drives behind USB 2
// are still quick enough for a quick read test in about a minute. The cheap
// flash drive is a fake: it reports 64 GB and holds 8 GiB, still full of its
// last owner's files, so a read test sees its data come round again. The
// other drives read as zeros where nothing was written.

#include "lab/machine.h"

namespace kel::lab {

namespace {

// Scenario data a machine is built from: six drives numbered 0 to 5, each with bus, identity,
// sizes in bytes, partition layout, controller chain and a medium giving speed and faults. The
// repeated facts agree with each other. The NVMe partitions sit back to back: 1048576 + 104857600
// = 105906176, plus 16777216 = 122683392, plus 999295025152 = 999417708544, the recovery offset.
// The hard drive's first bad range, 157298688 = 38403 × 4096, lies inside its 32 MiB slow zone
// starting at 146800640. The SATA SSD's wear of 91 matches attribute 202 (raw 91, current 100 − 91
// = 9), and its NVMe sibling's percentUsed of 3 matches that drive's wear of 3.
constexpr const char* kDemo = R"json({
  "hostName": "LAB-PC",
  "environment": {"SystemDrive": "C:", "USERNAME": "lab", "COMPUTERNAME": "LAB-PC"},
  "printers": [
    {"name": "Brother QL-820NWB", "driver": "Brother QL-820NWB", "port": "USB001"},
    {"name": "Microsoft Print to PDF", "driver": "Microsoft Print to PDF", "port": "PORTPROMPT:"}
  ],
  "drives": [
    {
      "number": 0, "bus": "NVMe", "mediaType": "SSD",
      "model": "Samsung SSD 980 PRO 1TB", "serial": "0025_38B5_11A2_4C7E.", "firmware": "5B2QGXA7",
      "uniqueId": "eui.002538b511a24c7e",
      "location": "Integrated : Bus 4 : Device 0 : Function 0 : Adapter 0 : Port 0 : Target 0 : LUN 0",
      "size": 1000204886016, "logicalSector": 512, "physicalSector": 512,
      "isBoot": true, "isSystem": true,
      "medium": {"speed": {"outerMBps": 3000, "accessMs": 0.05}},
      "reliability": {"temp": 41, "tempMax": 68, "wear": 3, "powerOnHours": 2874, "readErrUnc": 0,
                      "readErrTotal": 0, "writeErrUnc": 0, "startStop": 911},
      "nvme": {"serial": "S5GXNF0R604321M", "oui": "002538", "version": "1.3", "oncs": "0x0057",
               "sanicap": 3, "temperatureC": 41, "availableSpare": 100, "spareThreshold": 10,
               "percentUsed": 3, "dataUnitsRead": 14567890, "dataUnitsWritten": 9876543,
               "hostReadCommands": 298765432, "hostWriteCommands": 187654321, "busyMinutes": 1432,
               "powerCycles": 911, "powerOnHours": 2874, "unsafeShutdowns": 37},
      "partitionStyle": "GPT",
      "partitions": [
        {"type": "System", "offset": 1048576, "size": 104857600, "fs": "FAT32", "free": 72351744,
         "isSystem": true},
        {"type": "Reserved", "offset": 105906176, "size": 16777216},
        {"type": "Basic", "offset": 122683392, "size": 999295025152, "letter": "C", "fs": "NTFS",
         "label": "Windows", "free": 612345675776, "isBoot": true},
        {"type": "Recovery", "offset": 999417708544, "size": 786432000, "fs": "NTFS", "free": 94371840}
      ],
      "node": {"instanceId": "SCSI\\DISK&VEN_NVME&PROD_SAMSUNG_SSD_980\\5&1A2B3C4D&0&000000"},
      "parents": [
        {"instanceId": "PCI\\VEN_144D&DEV_A80A&SUBSYS_A801144D&REV_00\\4&2F3B6C1&0&0008",
         "description": "Standard NVM Express Controller", "service": "stornvme",
         "linkSpeed": 4, "linkWidth": 4, "maxSpeed": 4, "maxWidth": 4}
      ]
    },
    {
      "number": 1, "bus": "SATA", "mediaType": "SSD",
      "model": "CT500MX500SSD1", "serial": "2134E5A1B2C3", "firmware": "M3CR046",
      "location": "Integrated : Adapter 0 : Port 0 : Target 0 : LUN 0",
      "size": 500107862016, "logicalSector": 512, "physicalSector": 4096,
      "medium": {"speed": {"outerMBps": 530, "accessMs": 0.1}},
      "reliability": {"temp": 33, "tempMax": 55, "wear": 91, "powerOnHours": 9120, "readErrUnc": 0,
                      "readErrTotal": 0, "writeErrUnc": 0, "startStop": 1874},
      "ata": {"rpm": "ssd", "sataGen": 3, "trim": true, "wwn": "500a07512134e5a1", "formFactor": "2.5",
              "powerOnHours": 9120, "powerCycles": 1874, "reallocated": 12, "temperature": 33,
              "attributes": [
                {"id": 1, "current": 100, "threshold": 0, "raw": 0},
                {"id": 171, "current": 100, "raw": 0},
                {"id": 172, "current": 100, "raw": 0},
                {"id": 173, "current": 9, "raw": 1365},
                {"id": 174, "current": 100, "raw": 97},
                {"id": 196, "current": 100, "raw": 12},
                {"id": 202, "current": 9, "threshold": 1, "raw": 91},
                {"id": 246, "current": 100, "raw": 320000000000}
              ]},
      "partitionStyle": "GPT",
      "partitions": [
        {"type": "Reserved", "offset": 17408, "size": 16759808},
        {"type": "Basic", "offset": 16777216, "size": 500091060224, "letter": "D", "fs": "NTFS",
         "label": "Data", "free": 318765432832}
      ],
      "parents": [
        {"instanceId": "PCI\\VEN_8086&DEV_7AE2&SUBSYS_7D251462&REV_11\\3&11583659&0&B8",
         "description": "Standard SATA AHCI Controller", "service": "storahci"}
      ]
    },
    {
      "number": 2, "bus": "SATA", "mediaType": "HDD",
      "model": "ST2000DM008-2FR102", "serial": "ZFL3K8RB", "firmware": "0001",
      "location": "Integrated : Adapter 0 : Port 1 : Target 0 : LUN 0",
      "size": 2000398934016, "logicalSector": 512, "physicalSector": 4096,
      "medium": {
        "speed": {"outerMBps": 210, "innerMBps": 95, "accessMs": 12,
                  "slowZones": [{"offset": 146800640, "length": 33554432, "MBps": 25}]},
        "badRanges": [
          {"offset": 157298688, "length": 4096},
          {"offset": 1000266035200, "length": 4096},
          {"offset": 1001176662016, "length": 4096},
          {"offset": 1368796467200, "length": 4096},
          {"offset": 1499999997952, "length": 4096}
        ]
      },
      "reliability": {"temp": 34, "tempMax": 47, "wear": null, "powerOnHours": 18342, "readErrUnc": 0,
                      "readErrTotal": 12, "writeErrUnc": 0, "startStop": 2211},
      "ata": {"rpm": 7200, "sataGen": 3, "wwn": "5000c500b3f2a1d4", "formFactor": "3.5",
              "powerOnHours": 18342, "powerCycles": 2211, "reallocated": 24, "pending": 8,
              "temperature": 34,
              "attributes": [
                {"id": 1, "current": 77, "worst": 64, "threshold": 6, "raw": 54869102},
                {"id": 7, "current": 86, "worst": 60, "threshold": 30, "raw": 412345678},
                {"id": 190, "current": 66, "worst": 53, "threshold": 40, "raw": 34},
                {"id": 193, "current": 93, "raw": 14873},
                {"id": 241, "current": 100, "raw": 45678901234},
                {"id": 242, "current": 100, "raw": 98765432109}
              ]},
      "partitionStyle": "MBR",
      "partitions": [
        {"type": "IFS", "offset": 1048576, "size": 2000397795328, "letter": "E", "fs": "NTFS",
         "label": "Archive", "free": 1243856347136}
      ],
      "parents": [
        {"instanceId": "PCI\\VEN_8086&DEV_7AE2&SUBSYS_7D251462&REV_11\\3&11583659&0&B8",
         "description": "Standard SATA AHCI Controller", "service": "storahci"}
      ]
    },
    {
      "number": 3, "bus": "USB", "mediaType": "Unspecified",
      "model": "ASMT 2115 SCSI Disk Device", "serial": "20230517000A3C", "firmware": "0",
      "location": "Integrated : Adapter 0 : Port 0",
      "size": 1000204886016, "logicalSector": 512, "physicalSector": 512,
      "medium": {"speed": {"outerMBps": 540, "usbLimitMBps": 420, "accessMs": 0.2}},
      "partitionStyle": "GPT",
      "partitions": [
        {"type": "Basic", "offset": 1048576, "size": 1000203091968, "letter": "F", "fs": "exFAT",
         "label": "Portable SSD", "free": 652112457728}
      ],
      "descriptor": {"vendor": "ASMT", "product": "2115", "revision": "0", "serial": "20230517000A3C"},
      "node": {"instanceId": "SCSI\\DISK&VEN_ASMT&PROD_2115\\7&1F5E4C2A&0&000000"},
      "parents": [
        {"instanceId": "USB\\VID_174C&PID_55AA\\20230517000A3C",
         "description": "USB Attached SCSI (UAS) Mass Storage Device", "service": "UASPStor",
         "busReportedDesc": "ASM1153E", "address": 3},
        {"instanceId": "USB\\ROOT_HUB30\\4&1C3A3B0&0&0", "description": "USB Root Hub (USB 3.0)",
         "service": "USBHUB3", "hub": true},
        {"instanceId": "PCI\\VEN_8086&DEV_7AE0&SUBSYS_7D251462&REV_11\\3&11583659&0&A0",
         "description": "Intel(R) USB 3.20 eXtensible Host Controller - 1.20 (Microsoft)",
         "service": "USBXHCI"}
      ]
    },
    {
      "number": 4, "bus": "USB", "mediaType": "Unspecified",
      "model": "Generic Flash Disk USB Device", "serial": "B2F1C7D3", "firmware": "8.07",
      "location": "Integrated : Adapter 0 : Port 0",
      "size": 67108864000, "logicalSector": 512, "physicalSector": 512,
      "removable": true,
      "medium": {"repeatEvery": 8589934592, "oldData": true,
                 "speed": {"outerMBps": 38, "usbLimitMBps": 35, "accessMs": 0.5}},
      "partitionStyle": "MBR",
      "partitions": [
        {"type": "FAT32 XINT13", "offset": 1048576, "size": 67107815424, "letter": "G", "fs": "FAT32",
         "label": "USB DISK", "free": 67084566528}
      ],
      "descriptor": {"vendor": "Generic", "product": "Flash Disk", "revision": "8.07", "serial": "B2F1C7D3"},
      "parents": [
        {"instanceId": "USB\\VID_058F&PID_6387\\B2F1C7D3", "description": "USB Mass Storage Device",
         "service": "USBSTOR", "busReportedDesc": "Mass Storage", "address": 1},
        {"instanceId": "USB\\ROOT_HUB30\\4&1C3A3B0&0&0", "description": "USB Root Hub (USB 3.0)",
         "service": "USBHUB3", "hub": true},
        {"instanceId": "PCI\\VEN_8086&DEV_7AE0&SUBSYS_7D251462&REV_11\\3&11583659&0&A0",
         "description": "Intel(R) USB 3.20 eXtensible Host Controller - 1.20 (Microsoft)",
         "service": "USBXHCI"}
      ]
    },
    {
      "number": 5, "bus": "USB", "mediaType": "Unspecified",
      "model": "Generic- SD/MMC USB Device", "serial": "20121112761000000", "firmware": "1.00",
      "location": "Integrated : Adapter 0 : Port 0",
      "size": 31914983424, "logicalSector": 512, "physicalSector": 512,
      "removable": true,
      "medium": {"speed": {"outerMBps": 90, "usbLimitMBps": 35, "accessMs": 0.8}},
      "partitionStyle": "MBR",
      "partitions": [
        {"type": "FAT32 XINT13", "offset": 4194304, "size": 31910789120, "letter": "H", "fs": "FAT32",
         "label": "EOS_DIGITAL", "free": 12884901888, "isActive": true}
      ],
      "descriptor": {"vendor": "Generic-", "product": "SD/MMC", "revision": "1.00",
                     "serial": "20121112761000000"},
      "parents": [
        {"instanceId": "USB\\VID_0BDA&PID_0158\\20121112761000000", "description": "USB Mass Storage Device",
         "service": "USBSTOR", "busReportedDesc": "USB2.0-CRW", "address": 2},
        {"instanceId": "USB\\ROOT_HUB30\\4&1C3A3B0&0&0", "description": "USB Root Hub (USB 3.0)",
         "service": "USBHUB3", "hub": true},
        {"instanceId": "PCI\\VEN_8086&DEV_7AE0&SUBSYS_7D251462&REV_11\\3&11583659&0&A0",
         "description": "Intel(R) USB 3.20 eXtensible Host Controller - 1.20 (Microsoft)",
         "service": "USBXHCI"}
      ]
    }
  ]
})json";

}  // namespace

// Parses the scenario once, on the first call. C++ makes that initialization of the function-local
// static thread-safe, and every caller gets a reference to the same object, valid until the
// program exits. Malformed text would throw nlohmann::json::parse_error from that first call.
const nlohmann::json& demoScenario() {
  static const nlohmann::json scenario = nlohmann::json::parse(kDemo);
  return scenario;
}

}  // namespace kel::lab
