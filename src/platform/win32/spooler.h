#pragma once
// RAW print jobs through the Windows spooler (winspool).

#include "platform/platform.h"

namespace kel::platform::win32 {

class Win32Spooler final : public Spooler {
 public:
  Result<std::unique_ptr<PrintJob>> openPrinter(std::string_view name) override;
};

}  // namespace kel::platform::win32
