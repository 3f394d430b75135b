// What every action that touches a drive says and sends about it: the code
// the user types to confirm, the one-line identity the confirmation shows,
// and the fingerprint the engine checks against its own drive list, so a
// request never reaches a drive that took another's number meanwhile. The
// engine applies the same rules; these only spare the user a refused request.

import { brandModel, formatCapacity } from './format.js';

// Upper case, letters and digits only: how serials and typed answers compare.
export function normalizeConfirm(text) {
  return String(text ?? '')
    .toUpperCase()
    .replace(/[^A-Z0-9]/g, '');
}

// The last four characters of the serial, or ERASE for a drive without a
// usable serial (fewer than four letters and digits).
export function eraseConfirmCode(serial) {
  const cleaned = normalizeConfirm(serial);
  return cleaned.length < 4 ? 'ERASE' : cleaned.slice(-4);
}

export function confirmMatches(typed, code) {
  return normalizeConfirm(typed) === code;
}

// "Windows Disk 3 · Crucial MX500 · 500 GB · S/N 2134E5A1B2C3 · SATA"
export function driveIdentityLine(drive, settings) {
  return [
    `Windows Disk ${drive.number}`,
    brandModel(drive, settings),
    formatCapacity(drive.size),
    `S/N ${drive.serial || '—'}`,
    drive.viaUsb ? 'in USB dock' : drive.busType,
  ]
    .filter(Boolean)
    .join(' · ');
}

// The drive as the page shows it: number, serial, size and model.
export function driveFingerprint(drive) {
  return [drive.number, drive.serial, drive.size, drive.model].join('|');
}

// The boot drive is unlocked by typing UNLOCK, in any letter case.
export function isUnlockAnswer(typed) {
  return String(typed ?? '')
    .trim()
    .toUpperCase() === 'UNLOCK';
}
