#pragma once
// The seam speaks UTF-8; Windows' wide functions speak UTF-16.

#include <string>
#include <string_view>

namespace kel::platform::win32 {

// Ill-formed input is not an error: it becomes U+FFFD, as Windows converts it.
std::wstring toUtf16(std::string_view text);
std::string toUtf8(std::wstring_view text);

}  // namespace kel::platform::win32
