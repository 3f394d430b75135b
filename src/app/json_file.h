#pragma once
// Files the engine rewrites whole (the settings, later the health snapshots,
// the performance history and the TRIM note): the new content is written
// beside the file and renamed over it, so a crash or a full disk leaves the
// old file or the new one, never a part of either.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/result.h"

namespace kel::app {

// Replaces the file at `path` with `bytes`, readable by all and writable by
// the owner (0644). The bytes go to `path` + ".tmp" first, so each file needs
// one writer at a time (every such file has a lock of its own). On failure
// the error says why, the file at `path` is as it was and no temporary file
// is left behind.
Result<void> replaceFile(const std::filesystem::path& path, std::string_view bytes);

// The form of every JSON file in the data folder: two spaces of indentation,
// keys in the value's own order (sorted for nlohmann::json). Texts that are
// not UTF-8 are written with replacement characters rather than refused.
template <class Json>
Result<void> writeJsonFile(const std::filesystem::path& path, const Json& value) {
  return replaceFile(path, value.dump(2, ' ', false, Json::error_handler_t::replace));
}

}  // namespace kel::app
