#pragma once
// How a request names a drive, and the checks every drive request passes
// before anything is done.

#include <optional>
#include <string_view>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "drives/disk.h"
#include "drives/disk_list.h"
#include "platform/result.h"

namespace kel::app {

inline constexpr const char* kNoDrive = "No drive was specified – nothing was done.";
inline constexpr const char* kInvalidDrive = "Invalid drive number – nothing was done.";
inline constexpr const char* kMalformed = "Malformed request – nothing was done.";
inline constexpr const char* kDiskZeroNeedsSelection =
    "Windows Disk 0 can only be used when you have explicitly selected it on screen – nothing "
    "was done.";

// A drive number 0..255 written as a plain decimal integer; white space around
// it is fine. Empty or "null": no drive.
Result<int> parseDiskNumber(std::string_view text);
// The query key `disk`.
Result<int> diskFromQuery(const httplib::Request& request);

struct DiskRequest {
  int disk = 0;
  nlohmann::json body;  // the whole body, for the route to read its own keys
};

// Reads and checks a drive request: a JSON object whose `disk` is a drive
// number, and for drive 0 also the fingerprint of drive 0 as the page showed
// it. On a refusal the 400 answer is already written and nothing is returned.
std::optional<DiskRequest> decodeDiskReq(const httplib::Request& request,
                                         httplib::Response& response,
                                         const drives::DiskList& disks);

}  // namespace kel::app
