/*
 * Builds the scenario entry for the lab stick. The same serial goes into the drive and into its
 * USB descriptor, and the size is 64 MiB, 67108864 bytes.
 */
#include "testing/lab_stick.h"

namespace kel::testing {

nlohmann::json labStick(const std::string& serial) {
  return {{"number", 2},
          {"bus", "USB"},
          {"model", "Lab Stick USB Device"},
          {"serial", serial},
          {"size", 64 * 1024 * 1024},
          {"removable", true},
          {"descriptor", {{"vendor", "Lab"}, {"product", "Stick"}, {"serial", serial}}}};
}

}  // namespace kel::testing
