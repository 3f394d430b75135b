#pragma once

#include <string>

#include "platform/platform.h"

namespace kel::app {

// Opens the default browser on `url` without waiting; a failure to start is
// ignored (the page stays reachable at its address).
void openBrowser(platform::Processes& processes, const std::string& url);

}  // namespace kel::app
