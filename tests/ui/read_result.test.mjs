import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  coverageText,
  readReasons,
  readTiles,
  readVerdictWords,
} from '../../src/ui/page/read_result.js';

test('the read-test verdicts read as words for the buyer', () => {
  const cases = [
    ['PASS', '✔ Tested good', 'good'],
    ['WARN', '⚠ Passed with warnings', 'warn'],
    ['FAIL', '✖ Failed', 'bad'],
    ['INCOMPLETE', 'Test incomplete', 'plain'],
    ['', 'Test incomplete', 'plain'],
    ['toString', 'Test incomplete', 'plain'],
  ];
  for (const [verdict, text, tone] of cases) {
    assert.deepEqual(readVerdictWords(verdict), { text, tone }, verdict);
  }
});

test('a result without reasons says nothing was found', () => {
  assert.deepEqual(readReasons({ reasons: [] }), ['No problems found']);
  assert.deepEqual(readReasons({}), ['No problems found']);
  assert.deepEqual(readReasons({ reasons: ['Life used 91%'] }), ['Life used 91%']);
});

test('coverage keeps two decimals below 99 %', () => {
  const cases = [
    [100, '100%'],
    [99, '99%'],
    [99.6, '100%'],
    [98.996, '99.00%'],
    [0.107374, '0.11%'],
    [0, '0.00%'],
  ];
  for (const [coverage, text] of cases) {
    assert.equal(coverageText(coverage), text, String(coverage));
  }
});

test('the tiles of a quick test and of a drive that could not be read', () => {
  const quick = {
    mode: 'quick',
    seqMBps: 512.4,
    randIOPS: 9876.5,
    randLatMs: 0.10125,
    readErrors: 0,
    coverage: 3.364,
    bytesRead: 1_879_048_192,
    seconds: 61.6,
  };
  assert.deepEqual(readTiles(quick), [
    ['Sequential read', '512 MB/s'],
    ['Random 4K IOPS', '9,877'],
    ['4K latency', '0.10 ms'],
    ['Read errors', '0'],
    ['Scan type', 'Quick'],
    ['Surface read', '3.36%'],
    ['Data read', '1.9 GB'],
    ['Test time', '62 s'],
  ]);

  const full = { ...quick, mode: 'full', coverage: 100, readErrors: 1234, seconds: 4321 };
  assert.deepEqual(readTiles(full).slice(3), [
    ['Read errors', '1,234'],
    ['Scan type', 'Full'],
    ['Surface read', '100%'],
    ['Data read', '1.9 GB'],
    ['Test time', '4,321 s'],
  ]);

  const unread = {
    mode: 'quick',
    readErrors: -1,
    seqMBps: 0,
    randIOPS: 0,
    randLatMs: 0,
    coverage: 0,
    bytesRead: 0,
    seconds: 0.2,
  };
  assert.deepEqual(readTiles(unread), [
    ['Sequential read', '—'],
    ['Random 4K IOPS', '—'],
    ['4K latency', '—'],
    ['Read errors', 'Drive not read'],
    ['Scan type', 'Quick'],
    ['Surface read', '—'],
    ['Data read', '0 MB'],
    ['Test time', '0 s'],
  ]);
});
