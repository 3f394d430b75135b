/*
 * Gives the fixed English text for each Win32 error number listed in the header. Any other number
 * gets a numbered fallback.
 */
#include "platform/win_errors.h"

#include <array>
#include <utility>

namespace kel::win {

std::string errorText(std::uint32_t code) {
  // The array's size must equal the number of entries listed. The codes are the header's
  // constants, so a text stays tied to its number even if the header's order changes.
  static constexpr std::array<std::pair<std::uint32_t, const char*>, 19> kTexts{{
      {kErrorInvalidFunction, "Incorrect function."},
      {kErrorFileNotFound, "The system cannot find the file specified."},
      {kErrorPathNotFound, "The system cannot find the path specified."},
      {kErrorAccessDenied, "Access is denied."},
      {kErrorWriteProtect, "The media is write protected."},
      {kErrorNotReady, "The device is not ready."},
      {kErrorCrc, "Data error (cyclic redundancy check)."},
      {kErrorSectorNotFound, "The drive cannot find the sector requested."},
      {kErrorWriteFault, "The system cannot write to the specified device."},
      {kErrorReadFault, "The system cannot read from the specified device."},
      {kErrorGenFailure, "A device attached to the system is not functioning."},
      {kErrorSharingViolation,
       "The process cannot access the file because it is being used by another process."},
      {kErrorNotSupported, "The request is not supported."},
      {kErrorInvalidParameter, "The parameter is incorrect."},
      {kErrorSemTimeout, "The semaphore timeout period has expired."},
      {kErrorInsufficientBuffer, "The data area passed to a system call is too small."},
      {kErrorNoSuchDevice, "A device which does not exist was specified."},
      {kErrorIoDevice,
       "The request could not be performed because of an I/O device error."},
      {kErrorDeviceNotConnected, "The device is not connected."},
  }};
  // A linear search over the table. Codes are unique, so the first match is the only one.
  for (const auto& [known, text] : kTexts) {
    if (known == code) return text;
  }
  // For example, code 4 is not in the table, so the answer is "Error 4.".
  return "Error " + std::to_string(code) + ".";
}

}  // namespace kel::win
