/*
 * Turns a drive number written as text into an int from 0 to 255, both for the query key `disk`
 * and for the `disk` value of a JSON body. decodeDiskReq parses the body and passes the JSON text
 * of `disk` through the same parser. For drive 0 it also needs a fingerprint that checkFingerprint
 * accepts against the drive 0 held in the list. Every refusal has already written its 400 answer
 * through writeError.
 */
#include "app/disk_request.h"

#include "app/json_response.h"
#include "drives/normalize.h"
#include "jobs/fingerprint.h"

namespace kel::app {

Result<int> parseDiskNumber(std::string_view text) {
  const std::string trimmed = drives::trim(text);
  // A missing body key reaches this point as "" and a JSON null as "null", and both mean that no
  // drive was given.
  if (trimmed.empty() || trimmed == "null") return Error{0, kNoDrive};
  // Nine digits cannot overflow an int, and anything longer is out of range.
  if (trimmed.size() > 9 || trimmed.find_first_not_of("0123456789") != std::string::npos) {
    return Error{0, kInvalidDrive};
  }
  // Only digits get here, and at most nine of them, so stoi cannot throw. Leading zeros are
  // allowed, so "0012" gives 12.
  const int number = std::stoi(trimmed);
  if (number > 255) return Error{0, kInvalidDrive};
  return number;
}

Result<int> diskFromQuery(const httplib::Request& request) {
  if (!request.has_param("disk")) return Error{0, kNoDrive};
  return parseDiskNumber(request.get_param_value("disk"));
}

std::optional<DiskRequest> decodeDiskReq(const httplib::Request& request,
                                         httplib::Response& response,
                                         const drives::DiskList& disks) {
  const auto refuse = [&](std::string_view message) {
    writeError(response, 400, message);
    return std::nullopt;
  };
  // With no callback and exceptions off, bad or empty text gives a discarded value instead of
  // throwing.
  nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return refuse(kMalformed);

  // The number as it was written: a quoted number or a fraction is refused.
  const auto found = body.find("disk");
  // dump keeps the JSON form. The number 3 gives "3", but the string "3" keeps its quotes and 3.5
  // gives "3.5", so both fail the digit test.
  const std::string raw = found == body.end() ? "" : found->dump();
  auto disk = parseDiskNumber(raw);
  if (!disk) return refuse(disk.error().message);

  if (*disk == 0) {
    const auto fp = body.find("fp");
    const auto listed = disks.find(0);
    if (fp == body.end() || !fp->is_string() || fp->get<std::string>().empty() || !listed ||
        !jobs::checkFingerprint(fp->get<std::string>(), *listed)) {
      return refuse(kDiskZeroNeedsSelection);
    }
  }
  return DiskRequest{.disk = *disk, .body = std::move(body)};
}

}  // namespace kel::app
