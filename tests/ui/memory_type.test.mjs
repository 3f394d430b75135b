import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  capacityWrittenText,
  memoryTypeEstimate,
  memoryTypeLine,
} from '../../src/ui/page/memory_type.js';

const ssd = {
  busType: 'NVMe',
  mediaType: 'SSD',
  size: 1e12,
  hostWrites: 0,
  wear: null,
  nand: null,
};
const done = (afterMBps, cacheGB = 40) => ({ status: 'DONE', afterMBps, cacheGB });

test('the flash type estimated from the speed after the cache', () => {
  const cases = [
    ['no test', ssd, null, null],
    ['test not finished', ssd, { ...done(120), status: 'INCOMPLETE' }, null],
    ['no speed after the cache', ssd, done(0), null],
    [
      'slow after the cache',
      ssd,
      done(120.4),
      ['QLC', 'likely QLC – writes drop to 120 MB/s once the cache is full (typical of QLC)'],
    ],
    [
      'just below QLC limit',
      ssd,
      done(159.9),
      ['QLC', 'likely QLC – writes drop to 160 MB/s once the cache is full (typical of QLC)'],
    ],
    ['between', ssd, done(160), ['TLC/QLC', 'likely TLC or QLC – writes 160 MB/s after the cache']],
    [
      'fast after the cache',
      ssd,
      done(300),
      ['TLC', 'likely TLC or better – still writes 300 MB/s after the cache'],
    ],
    ['dock limit, no cache seen', { ...ssd, viaUsb: true }, done(380, 0), null],
    [
      'dock, cache seen',
      { ...ssd, viaUsb: true },
      done(380, 25),
      ['TLC', 'likely TLC or better – still writes 380 MB/s after the cache'],
    ],
    [
      'direct, no cache seen',
      ssd,
      done(380, 0),
      ['TLC', 'likely TLC or better – still writes 380 MB/s after the cache'],
    ],
  ];
  for (const [name, drive, sustain, expected] of cases) {
    const estimate = memoryTypeEstimate(drive, sustain);
    assert.deepEqual(estimate && [estimate.type, estimate.text], expected, name);
  }
});

test('the memory type line from the maker’s data, the estimate, or neither', () => {
  const nand = (type) => ({
    type,
    family: 'Crucial MX500',
    source: 'maker’s specifications for the Crucial MX500',
  });
  const cases = [
    ['hard drive', { ...ssd, busType: 'SATA', mediaType: 'HDD' }, null, 'not applicable', ''],
    ['flash drive', { ...ssd, deviceKind: 'USB flash drive' }, null, 'not applicable', ''],
    ['nothing known', ssd, null, 'not reported', ''],
    ['maker’s type', { ...ssd, nand: nand('TLC') }, null, 'TLC', ''],
    [
      'two types',
      { ...ssd, nand: nand('TLC/QLC') },
      null,
      'TLC/QLC (varies by production batch)',
      '',
    ],
    ['estimate only', ssd, done(120), 'QLC (estimated)', ''],
    [
      'estimate agrees',
      { ...ssd, nand: nand('TLC/QLC') },
      done(120),
      'TLC/QLC (varies by production batch)',
      '',
    ],
    [
      'estimate disagrees',
      { ...ssd, nand: nand('TLC') },
      done(120),
      'TLC',
      'The sustained-write test suggests otherwise: likely QLC – writes drop to 120 MB/s once the cache is full (typical of QLC).',
    ],
  ];
  for (const [name, drive, sustain, value, warning] of cases) {
    const line = memoryTypeLine(drive, sustain);
    assert.deepEqual([line.value, line.warning], [value, warning], name);
  }
  const notes = memoryTypeLine(
    { ...ssd, nand: nand('TLC'), wear: 12, hostWrites: 3.46e12 },
    null,
  ).notes;
  assert.deepEqual(notes, [
    'TLC: 3 bits per cell, 1,000–3,000 P/E cycles – the usual type in today’s SSDs.',
    'From the maker’s specifications for the Crucial MX500.',
    '12% of its rated life used',
    '3.5× its capacity written so far',
  ]);
});

test('capacity written, with one decimal only below ten times', () => {
  const cases = [
    [0, ''],
    [4.2e11, '0.4× its capacity written so far'],
    [9.94e12, '9.9× its capacity written so far'],
    [1.26e13, '13× its capacity written so far'],
  ];
  for (const [hostWrites, text] of cases)
    assert.equal(capacityWrittenText({ size: 1e12, hostWrites }), text, String(hostWrites));
  assert.equal(capacityWrittenText({ size: 0, hostWrites: 5 }), '');
});
