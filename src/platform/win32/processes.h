#pragma once
// Programs started with CreateProcessW: hidden, without a console window, never
// through a command interpreter.

#include "platform/platform.h"

namespace kel::platform::win32 {

// Standard output (and standard error when merged) is collected as the raw bytes
// the program wrote; standard input reads from NUL so a program that asks for
// input ends instead of waiting. Only the pipe and NUL handles are inherited, so
// a program started on one thread never holds another's pipe open.
//
// A time limit ends the program itself (TerminateProcess). Programs it started
// in turn keep running, and when they inherited its output, run() returns once
// they have ended too.
class Win32Processes final : public Processes {
 public:
  // `clock` measures the time limits.
  explicit Win32Processes(Clock& clock) : m_clock(clock) {}
  Result<Finished> run(const Launch& launch) override;

 private:
  Clock& m_clock;
};

}  // namespace kel::platform::win32
