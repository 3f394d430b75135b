import assert from 'node:assert/strict';
import { test } from 'node:test';

import { driveKey, isSafe, pickSelection, sortForList } from '../../src/ui/page/selection.js';

function drive(number, fields = {}) {
  return {
    number,
    serial: `S${number}`,
    size: 500107862016,
    mediaType: 'SSD',
    busType: 'SATA',
    deviceKind: '',
    protected: false,
    isBoot: false,
    isSystem: false,
    hostsWindows: false,
    ...fields,
  };
}

const bootDrive = drive(0, { busType: 'NVMe', isBoot: true, isSystem: true, hostsWindows: true });
const noPrevious = { keys: null, number: null, key: null };

test('a drive Windows runs from is never safe', () => {
  const cases = [
    [{}, true],
    [{ protected: true }, false],
    [{ isBoot: true }, false],
    [{ isSystem: true }, false],
    [{ hostsWindows: true }, false],
  ];
  for (const [fields, safe] of cases)
    assert.equal(isSafe(drive(2, fields)), safe, JSON.stringify(fields));
});

test('the first scan prefers an SSD, then a non-flash drive, never disk 0', () => {
  const hdd = drive(1, { mediaType: 'HDD' });
  const flash = drive(2, {
    mediaType: 'Unspecified',
    busType: 'USB',
    deviceKind: 'USB flash drive',
  });
  const ssd = drive(3);
  const nvmeWithoutMedia = drive(4, { mediaType: 'Unspecified', busType: 'NVMe' });
  const safeDiskZero = drive(0);
  const cases = [
    ['SSD before HDD and flash', [bootDrive, flash, hdd, ssd], 3],
    ['NVMe counts as SSD', [flash, hdd, nvmeWithoutMedia], 4],
    ['HDD before flash', [bootDrive, flash, hdd], 1],
    ['flash when nothing else', [bootDrive, flash], 2],
    ['only the boot drive: nothing', [bootDrive], null],
    ['a safe disk 0 is not picked either', [safeDiskZero], null],
    ['a safe disk 0 is passed over', [safeDiskZero, hdd], 1],
    ['no drives', [], null],
  ];
  for (const [name, disks, expected] of cases) {
    assert.equal(pickSelection(disks, noPrevious), expected, name);
  }
});

test('a drive plugged in since the last scan is selected', () => {
  const disks = [
    bootDrive,
    drive(1),
    drive(2, { mediaType: 'HDD' }),
    drive(5, { deviceKind: 'Memory card' }),
  ];
  const previous = {
    keys: new Set(disks.slice(0, 3).map(driveKey)),
    number: 1,
    key: driveKey(disks[1]),
  };
  assert.equal(pickSelection(disks, previous), 5);
});

test('a drive swapped into the same slot counts as new', () => {
  const before = [bootDrive, drive(1), drive(2)];
  const after = [bootDrive, drive(1), drive(2, { serial: 'OTHER' })];
  const previous = { keys: new Set(before.map(driveKey)), number: 1, key: driveKey(before[1]) };
  assert.equal(pickSelection(after, previous), 2);
});

test('the previous selection stays while it is the same drive', () => {
  const disks = [bootDrive, drive(1), drive(2, { mediaType: 'HDD' })];
  const keys = new Set(disks.map(driveKey));
  assert.equal(pickSelection(disks, { keys, number: 2, key: driveKey(disks[2]) }), 2);
  // Same slot, another drive: the old selection does not carry over, the rules pick again.
  assert.equal(pickSelection(disks, { keys, number: 2, key: 'OLD|1' }), 1);
});

test('disk 0 stays selected only when the user selected it', () => {
  const diskZero = drive(0);
  const disks = [diskZero, drive(1)];
  const keys = new Set(disks.map(driveKey));
  assert.equal(pickSelection(disks, { keys, number: 0, key: driveKey(diskZero) }), 0);
  // The boot drive is not safe: after a rescan the rules pick another drive.
  assert.equal(
    pickSelection([bootDrive, drive(1)], { keys, number: 0, key: driveKey(bootDrive) }),
    1,
  );
});

test('a new disk 0 is not selected as a plugged-in drive', () => {
  const disks = [drive(0), drive(1, { mediaType: 'HDD' })];
  const previous = { keys: new Set([driveKey(disks[1])]), number: null, key: null };
  assert.equal(pickSelection(disks, previous), 1);
});

test('the list shows protected drives first, then by number', () => {
  const disks = [drive(3), drive(0, { protected: true }), drive(1), drive(7, { protected: true })];
  assert.deepEqual(
    sortForList(disks).map((d) => d.number),
    [0, 7, 1, 3],
  );
  assert.deepEqual(
    disks.map((d) => d.number),
    [3, 0, 1, 7],
    'the input keeps its order',
  );
});
