// Which drive the page selects after a scan. The rules protect the user: a
// freshly plugged drive is what they want to work on, and Windows Disk 0 (as
// a rule the system drive) is never picked for them.

import { deviceKind, isFlash } from './format.js';

// Serial and size together tell two drives in the same dock slot apart.
export function driveKey(drive) {
  return `${drive.serial}|${drive.size}`;
}

// A drive the page may select on its own: nothing Windows runs from.
export function isSafe(drive) {
  return !drive.protected && !drive.isBoot && !drive.isSystem && !drive.hostsWindows;
}

// previous: {keys: Set of driveKey of the last scan, or null before the first
// scan; number and key of the drive selected now, or null}. Answers the disk
// number to select, or null for no selection.
export function pickSelection(disks, previous) {
  const safe = disks.filter(isSafe);
  const notDiskZero = (drive) => drive.number !== 0;

  let pick = null;
  if (previous.keys) {
    pick = safe.find((drive) => notDiskZero(drive) && !previous.keys.has(driveKey(drive)));
  }
  if (!pick && previous.number !== null) {
    pick = safe.find(
      (drive) => drive.number === previous.number && driveKey(drive) === previous.key,
    );
  }
  if (!pick) {
    const candidates = safe.filter(notDiskZero);
    pick =
      candidates.find((drive) => deviceKind(drive) === 'SSD') ??
      candidates.find((drive) => !isFlash(drive)) ??
      candidates[0];
  }
  if (!pick) return null;
  if (pick.number === 0 && previous.number !== 0) return null;
  return pick.number;
}

// Drives as the list shows them: protected drives first, then by number.
export function sortForList(disks) {
  return [...disks].sort(
    (a, b) => Number(Boolean(b.protected)) - Number(Boolean(a.protected)) || a.number - b.number,
  );
}
