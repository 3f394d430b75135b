// When the tools of the Test column are offered. The engine refuses what it
// must on its own; these rules grey out a button before the user meets a
// refusal.

// A protected drive (it boots or holds Windows) stays locked until the user
// unlocks it for this session.
export function isDriveLocked(drive) {
  return Boolean(drive.protected) && !drive.unlocked;
}

// The read test only reads, so an unresponsive or tiny drive may still be
// tested: its verdict then says what is wrong.
export function readTestBlocked(drive, jobRunning) {
  return Boolean(jobRunning) || isDriveLocked(drive);
}
