// The small coloured labels of a drive, shared by its list row and its
// details.

import { el } from './dom.js';
import { connectionListChip } from './connection.js';
import { deviceKind, isFlash } from './format.js';
import { matchedResult } from './results.js';

const kHealthTones = { Healthy: 'good', Warning: 'warn', Unhealthy: 'bad' };
// Outcome words of the result records, by what they mean for a resale.
const kOutcomeTones = {
  PASS: 'good',
  PASSED: 'good',
  DONE: 'good',
  GENUINE: 'good',
  STABLE: 'good',
  WARN: 'warn',
  SLOW: 'warn',
  CABLE: 'warn',
  INCOMPLETE: 'warn',
  CANCELLED: 'warn',
  FAIL: 'bad',
  FAILED: 'bad',
  FAKE: 'bad',
  FAILING: 'bad',
  ERRORS: 'bad',
  DEGRADED: 'bad',
};

export function outcomeTone(word) {
  return kOutcomeTones[word] ?? 'plain';
}

// The tone of Windows' own health word for a drive.
export function healthTone(health) {
  return kHealthTones[health] ?? 'plain';
}

export function chip(text, tone = 'plain', title = undefined) {
  return el('span', { className: `chip ${tone}`, title }, text);
}

// The verdict of the read test made for this drive, or '' when none matches.
export function readVerdict(status, drive) {
  return matchedResult(status, 'results', drive)?.verdict ?? '';
}

export function driveChips(drive, status) {
  const chips = [chip(deviceKind(drive), 'kind')];
  if (!isFlash(drive)) {
    const health = drive.health || 'Unknown';
    const lifeLeft = typeof drive.wear === 'number' ? `${100 - drive.wear}%` : null;
    chips.push(
      el(
        'span',
        { className: `chip ${healthTone(health)}`, title: 'Windows health' },
        health,
        lifeLeft && el('span', { className: 'chip-extra', title: 'Life left' }, lifeLeft),
      ),
    );
  }
  if (drive.protected) {
    chips.push(
      drive.unlocked
        ? chip('🔓 BOOT DRIVE · UNLOCKED', 'warn')
        : chip('🔒 BOOT DRIVE · PROTECTED', 'lock'),
    );
  }
  const place = connectionListChip(drive);
  if (place) chips.push(chip(place.text, place.tone));
  const verdict = readVerdict(status, drive);
  if (verdict) chips.push(chip(verdict, outcomeTone(verdict), 'Read test verdict'));
  if (drive.unresponsive) chips.push(chip('Not responding', 'bad'));
  return chips;
}
