#pragma once
// The fixed knowledge from which a drive's brand, controller, link and wear are
// named: who makes which IDs, which model prefixes belong to which brand, and
// which S.M.A.R.T. attributes count down a drive's life. The tables are built
// once and never change, so any number of inspections may read them at once.

#include <cstdint>
#include <regex>
#include <span>
#include <string_view>

namespace kel::drives {

struct BrandPrefix {
  std::string_view prefix;  // upper case
  std::string_view brand;
};

// Tried in this order; the first prefix that matches names the brand.
std::span<const BrandPrefix> brandPrefixes();

// Each lookup returns an empty text for an ID it does not know.

// USB vendor IDs of bridge-chip and flash makers.
std::string_view usbVendorName(std::uint16_t vendorId);
// PCI vendor IDs of SSD makers, brands and controller makers alike.
std::string_view pciVendorName(std::uint16_t vendorId);
// A PCI vendor that sells controllers to many brands, so its ID names the
// controller rather than the drive's brand.
bool isControllerMaker(std::uint16_t vendorId);
// Controller chips by the PCI device ID their makers give them.
std::string_view controllerChip(std::uint16_t deviceId);
// Drive makers by the IEEE company ID inside a World Wide Name or an NVMe
// controller's IEEE field.
std::string_view ouiMaker(std::uint32_t oui);

struct LifeAttribute {
  int id;
  std::string_view source;  // shown as where the wear figure came from
};

// ATA attributes whose normalised value is the life left in percent, most
// trusted first.
std::span<const LifeAttribute> lifeAttributes();

// "Gen1" to "Gen6"; empty for any other generation.
std::string_view pcieGenerationName(std::int64_t generation);
// "SATA 1.5 Gb/s", "SATA 3 Gb/s", "SATA 6 Gb/s" for generations 1 to 3; empty
// otherwise.
std::string_view sataSpeedName(int generation);

// Names that Windows shows for a USB enclosure's bridge chip instead of the
// drive inside; matched at the start, ignoring case.
const std::regex& bridgeChipPattern();
// The vendor and product groups of a USB instance ID, ignoring case.
const std::regex& usbIdPattern();
// The vendor, device and optional subsystem groups of a PCI instance ID,
// ignoring case.
const std::regex& pciIdPattern();

}  // namespace kel::drives
