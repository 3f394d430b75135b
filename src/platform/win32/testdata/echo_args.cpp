// Writes each argument it was given as UTF-8 on a line of its own, as the C
// runtime split its command line, so a test can see whether the arguments
// arrived intact.

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, argument.data(), length, nullptr, nullptr);
    argument.pop_back();
    output += argument + "\n";
  }
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), output.data(), static_cast<DWORD>(output.size()),
            &written, nullptr);
  return 0;
}
