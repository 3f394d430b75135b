/*
 * Opens a spooler printer by name and gives its handle to a Win32PrintJob. That object owns the
 * handle and closes it when it is destroyed. The caller drives the job in order through
 * startDocument, startPage, write, endPage and endDocument. Each call forwards to the matching
 * winspool function.
 */
#include "platform/win32/spooler.h"

#include <windows.h>

#include <winspool.h>

#include <algorithm>

#include "platform/win32/errors.h"
#include "platform/win32/utf16.h"

namespace kel::platform::win32 {
namespace {

class Win32PrintJob final : public PrintJob {
 public:
  explicit Win32PrintJob(HANDLE printer) : m_printer(printer) {}
  // The printer is closed even when no document was ever started.
  ~Win32PrintJob() override { ClosePrinter(m_printer); }
  Win32PrintJob(const Win32PrintJob&) = delete;
  Win32PrintJob& operator=(const Win32PrintJob&) = delete;

  // documentName and type outlive the StartDocPrinterW call, which keeps the pointers stored in
  // info valid while it runs.
  Result<void> startDocument(std::string_view name, std::string_view dataType) override {
    std::wstring documentName = toUtf16(name);
    std::wstring type = toUtf16(dataType);
    DOC_INFO_1W info{};
    info.pDocName = documentName.data();
    info.pOutputFile = nullptr;
    info.pDatatype = type.data();
    // Level 1 tells the spooler that the buffer holds a DOC_INFO_1W.
    if (StartDocPrinterW(m_printer, 1, reinterpret_cast<BYTE*>(&info)) == 0) {
      return systemError(GetLastError());
    }
    return {};
  }

  void startPage() override { StartPagePrinter(m_printer); }

  Result<std::uint32_t> write(std::span<const std::byte> bytes) override {
    DWORD written = 0;
    // WritePrinter takes a non-const pointer but only reads the bytes.
    void* data = const_cast<std::byte*>(bytes.data());
    // A span longer than MAXDWORD is clamped, so only its first part is sent and the caller must
    // write the rest.
    const auto length = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
    if (!WritePrinter(m_printer, data, length, &written)) return systemError(GetLastError());
    // The count returned can be smaller than the length given, and it is passed back as is.
    return written;
  }

  void endPage() override { EndPagePrinter(m_printer); }
  void endDocument() override { EndDocPrinter(m_printer); }

 private:
  HANDLE m_printer;
};

}  // namespace

Result<std::unique_ptr<PrintJob>> Win32Spooler::openPrinter(std::string_view name) {
  std::wstring printerName = toUtf16(name);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName.data(), &printer, nullptr)) return systemError(GetLastError());
  // The derived pointer is converted to unique_ptr<PrintJob> so the Result holds the base type.
  return std::unique_ptr<PrintJob>(std::make_unique<Win32PrintJob>(printer));
}

}  // namespace kel::platform::win32
