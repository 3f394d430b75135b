#include "platform/win32/command_line.h"

namespace kel::platform::win32 {
namespace {

bool needsQuotes(std::string_view argument) {
  return argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

// Backslashes are literal except in front of a quote, where each pair stands for
// one backslash and an odd one escapes the quote. So backslashes are doubled
// exactly where a quote follows them, including the closing quote.
void appendQuoted(std::string& line, std::string_view argument) {
  if (!needsQuotes(argument)) {
    line += argument;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (const char character : argument) {
    if (character == '\\') {
      ++backslashes;
      continue;
    }
    if (character == '"') {
      line.append(backslashes * 2 + 1, '\\');
    } else {
      line.append(backslashes, '\\');
    }
    backslashes = 0;
    line += character;
  }
  line.append(backslashes * 2, '\\');
  line += '"';
}

}  // namespace

std::string commandLine(std::string_view program, const std::vector<std::string>& args) {
  std::string line;
  if (program.find_first_of(" \t") != std::string_view::npos) {
    line.append(1, '"').append(program).append(1, '"');
  } else {
    line.append(program);
  }
  for (const std::string& argument : args) {
    line += ' ';
    appendQuoted(line, argument);
  }
  return line;
}

}  // namespace kel::platform::win32
