#pragma once
// Message boxes, the clipboard and the elevation prompt of the desktop session.

#include "platform/platform.h"

namespace kel::platform::win32 {

class Win32Desktop final : public Desktop {
 public:
  bool askYesNo(std::string_view title, std::string_view text) override;
  void showError(std::string_view title, std::string_view text) override;
  bool copyText(std::string_view text) override;
  std::intptr_t runElevated(std::string_view executable) override;
};

}  // namespace kel::platform::win32
