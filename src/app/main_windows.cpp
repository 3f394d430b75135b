// The Windows program. It has no window of its own: it serves the page on
// 127.0.0.1 and opens the browser, so it is linked as a GUI program and no
// console appears. It takes no options.

#include <windows.h>

#include "app/startup.h"
#include "platform/win32/listen_socket.h"
#include "platform/win32/win32_platform.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  kel::platform::win32::Win32Platform system;
  kel::platform::Platform platform = system.platform();
  kel::app::StartOptions options;
  options.listenSocketOptions = kel::platform::win32::exclusiveListenSocket;
  return kel::app::runProgram(platform, options);
}
