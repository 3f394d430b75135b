#pragma once
// The whole seam on Windows: every service of the win32 backend and the real
// clock, owned by one object that lives as long as the program.

#include "platform/clocks.h"
#include "platform/platform.h"
#include "platform/win32/desktop.h"
#include "platform/win32/device_tree.h"
#include "platform/win32/devices.h"
#include "platform/win32/host.h"
#include "platform/win32/processes.h"
#include "platform/win32/spooler.h"

namespace kel::platform::win32 {

class Win32Platform {
 public:
  Win32Platform() = default;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  // Valid as long as this object lives.
  Platform platform();

 private:
  RealClock m_clock;
  Win32Devices m_devices;
  Win32DeviceTree m_deviceTree;
  Win32Processes m_processes{m_clock};
  Win32Desktop m_desktop;
  Win32Spooler m_spooler;
  Win32Host m_host;
};

}  // namespace kel::platform::win32
