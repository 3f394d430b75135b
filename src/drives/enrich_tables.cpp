/*
 * Constant lookup tables for the drive enrichment: brand prefixes, USB and PCI vendor IDs,
 * controller makers and chips, WWN OUIs, life attributes, and PCIe and SATA speed names, together
 * with the three ID patterns. Each accessor does a linear search over a small constexpr array, or
 * hands back a span over it. A miss returns an empty view, which callers treat as "unknown". The
 * regexes are function-local statics, built once on first use.
 */
#include "drives/enrich_tables.h"

#include <algorithm>

namespace kel::drives {
namespace {

// One ID-to-name row; the names point at string literals, so returned views never dangle.
template <class Id>
struct Named {
  Id id;
  std::string_view name;
};

// Linear search that returns the first row with the ID, or an empty view when none matches.
template <class Id, std::size_t kSize>
std::string_view nameOf(const Named<Id> (&table)[kSize], Id id) {
  const auto found = std::find_if(std::begin(table), std::end(table),
                                  [id](const Named<Id>& row) { return row.id == id; });
  return found == std::end(table) ? std::string_view{} : found->name;
}

// Prefixes are upper case because brandFromModel upper-cases the model first. Order is
// significant, since the earliest row that starts the name wins. Prefixes of three characters or
// fewer, such as ST, TS or HP, only match at the very start of the name.
constexpr BrandPrefix kBrandPrefixes[] = {
    {"SAMSUNG", "Samsung"},
    {"MZ", "Samsung"},
    {"CRUCIAL", "Crucial"},
    {"CT", "Crucial"},
    {"MICRON", "Micron"},
    {"MTFD", "Micron"},
    {"KINGSTON", "Kingston"},
    {"SA400", "Kingston"},
    {"SKC", "Kingston"},
    {"SNV", "Kingston"},
    {"SUV", "Kingston"},
    {"SV300", "Kingston"},
    {"SEDC", "Kingston"},
    {"WESTERN DIGITAL", "Western Digital"},
    {"WDC", "Western Digital"},
    {"WD", "Western Digital"},
    {"SANDISK", "SanDisk"},
    {"SDSSD", "SanDisk"},
    {"SEAGATE", "Seagate"},
    {"ZA", "Seagate"},
    {"ST", "Seagate"},
    {"INTEL", "Intel"},
    {"SSDSC", "Intel"},
    {"SSDPE", "Intel"},
    {"KIOXIA", "Kioxia"},
    {"TOSHIBA", "Toshiba"},
    {"THNSN", "Toshiba"},
    {"KXG", "Toshiba/Kioxia"},
    {"SK HYNIX", "SK hynix"},
    {"SKHYNIX", "SK hynix"},
    {"HFS", "SK hynix"},
    {"HFM", "SK hynix"},
    {"ADATA", "ADATA"},
    {"XPG", "ADATA (XPG)"},
    {"LEXAR", "Lexar"},
    {"TRANSCEND", "Transcend"},
    {"TS", "Transcend"},
    {"PNY", "PNY"},
    {"T-FORCE", "Team Group"},
    {"TEAM", "Team Group"},
    {"PATRIOT", "Patriot"},
    {"SPCC", "Silicon Power"},
    {"SILICON POWER", "Silicon Power"},
    {"NETAC", "Netac"},
    {"HIKVISION", "Hikvision"},
    {"HS-SSD", "Hikvision"},
    {"GIGABYTE", "Gigabyte"},
    {"GP-", "Gigabyte"},
    {"CORSAIR", "Corsair"},
    {"FORCE MP", "Corsair"},
    {"SABRENT", "Sabrent"},
    {"INLAND", "Inland"},
    {"MUSHKIN", "Mushkin"},
    {"MKN", "Mushkin"},
    {"APACER", "Apacer"},
    {"LITEON", "Lite-On"},
    {"LITE-ON", "Lite-On"},
    {"PLEXTOR", "Plextor"},
    {"SSSTC", "SSSTC"},
    {"KLEVV", "KLEVV"},
    {"OCZ", "OCZ"},
    {"FANXIANG", "Fanxiang"},
    {"KINGSPEC", "KingSpec"},
    {"VERBATIM", "Verbatim"},
    {"ZHITAI", "ZhiTai"},
    {"ACER", "Acer"},
    {"MSI", "MSI"},
    {"HP", "HP"},
    {"LENOVO", "Lenovo"},
    {"DELL", "Dell"},
    {"BIWIN", "Biwin"},
};

// Keyed by USB vendor ID; two IDs map to Toshiba.
constexpr Named<std::uint16_t> kUsbVendors[] = {
    {0x174C, "ASMedia"},
    {0x152D, "JMicron"},
    {0x0BDA, "Realtek"},
    {0x2109, "VIA Labs"},
    {0x05E3, "Genesys Logic"},
    {0x13FD, "Initio"},
    {0x1F75, "Innostor"},
    {0x0480, "Toshiba"},
    {0x1058, "Western Digital"},
    {0x04E8, "Samsung"},
    {0x0781, "SanDisk"},
    {0x0BC2, "Seagate"},
    {0x058F, "Alcor Micro"},
    {0x090C, "Silicon Motion"},
    {0x13FE, "Phison"},
    {0x8564, "Transcend"},
    {0x0930, "Toshiba"},
    {0x048D, "ITE Tech"},
    {0x7825, "Other World Computing"},
    {0x125F, "ADATA"},
    {0x0951, "Kingston"},
};

// Keyed by PCI vendor ID; every controller maker listed below also has a name here.
constexpr Named<std::uint16_t> kPciVendors[] = {
    {0x144D, "Samsung"},         {0x1987, "Phison"},
    {0x126F, "Silicon Motion"},  {0x1E4B, "Maxio"},
    {0x10EC, "Realtek"},         {0x1DBE, "InnoGrit"},
    {0x1B4B, "Marvell"},         {0x15B7, "SanDisk / Western Digital"},
    {0x1179, "Toshiba"},         {0x1E0F, "Kioxia"},
    {0x1344, "Micron"},          {0xC0A9, "Micron / Crucial"},
    {0x1C5C, "SK hynix"},        {0x8086, "Intel"},
    {0x2646, "Kingston"},        {0x1CC1, "ADATA"},
    {0x1BB1, "Seagate"},         {0x1E49, "YMTC"},
    {0x1D97, "Longsys (Lexar)"}, {0x1C5F, "Memblaze"},
    {0x1CC4, "Union Memory"},    {0x1F40, "Netac"},
};

// Vendor IDs whose devices are identified as the controller chip itself rather than as a drive
// brand.
constexpr std::uint16_t kControllerMakers[] = {0x1987, 0x126F, 0x1E4B, 0x10EC, 0x1DBE, 0x1B4B};

// Keyed by device ID alone, so a brand's own vendor ID next to one of these device IDs still finds
// the chip, which fillPciController marks as likely.
constexpr Named<std::uint16_t> kControllerChips[] = {
    {0x5012, "Phison PS5012-E12"},     {0x5013, "Phison PS5013-E13T"},
    {0x5016, "Phison PS5016-E16"},     {0x5018, "Phison PS5018-E18"},
    {0x5019, "Phison PS5019-E19T"},    {0x5021, "Phison PS5021-E21T"},
    {0x5026, "Phison PS5026-E26"},     {0x2262, "Silicon Motion SM2262"},
    {0x2263, "Silicon Motion SM2263"}, {0x1202, "Maxio MAP1202"},
    {0x1602, "Maxio MAP1602"},
};

// 24-bit OUIs held in 32 bits, matched against the OUI parsed from a World Wide Name or NVMe IEEE
// ID.
constexpr Named<std::uint32_t> kOuiMakers[] = {
    {0x002538, "Samsung"},  {0x00A075, "Micron / Crucial"}, {0x0014EE, "Western Digital"},
    {0x001B44, "SanDisk"},  {0x000C50, "Seagate"},          {0x5CD2E4, "Intel"},
    {0x0026B7, "Kingston"}, {0x000039, "Toshiba"},          {0xACE42E, "SK hynix"},
    {0x8CE38E, "Kioxia"},
};

// Row order is the priority lifeFromAttrs uses; the first attribute with a usable value sets the
// wear.
constexpr LifeAttribute kLifeAttributes[] = {
    {231, "SMART #231 SSD life left"},  {233, "SMART #233 media wearout"},
    {177, "SMART #177 wear leveling"},  {202, "SMART #202 lifetime remaining"},
    {169, "SMART #169 remaining life"},
};

// Generations 1 to 6 only; any other number gives an empty name, which stops fillPcieLink from
// writing a link.
constexpr Named<std::int64_t> kPcieGenerations[] = {
    {1, "Gen1"}, {2, "Gen2"}, {3, "Gen3"}, {4, "Gen4"}, {5, "Gen5"}, {6, "Gen6"},
};

// SATA generations 1 to 3; fillSataLink strips the "SATA " prefix when it shows the current speed.
constexpr Named<int> kSataSpeeds[] = {
    {1, "SATA 1.5 Gb/s"},
    {2, "SATA 3 Gb/s"},
    {3, "SATA 6 Gb/s"},
};

}  // namespace

// The span covers a static array, so it stays valid for the life of the program.
std::span<const BrandPrefix> brandPrefixes() { return kBrandPrefixes; }

std::string_view usbVendorName(std::uint16_t vendorId) { return nameOf(kUsbVendors, vendorId); }

std::string_view pciVendorName(std::uint16_t vendorId) { return nameOf(kPciVendors, vendorId); }

bool isControllerMaker(std::uint16_t vendorId) {
  return std::find(std::begin(kControllerMakers), std::end(kControllerMakers), vendorId) !=
         std::end(kControllerMakers);
}

std::string_view controllerChip(std::uint16_t deviceId) {
  return nameOf(kControllerChips, deviceId);
}

std::string_view ouiMaker(std::uint32_t oui) { return nameOf(kOuiMakers, oui); }

std::span<const LifeAttribute> lifeAttributes() { return kLifeAttributes; }

std::string_view pcieGenerationName(std::int64_t generation) {
  return nameOf(kPcieGenerations, generation);
}

std::string_view sataSpeedName(int generation) { return nameOf(kSataSpeeds, generation); }

// Built once on first call; the language guarantees that this first initialisation happens only
// once, even with concurrent callers.
const std::regex& bridgeChipPattern() {
  static const std::regex pattern(
      R"(^(ASMT|ASMEDIA|JMICRON|JMS\d|REALTEK|RTL9210|USB ?3|EXT(ERNAL)? HARD|GENERIC|VLI|INITIO|ORICO|UGREEN))",
      std::regex::icase);
  return pattern;
}

const std::regex& usbIdPattern() {
  // Group 1 captures the vendor ID and group 2 the product ID.
  static const std::regex pattern(R"(VID_([0-9A-F]{4})&PID_([0-9A-F]{4}))", std::regex::icase);
  return pattern;
}

// Group 1 captures the vendor ID and group 2 the device ID; the subsystem is optional and, when
// present, lands in groups 3 and 4.
const std::regex& pciIdPattern() {
  static const std::regex pattern(
      R"(VEN_([0-9A-F]{4})&DEV_([0-9A-F]{4})(?:&SUBSYS_([0-9A-F]{4})([0-9A-F]{4}))?)",
      std::regex::icase);
  return pattern;
}

}  // namespace kel::drives
