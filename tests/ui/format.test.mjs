import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  brandModel,
  deviceKind,
  formatByteCount,
  formatCapacity,
  formatCount,
  formatElapsed,
  formatPartitionSize,
  formatSmallSize,
  isFlash,
  modeWord,
} from '../../src/ui/page/format.js';

function checkTable(format, cases) {
  for (const [input, expected] of cases) {
    assert.equal(format(input), expected, `${format.name}(${input})`);
  }
}

test('capacities read as drives are sold', () => {
  checkTable(formatCapacity, [
    [480103981056, '480 GB'],
    [500107862016, '500 GB'],
    [999_499_999_999, '999 GB'],
    [1000204886016, '1 TB'],
    [1920383410176, '1.9 TB'],
    [2000398934016, '2 TB'],
    [3840755982336, '3.8 TB'],
    [31914983424, '32 GB'],
  ]);
});

test('byte counts of results keep two decimals in TB, one from 10 TB', () => {
  checkTable(formatByteCount, [
    [999_999_999_999, '1000 GB'],
    [1e12, '1.00 TB'],
    [2000398934016, '2.00 TB'],
    [9.994e12, '9.99 TB'],
    [1e13, '10.0 TB'],
    [12_345_678_901_234, '12.3 TB'],
    [52_428_800, '0 GB'],
  ]);
});

test('partition sizes use binary units like Disk Management', () => {
  checkTable(formatPartitionSize, [
    [104857600, '100 MB'],
    [16777216, '16 MB'],
    [2 ** 30 - 1, '1024 MB'],
    [2 ** 30, '1.00 GB'],
    [999295025152, '930.67 GB'],
  ]);
});

test('small partition sizes in confirmations', () => {
  checkTable(formatSmallSize, [
    [17408, '17 KB'],
    [999_999, '977 KB'],
    [1_000_000, '1 MB'],
    [16_759_808, '17 MB'],
    [999_999_999, '1000 MB'],
    [1e9, '1 GB'],
    [2000398934016, '2 TB'],
  ]);
});

test('counts and elapsed times', () => {
  checkTable(formatCount, [
    [0, '0'],
    [1024, '1,024'],
    [18342, '18,342'],
    [1234567890, '1,234,567,890'],
  ]);
  checkTable(formatElapsed, [
    [0, '0:00'],
    [9.9, '0:09'],
    [65, '1:05'],
    [3600, '60:00'],
    [-3, '0:00'],
  ]);
});

test('brand and model make one name without repeating the brand', () => {
  const cases = [
    [{ brand: 'Crucial', model: 'CT500MX500SSD1' }, {}, 'Crucial CT500MX500SSD1'],
    [{ brand: 'Samsung', model: 'Samsung SSD 980 PRO 1TB' }, {}, 'Samsung SSD 980 PRO 1TB'],
    [{ brand: 'Samsung', model: 'SAMSUNG MZVL21T0HCLR' }, {}, 'SAMSUNG MZVL21T0HCLR'],
    [{ brand: 'WD/SanDisk', model: 'WDC WDS100T2B0A' }, {}, 'WDC WDS100T2B0A'],
    [{ brand: 'WD/SanDisk', model: 'SDSSDH3 1T00' }, {}, 'WD/SanDisk SDSSDH3 1T00'],
    [{ brand: '', model: 'ST2000DM008-2FR102' }, {}, 'ST2000DM008-2FR102'],
    // The user's brand for this drive wins over the detected one.
    [
      { brand: '', model: 'ST2000DM008-2FR102', serial: 'ZFL3K8RB' },
      { drives: { ZFL3K8RB: { brand: 'Seagate' } } },
      'Seagate ST2000DM008-2FR102',
    ],
    [
      { brand: 'Generic', model: 'Flash Disk', serial: '', number: 4 },
      { drives: { '#4': { brand: 'Kingston' } } },
      'Kingston Flash Disk',
    ],
  ];
  for (const [drive, settings, expected] of cases) {
    assert.equal(brandModel(drive, settings), expected, JSON.stringify(drive));
  }
});

test('device kind and flash', () => {
  const cases = [
    [{ deviceKind: 'USB flash drive', mediaType: 'SSD' }, 'USB flash drive', true],
    [{ deviceKind: 'Memory card' }, 'Memory card', true],
    [{ deviceKind: '', mediaType: 'SSD', busType: 'SATA' }, 'SSD', false],
    [{ deviceKind: '', mediaType: 'Unspecified', busType: 'NVMe' }, 'SSD', false],
    [{ deviceKind: '', mediaType: 'HDD', busType: 'SATA' }, 'HDD', false],
    [{ deviceKind: '', mediaType: 'Unspecified', busType: 'USB' }, 'Drive', false],
  ];
  for (const [drive, kind, flash] of cases) {
    assert.equal(deviceKind(drive), kind, JSON.stringify(drive));
    assert.equal(isFlash(drive), flash, JSON.stringify(drive));
  }
});

test('job modes read as words, unknown modes as "Working"', () => {
  checkTable(modeWord, [
    ['quick', 'Quick test'],
    ['surface-full', 'Surface read (full)'],
    ['erase-ata', 'SATA Secure Erase'],
    ['part-prepare', 'Preparing for sale'],
    ['part-delete', 'Deleting partition'],
    ['part-resize', 'Working'],
    ['toString', 'Working'],
    ['', 'Working'],
  ]);
});
