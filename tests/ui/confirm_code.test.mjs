import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  confirmMatches,
  driveFingerprint,
  driveIdentityLine,
  eraseConfirmCode,
  isUnlockAnswer,
  normalizeConfirm,
} from '../../src/ui/page/confirm_code.js';

test('the confirmation code is the end of the serial, else ERASE', () => {
  const cases = [
    ['AB-12 c', 'B12C'],
    ['ZFL3K8RB', 'K8RB'],
    ['0025_38B5_11A2_4C7E.', '4C7E'],
    ['WD-WCC7K4HJ5X2N', '5X2N'],
    ['abc', 'ERASE'],
    ['  -.- ', 'ERASE'],
    ['', 'ERASE'],
    [undefined, 'ERASE'],
  ];
  for (const [serial, code] of cases) assert.equal(eraseConfirmCode(serial), code, serial);
});

test('typed answers compare in upper case, letters and digits only', () => {
  assert.equal(normalizeConfirm(' b1-2c '), 'B12C');
  assert.ok(confirmMatches('b12c', 'B12C'));
  assert.ok(confirmMatches(' erase ', 'ERASE'));
  assert.ok(!confirmMatches('B12', 'B12C'));
  assert.ok(!confirmMatches('', 'ERASE'));
});

test('the unlock answer is UNLOCK in any letter case', () => {
  const cases = [
    ['UNLOCK', true],
    ['unlock', true],
    ['  Unlock ', true],
    ['UN LOCK', false],
    ['unlocked', false],
    ['', false],
    [null, false],
  ];
  for (const [typed, ok] of cases) assert.equal(isUnlockAnswer(typed), ok, String(typed));
});

const sata = {
  number: 2,
  brand: 'Crucial',
  model: 'CT500MX500SSD1',
  serial: '2134E5A1B2C3',
  size: 500107862016,
  busType: 'SATA',
  viaUsb: false,
};

test('the one-line identity names the connection', () => {
  const cases = [
    [sata, {}, 'Windows Disk 2 · Crucial CT500MX500SSD1 · 500 GB · S/N 2134E5A1B2C3 · SATA'],
    [
      { ...sata, number: 3, busType: 'USB', viaUsb: true },
      {},
      'Windows Disk 3 · Crucial CT500MX500SSD1 · 500 GB · S/N 2134E5A1B2C3 · in USB dock',
    ],
    [
      { ...sata, serial: '' },
      {},
      'Windows Disk 2 · Crucial CT500MX500SSD1 · 500 GB · S/N — · SATA',
    ],
    [
      sata,
      { drives: { '2134E5A1B2C3': { brand: 'Micron' } } },
      'Windows Disk 2 · Micron CT500MX500SSD1 · 500 GB · S/N 2134E5A1B2C3 · SATA',
    ],
  ];
  for (const [drive, settings, line] of cases) {
    assert.equal(driveIdentityLine(drive, settings), line);
  }
});

test('the fingerprint is number, serial, size and model as listed', () => {
  assert.equal(driveFingerprint(sata), '2|2134E5A1B2C3|500107862016|CT500MX500SSD1');
  assert.equal(
    driveFingerprint({ number: 0, serial: '0025_38B5_11A2_4C7E.', size: 1, model: 'A|B' }),
    '0|0025_38B5_11A2_4C7E.|1|A|B',
  );
});
