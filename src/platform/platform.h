#pragma once
// The platform seam: everything the engine asks of the operating system, at the
// level of the Windows calls and in Windows numbers on every backend (control
// codes, CreateFileW arguments, Win32 error codes with their English texts,
// Windows paths such as "\\.\PhysicalDrive3"). The engine builds every request
// buffer and reads every answer itself; a backend only carries a request out.
//
// Contracts shared by all services:
// - Every service may be called from any thread at the same time. One Handle
//   is used by one worker at a time.
// - A failure is an Error whose `code` is the Win32 error number (CONFIGRET for
//   DeviceTree) and whose `message` is the system's text without a line end.
// - A call may block for as long as the device or process blocks; backends add
//   no time limits of their own. Limits, retries and fallbacks live in the
//   engine.
// - Strings are UTF-8; the Windows backend converts to UTF-16.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kel::platform {

// CreateFileW arguments, in Windows values.
struct OpenMode {
  std::uint32_t access = 0;       // 0, 0x80000000 read, 0x40000000 write, 0xC0000000 both
  std::uint32_t share = 3;        // 1 read, 2 write, 4 delete
  std::uint32_t disposition = 3;  // 2 CREATE_ALWAYS, 3 OPEN_EXISTING
  std::uint32_t flags = 0;        // 0x20000000 no buffering, 0x80000000 write-through
};

// One open handle. Destroying it closes it (CloseHandle), so a handle is closed
// on every way out of the function that opened it.
class Handle {
 public:
  virtual ~Handle() = default;
  // SetFilePointerEx to an absolute offset from the start.
  virtual Result<void> seek(std::uint64_t offset) = 0;
  // One ReadFile; returns the bytes moved (0 at the end of the medium).
  virtual Result<std::uint32_t> read(std::span<std::byte> into) = 0;
  // One WriteFile; returns the bytes moved.
  virtual Result<std::uint32_t> write(std::span<const std::byte> from) = 0;
  // FlushFileBuffers.
  virtual Result<void> flush() = 0;
  // One synchronous DeviceIoControl. An empty span is passed as a null pointer
  // with length 0. Returns the byte count the driver reported.
  virtual Result<std::uint32_t> control(std::uint32_t code, std::span<const std::byte> in,
                                        std::span<std::byte> out) = 0;
};

// The object namespace: physical drives, volumes, hub interfaces.
class Devices {
 public:
  virtual ~Devices() = default;
  virtual Result<std::unique_ptr<Handle>> open(std::string_view path, const OpenMode& mode) = 0;
  // FindFirstVolumeW / FindNextVolumeW, names as Windows gives them
  // ("\\?\Volume{GUID}\", with the trailing backslash).
  virtual Result<std::vector<std::string>> volumeNames() = 0;
};

// Configuration manager device nodes. Error codes are CONFIGRET values.
using DevNode = std::uint32_t;
struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
};

class DeviceTree {
 public:
  virtual ~DeviceTree() = default;
  virtual Result<DevNode> locate(std::string_view instanceId) = 0;  // CM_Locate_DevNodeW(…, 0)
  virtual Result<DevNode> parent(DevNode node) = 0;                 // CM_Get_Parent
  virtual Result<std::string> instanceId(DevNode node) = 0;         // CM_Get_Device_IDW
  // CM_Get_DevNode_Registry_PropertyW: the raw bytes (REG_SZ as UTF-16LE with its
  // terminating zero, REG_DWORD as 4 little-endian bytes).
  virtual Result<std::vector<std::byte>> property(DevNode node, std::uint32_t drp) = 0;
  // CM_Get_Device_Interface_ListW for a class and a device instance ID.
  virtual Result<std::vector<std::string>> interfacePaths(const Guid& interfaceClass,
                                                          std::string_view deviceId) = 0;
};

// A program started with a hidden window and CREATE_NO_WINDOW, never through a
// command interpreter: the arguments reach the program as separate items.
struct Launch {
  std::string program;             // "powershell.exe", "net", "rundll32", a full path
  std::vector<std::string> args;
  std::string folder;              // working folder; empty = inherited
  bool wait = true;                // false = start and do not wait
  bool mergeErrors = false;        // standard error joins standard output
  // Kill the process when it runs longer than this (on the seam's clock).
  std::optional<std::chrono::milliseconds> limit;
};

struct Finished {
  int exitCode = 0;
  bool killed = false;   // ended by `limit`
  std::string output;    // standard output (and standard error when merged)
};

class Processes {
 public:
  virtual ~Processes() = default;
  // The error means the program could not be started. For `wait` = false the
  // result is returned as soon as the process runs, with an empty output.
  virtual Result<Finished> run(const Launch& launch) = 0;
};

// Dialogs and shell services of the desktop session.
class Desktop {
 public:
  virtual ~Desktop() = default;
  // MessageBoxW with Yes/No and a warning icon; true for Yes.
  virtual bool askYesNo(std::string_view title, std::string_view text) = 0;
  // MessageBoxW with OK and an error icon, titled with the product name.
  virtual void showError(std::string_view title, std::string_view text) = 0;
  // Puts text on the clipboard; false when the clipboard was busy.
  virtual bool copyText(std::string_view text) = 0;
  // ShellExecuteW(NULL, "runas", executable, NULL, NULL, SW_SHOWNORMAL);
  // the raw result, greater than 32 when the elevated copy was started.
  virtual std::intptr_t runElevated(std::string_view executable) = 0;
};

// An open printer; destroying it is ClosePrinter.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  virtual Result<void> startDocument(std::string_view name, std::string_view dataType) = 0;
  virtual void startPage() = 0;
  virtual Result<std::uint32_t> write(std::span<const std::byte> bytes) = 0;  // bytes accepted
  virtual void endPage() = 0;
  virtual void endDocument() = 0;
};

class Spooler {
 public:
  virtual ~Spooler() = default;
  virtual Result<std::unique_ptr<PrintJob>> openPrinter(std::string_view name) = 0;
};

// The process and its surroundings.
class Host {
 public:
  virtual ~Host() = default;
  // The running executable, links resolved; empty when unknown.
  virtual std::optional<std::string> executablePath() = 0;
  // The current user's folder for temporary files.
  virtual std::string tempFolder() = 0;
  virtual std::optional<std::string> homeFolder() = 0;
  // The user's folder for application data that follows a roaming profile:
  // the known folder RoamingAppData on Windows (the folder APPDATA names);
  // $XDG_DATA_HOME, else ~/.local/share, on Linux. Empty when unknown.
  virtual std::optional<std::string> roamingFolder() = 0;
  virtual std::optional<std::string> environment(std::string_view name) = 0;
  // Empty when the system does not tell.
  virtual std::string hostName() = 0;
  // Cryptographically secure random bytes.
  virtual void secureRandom(std::span<std::byte> into) = 0;
  // Ends the process with this status at once, without running destructors.
  [[noreturn]] virtual void exitProcess(int status) = 0;
};

// Ends the process through `host`. Calls through the virtual function are not
// known to the compiler as not returning; this one is, and a backend that
// breaks the contract still cannot return into the caller.
[[noreturn]] inline void exitProcess(Host& host, int status) {
  host.exitProcess(status);
  std::abort();
}

// Every wait, time limit and time stamp of the engine goes through this clock,
// so tests can run hour-long limits on a manual or scaled clock.
class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint now() = 0;                                   // for limits and speeds
  virtual std::chrono::system_clock::time_point wallNow() = 0;   // for records
  virtual void sleepFor(std::chrono::nanoseconds duration) = 0;
  // With `lock` held: waits on `wakeup` until `ready()` holds or `deadline`
  // passes on this clock. Returns ready(). Whoever changes what `ready` reads
  // notifies `wakeup` under the same mutex.
  virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wakeup,
                         TimePoint deadline, const std::function<bool()>& ready) = 0;
};

// The whole seam, handed to the engine at construction. The services outlive
// the engine objects that use them.
struct Platform {
  Devices& devices;
  DeviceTree& deviceTree;
  Processes& processes;
  Desktop& desktop;
  Spooler& spooler;
  Host& host;
  Clock& clock;
};

}  // namespace kel::platform
