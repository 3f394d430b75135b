#include "platform/win32/processes.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

#include "platform/win32/command_line.h"
#include "platform/win32/errors.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/utf16.h"

namespace kel::platform::win32 {
namespace {

// The status a program ended by its time limit reports.
constexpr UINT kKilledExitCode = 1;

struct Started {
  OwnedHandle process;
  OwnedHandle thread;
};

// The handles of the child's standard input, output and error.
struct StandardHandles {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  HANDLE error = nullptr;
};

class InheritList {
 public:
  // Only these handles are inherited; they must be inheritable and distinct.
  explicit InheritList(std::span<HANDLE> handles) : m_handles(handles) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    m_storage.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    m_list = list;
    m_ready = UpdateProcThreadAttribute(m_list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                        m_handles.data(), m_handles.size_bytes(), nullptr, nullptr);
  }
  ~InheritList() {
    if (m_list != nullptr) DeleteProcThreadAttributeList(m_list);
  }
  InheritList(const InheritList&) = delete;
  InheritList& operator=(const InheritList&) = delete;

  bool ready() const { return m_ready; }
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return m_list; }

 private:
  std::span<HANDLE> m_handles;
  std::vector<std::byte> m_storage;
  LPPROC_THREAD_ATTRIBUTE_LIST m_list = nullptr;
  bool m_ready = false;
};

// With `standard` null the child inherits nothing and gets no standard handles.
Result<Started> start(const Launch& launch, const StandardHandles* standard) {
  std::wstring line = toUtf16(commandLine(launch.program, launch.args));
  const std::wstring folder = toUtf16(launch.folder);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup.StartupInfo);
  startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
  startup.StartupInfo.wShowWindow = SW_HIDE;
  DWORD flags = CREATE_NO_WINDOW;

  std::array<HANDLE, 2> inherited{};
  std::unique_ptr<InheritList> inheritList;
  if (standard != nullptr) {
    startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = standard->input;
    startup.StartupInfo.hStdOutput = standard->output;
    startup.StartupInfo.hStdError = standard->error;
    // NUL serves as input and, unless merged, as standard error: two distinct handles.
    inherited = {standard->input, standard->output};
    inheritList = std::make_unique<InheritList>(inherited);
    if (!inheritList->ready()) return systemError(GetLastError());
    startup.StartupInfo.cb = sizeof(startup);
    startup.lpAttributeList = inheritList->get();
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }

  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, standard != nullptr, flags, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &info)) {
    return systemError(GetLastError());
  }
  return Started{OwnedHandle(info.hProcess), OwnedHandle(info.hThread)};
}

DWORD millisecondsUntil(Clock& clock, Clock::TimePoint deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock.now()).count();
  return static_cast<DWORD>(std::clamp<decltype(left)>(left, 0, INFINITE - 1));
}

// Waits for the process, ending it when the limit passes. True when it was ended.
bool waitWithLimit(Clock& clock, HANDLE process, std::optional<std::chrono::milliseconds> limit) {
  if (!limit) {
    WaitForSingleObject(process, INFINITE);
    return false;
  }
  const Clock::TimePoint deadline = clock.now() + *limit;
  while (WaitForSingleObject(process, millisecondsUntil(clock, deadline)) == WAIT_TIMEOUT) {
    if (clock.now() < deadline) continue;
    // Fails when the process ended on its own in the meantime: then it was not killed.
    const bool killed = TerminateProcess(process, kKilledExitCode);
    WaitForSingleObject(process, INFINITE);
    return killed;
  }
  return false;
}

}  // namespace

Result<Finished> Win32Processes::run(const Launch& launch) {
  if (!launch.wait) {
    Result<Started> started = start(launch, nullptr);
    if (!started) return started.error();
    return Finished{};
  }

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return systemError(GetLastError());
  OwnedHandle outputRead(readEnd);
  OwnedHandle outputWrite(writeEnd);
  // Our end must not be inherited, or the pipe would not end with the child.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  OwnedHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                              nullptr));
  if (!nul.valid()) return systemError(GetLastError());

  const StandardHandles standard{nul.get(), writeEnd, launch.mergeErrors ? writeEnd : nul.get()};
  Result<Started> started = start(launch, &standard);
  // The child holds its own copies now; ours would keep the pipe from ending.
  outputWrite.reset();
  nul.reset();
  if (!started) return started.error();

  Finished finished;
  // Read while the program runs, so a full pipe never stops it.
  std::thread reader([&output = finished.output, readEnd] {
    std::vector<char> chunk(64 * 1024);
    DWORD moved = 0;
    while (ReadFile(readEnd, chunk.data(), static_cast<DWORD>(chunk.size()), &moved, nullptr) &&
           moved > 0) {
      output.append(chunk.data(), moved);
    }
  });
  finished.killed = waitWithLimit(m_clock, started->process.get(), launch.limit);
  reader.join();

  DWORD exitCode = 0;
  GetExitCodeProcess(started->process.get(), &exitCode);
  finished.exitCode = static_cast<int>(exitCode);
  return finished;
}

}  // namespace kel::platform::win32
