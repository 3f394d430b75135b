#pragma once
// The page, its script and the icons, compiled into the executable.

#include <map>
#include <string_view>

namespace kel::app {

// Keyed by "index.html", "res/icon.ico", "res/icon-256.png", "res/qrcode.js".
const std::map<std::string_view, std::string_view>& embeddedFiles();

}  // namespace kel::app
