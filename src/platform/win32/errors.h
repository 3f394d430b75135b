#pragma once
// The one place where a failed Win32 call becomes a kel::Error.

#include <cstdint>

#include "platform/result.h"

namespace kel::platform::win32 {

// A Win32 error number (GetLastError) with the system's text for it, without
// the line end FormatMessageW puts after it.
Error systemError(std::uint32_t code);

// A CONFIGRET from the configuration manager. The code stays the CONFIGRET; the
// text is the system's text for the Win32 error it corresponds to.
Error configError(std::uint32_t configRet);

}  // namespace kel::platform::win32
