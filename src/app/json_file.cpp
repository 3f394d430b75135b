#include "app/json_file.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

namespace kel::app {
namespace {

namespace fs = std::filesystem;

// The C library's reason for the last failed call on the stream, which
// reports only that something failed.
std::string lastReason() {
  if (errno == 0) return "the write did not complete";
  return std::generic_category().message(errno);
}

std::string display(const fs::path& path) {
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

Result<void> replaceFile(const fs::path& path, std::string_view bytes) {
  fs::path temporary = path;
  temporary += ".tmp";
  const auto fail = [&](const std::string& reason) -> Result<void> {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return Error{
        .code = 0,
        .message = "Could not save " + display(path) + ": " + reason + " – nothing was changed."};
  };

  errno = 0;
  std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
  if (!file) return fail(lastReason());
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A full disk shows only when the buffer reaches the file.
  file.flush();
  if (!file) return fail(lastReason());
  file.close();
  if (file.fail()) return fail(lastReason());

  // The permissions are a courtesy to other users of the folder; the content
  // is saved without them.
  std::error_code ignored;
  using fs::perms;
  fs::permissions(temporary,
                  perms::owner_read | perms::owner_write | perms::group_read | perms::others_read,
                  ignored);
  // Replaces the old file in one step on both systems.
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) return fail(error.message());
  return {};
}

}  // namespace kel::app
