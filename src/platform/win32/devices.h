#pragma once
// Drives, volumes, hubs and files through CreateFileW.

#include "platform/platform.h"

namespace kel::platform::win32 {

class Win32Devices final : public Devices {
 public:
  Result<std::unique_ptr<Handle>> open(std::string_view path, const OpenMode& mode) override;
  Result<std::vector<std::string>> volumeNames() override;
};

}  // namespace kel::platform::win32
