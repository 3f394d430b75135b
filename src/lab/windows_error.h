#pragma once
// A Win32 failure as the seam reports it: the number and the system's text.

#include <cstdint>

#include "platform/result.h"
#include "platform/win_errors.h"

namespace kel::lab {

inline Error windowsError(std::uint32_t code) { return Error{code, win::errorText(code)}; }

}  // namespace kel::lab
