/*
 * Hands the address to rundll32's url.dll FileProtocolHandler without waiting, and ignores the
 * result.
 */
#include "app/browser.h"

namespace kel::app {

void openBrowser(platform::Processes& processes, const std::string& url) {
  (void)processes.run({.program = "rundll32",
                       .args = {"url.dll,FileProtocolHandler", url},
                       .wait = false});
}

}  // namespace kel::app
