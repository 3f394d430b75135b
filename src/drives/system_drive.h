#pragma once
// Which physical drive holds the running Windows.

#include "platform/platform.h"

namespace kel::drives {

// The number of the drive that holds the system volume (the SystemDrive
// variable, "C:" when it is empty), asked of the volume itself; -1 when the
// volume cannot be opened or does not tell.
int windowsDiskNumber(platform::Devices& devices, platform::Host& host);

}  // namespace kel::drives
