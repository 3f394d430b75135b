#pragma once
// The control requests a lab disk answers, one table entry each: adding a
// request is one entry and one answer function.

#include <cstdint>
#include <span>
#include <string>

#include "lab/faults.h"
#include "lab/scenario.h"
#include "platform/result.h"

namespace kel::lab {

struct DiskRequest {
  std::uint32_t code;
  // The journal's words for the request ("geometry", "property id=0 type=0").
  std::string (*describe)(std::span<const std::byte> in);
  // True for what a driver answers from memory (size, identity), which a
  // drive that stopped answering still answers.
  bool (*answeredFromMemory)(std::span<const std::byte> in);
  // What fault rules can select in the request, and bend in its answer.
  RequestDetail (*detail)(std::span<const std::byte> in);
  // Fills `out`; returns the byte count, or the Win32 error. `fault` is the
  // rule whose bend (driverError, reply) the answer shows, or null. `in` and
  // `out` may be the same buffer: the request is read before the answer is
  // written.
  Result<std::uint32_t> (*answer)(const DriveSpec& drive, std::span<const std::byte> in,
                                  std::span<std::byte> out, const Fault* fault);
};

// Null for a control code no lab disk knows (ERROR_INVALID_FUNCTION).
const DiskRequest* findDiskRequest(std::uint32_t code);

}  // namespace kel::lab
