/*
 * Carries out each call on an open lab drive handle in a fixed order: enter checks that the drive
 * is still connected and applies any fault rule, then access and alignment are checked, then the
 * image or the request table does the work. Every outcome is journaled under a "diskN " prefix,
 * and failures get " -> code" appended. The handle keeps its own position, which only successful
 * transfers move. On a shaped medium a read also takes its transfer time and can fail on a bad
 * range. It counts toward byte limits that can stop the drive or unplug it from its bay.
 */
#include "lab/disk_handle.h"

#include <algorithm>

#include "lab/disk_requests.h"
#include "lab/windows_error.h"
#include "lab/wire_layouts.h"
#include "platform/win_errors.h"

namespace kel::lab {

namespace {

// FILE_READ_DATA and FILE_WRITE_DATA are the specific rights inside the generic ones.
constexpr std::uint32_t kFileReadData = 0x1;
constexpr std::uint32_t kFileWriteData = 0x2;

// Read is granted by generic read, generic all or FILE_READ_DATA, and write by the matching three.
// Each bit in controlAccess demands its right, so a control that needs neither bit passes even for
// access 0. That is how the tests get geometry on a handle opened with access 0, while a read on
// that handle is refused.
bool allows(std::uint32_t access, std::uint32_t controlAccess) {
  const bool read = (access & (wire::kGenericRead | wire::kGenericAll | kFileReadData)) != 0;
  const bool write = (access & (wire::kGenericWrite | wire::kGenericAll | kFileWriteData)) != 0;
  return ((controlAccess & wire::kFileReadAccess) == 0 || read) &&
         ((controlAccess & wire::kFileWriteAccess) == 0 || write);
}

}  // namespace

// The drive is shared rather than borrowed, so after an unplug the handle still sees its LabDrive,
// with connected false. Whether reads are shaped is fixed here, once per handle.
DiskHandle::DiskHandle(std::shared_ptr<LabDrive> drive, const platform::OpenMode& mode,
                       Journal& journal, FaultPlan& faults, Activity::Token open)
    : m_drive(std::move(drive)),
      m_mode(mode),
      m_journal(journal),
      m_faults(faults),
      m_open(std::move(open)),
      m_shapedReads(m_drive->described.medium.shapesReads()) {}

// Gives "disk3 " for drive 3; every journal line a handle writes starts with this.
std::string DiskHandle::prefix() const {
  return "disk" + std::to_string(m_drive->described.number) + " ";
}

// Journals the attempted line with the code appended, such as "disk1 write offset=512 length=512
// -> 5", and returns the matching Windows error.
Error DiskHandle::fail(std::uint32_t code, const std::string& line) {
  m_journal.add(line + " -> " + std::to_string(code));
  return windowsError(code);
}

// The connection check comes before the fault rules, so an unplugged drive fails every call with
// the not-connected error whatever rules exist. The disk number is filled in here so that rules
// naming a disk can match.
Result<std::optional<Fault>> DiskHandle::enter(FaultCall call, const std::string& line) {
  if (!m_drive->connected) return fail(win::kErrorDeviceNotConnected, line);
  call.disk = m_drive->described.number;
  auto fault = m_faults.check(call);
  if (!fault) return std::optional<Fault>{};
  switch (fault->action) {
    case FaultAction::kHang:
      // The hang ends on release or when the drive is disconnected. Connection is checked again
      // afterwards, so an unplug during the hang fails the call. A hang rule that carries an error
      // fails after the wait; one without an error lets the call go on.
      m_faults.hang(*fault, std::nullopt, [this] { return !m_drive->connected.load(); });
      if (!m_drive->connected) return fail(win::kErrorDeviceNotConnected, line);
      if (fault->error) return fail(*fault->error, line);
      return std::optional<Fault>{};
    case FaultAction::kFail:
      return fail(*fault->error, line);
    case FaultAction::kDriverError:
    case FaultAction::kReply:
      // The rule is handed back so that control can pass it to the answer. read, write and flush
      // only test for an error here.
      return fault;
    case FaultAction::kOutput:
    case FaultAction::kExit:
      break;  // for tools; their rules never match a drive's call
  }
  return std::optional<Fault>{};
}

Result<void> DiskHandle::checkTransfer(std::size_t length, std::uint32_t neededAccess,
                                       const std::string& line) {
  // Access is checked before alignment, so a misaligned read on a handle without read rights
  // reports access denied.
  if (!allows(m_mode.access, neededAccess)) return fail(win::kErrorAccessDenied, line);
  const std::uint32_t sector = m_drive->described.logicalSector;
  // Alignment only applies to no-buffering handles. With 512-byte sectors, position 100 or a
  // 100-byte length fails with the invalid-parameter error.
  if ((m_mode.flags & wire::kFlagNoBuffering) != 0 &&
      (m_position % sector != 0 || length % sector != 0)) {
    return fail(win::kErrorInvalidParameter, line);
  }
  return {};
}

Result<void> DiskHandle::seek(std::uint64_t offset) {
  // SetFilePointerEx never reaches the driver; only a vanished device shows.
  if (!m_drive->connected) return windowsError(win::kErrorDeviceNotConnected);
  // No range check and no journal line: any offset is accepted, and it is reads and writes there
  // that report the outcome.
  m_position = offset;
  return {};
}

Result<std::uint32_t> DiskHandle::read(std::span<std::byte> into) {
  // The line records the position before the transfer, which is why it is built before any check.
  const std::string line = prefix() + "read offset=" + std::to_string(m_position) +
                           " length=" + std::to_string(into.size());
  if (auto entered = enter({.op = FaultOp::kRead}, line); !entered) return entered.error();
  if (auto checked = checkTransfer(into.size(), wire::kFileReadAccess, line); !checked)
    return checked.error();
  const bool unbuffered = (m_mode.flags & wire::kFlagNoBuffering) != 0;
  if (!m_shapedReads)
    return transferred(m_drive->image->readAt(m_position, into, unbuffered), line);
  return shapedRead(into, unbuffered, line);
}

Result<std::uint32_t> DiskHandle::shapedRead(std::span<std::byte> into, bool unbuffered,
                                             const std::string& line) {
  const MediumSpec& medium = m_drive->described.medium;
  const std::uint64_t size = m_drive->described.size;
  // Clamps to what remains on the medium. At size minus 512 a 1024-byte read moves 512 bytes; at
  // or past the size it moves 0, which is not an error.
  const std::uint64_t length =
      m_position >= size ? 0 : std::min<std::uint64_t>(into.size(), size - m_position);
  // The transfer's time runs while the image is read, so a read takes the
  // longer of the two, not their sum.
  const auto start = medium.speed ? m_drive->bay->clock().now() : platform::Clock::TimePoint{};
  // A raw read that meets an unreadable sector fails whole.
  const bool unreadable = touchesBadRange(medium, m_position, length);
  // Starts out as the CRC error, and the image is only read when the range has no unreadable
  // sector, so a failing read moves no data.
  Result<std::size_t> moved = windowsError(win::kErrorCrc);
  if (!unreadable) moved = m_drive->image->readAt(m_position, into, unbuffered);
  if (medium.speed) {
    // readEnd belongs to the drive, not the handle. A read counts as sequential when it starts
    // where the last read on the drive ended, whichever handle made that read.
    const bool sequential = m_drive->readEnd.exchange(m_position + length) == m_position;
    const auto due = start + readTime(*medium.speed, size, m_position, length, sequential);
    // Unplugging the drive ends the wait as it ends a hang; a release ends it
    // at once.
    m_faults.holdUntil(due, [this] { return !m_drive->connected.load(); });
    // A drive unplugged during the wait fails the read even though the image data was already
    // read.
    if (!m_drive->connected) return fail(win::kErrorDeviceNotConnected, line);
  }
  auto result = transferred(std::move(moved), line);
  // Only successful reads count toward the medium's byte limits.
  if (result) countRead(*result);
  return result;
}

// The position advances by the bytes actually moved, so a short read at the end leaves it at the
// medium size. After a failure the position does not move.
Result<std::uint32_t> DiskHandle::transferred(Result<std::size_t> moved, const std::string& line) {
  if (!moved) return fail(moved.error().code, line);
  m_journal.add(line);
  m_position += *moved;
  return static_cast<std::uint32_t>(*moved);
}

void DiskHandle::countRead(std::uint64_t bytes) {
  const MediumSpec& medium = m_drive->described.medium;
  if (!medium.stopsAfterBytes && !medium.unplugAfterBytes) return;
  // fetch_add returns the total before this read, so each limit is crossed by exactly one read.
  // With a limit of 1000, a 512-byte read from a total of 600 crosses it (600 < 1000, 1112 ≥
  // 1000), and the next read starts at 1112 and does not.
  const std::uint64_t before = m_drive->bytesRead.fetch_add(bytes);
  const auto crosses = [before, bytes](const std::optional<std::uint64_t>& limit) {
    return limit && before < *limit && before + bytes >= *limit;
  };
  if (crosses(medium.stopsAfterBytes)) {
    // From now on the drive is one that stopped answering, as an "io" hang
    // rule makes it: a release or an unplug ends the hang.
    const std::string disk = "disk" + std::to_string(m_drive->described.number);
    const nlohmann::json rule = {{"name", disk + "-stopped"},
                                 {"disk", m_drive->described.number},
                                 {"on", "io"},
                                 {"action", "hang"}};
    // The added rule is an "io" hang named like "disk3-stopped", and it is only journaled when the
    // plan accepts it.
    if (m_faults.add(rule)) m_journal.add("lab fault " + rule.dump());
  }
  // Unplugging clears connected and removes the drive from the bay, but the read that crossed the
  // limit still returns its bytes.
  if (crosses(medium.unplugAfterBytes)) m_drive->bay->unplug(*m_drive);
}

Result<std::uint32_t> DiskHandle::write(std::span<const std::byte> from) {
  const std::string line = prefix() + "write offset=" + std::to_string(m_position) +
                           " length=" + std::to_string(from.size());
  if (auto entered = enter({.op = FaultOp::kWrite}, line); !entered) return entered.error();
  if (auto checked = checkTransfer(from.size(), wire::kFileWriteAccess, line); !checked)
    return checked.error();
  // Writes get no medium shaping and no byte counting; they go straight to the image.
  return transferred(m_drive->image->writeAt(m_position, from), line);
}

Result<void> DiskHandle::flush() {
  const std::string line = prefix() + "flush";
  // A flush enters as a write, so fault rules on writes also catch flushes, and it needs write
  // access like a write.
  if (auto entered = enter({.op = FaultOp::kWrite}, line); !entered) return entered.error();
  if (!allows(m_mode.access, wire::kFileWriteAccess)) return fail(win::kErrorAccessDenied, line);
  if (auto flushed = m_drive->image->flush(); !flushed) return fail(flushed.error().code, line);
  m_journal.add(line);
  return {};
}

Result<std::uint32_t> DiskHandle::control(std::uint32_t code, std::span<const std::byte> in,
                                          std::span<std::byte> out) {
  const DiskRequest* request = findDiskRequest(code);
  // The request's own words and detail are worked out before enter, so fault rules can select on
  // them and failure lines carry them.
  std::string line = prefix() + "control " + hex32(code) + " " +
                     (request ? request->describe(in) : std::string("unknown"));
  const FaultCall call{.op = FaultOp::kControl,
                       .code = code,
                       .detail = request ? request->detail(in) : RequestDetail{},
                       .answeredFromMemory = request && request->answeredFromMemory(in)};
  auto entered = enter(call, line);
  if (!entered) return entered.error();
  // An unknown code still passes through enter first, so a rule on its code can hang or fail it
  // before the invalid-function error.
  if (request == nullptr) return fail(win::kErrorInvalidFunction, line);
  if (!allows(m_mode.access, wire::requiredAccess(code)))
    return fail(win::kErrorAccessDenied, line);
  // The reference stays valid because entered outlives the answer call; a null pointer tells the
  // answer no rule bends it.
  const std::optional<Fault>& bend = *entered;
  auto answered = request->answer(m_drive->described, in, out, bend ? &*bend : nullptr);
  if (!answered) return fail(answered.error().code, line);
  m_journal.add(line);
  return answered;
}

}  // namespace kel::lab
