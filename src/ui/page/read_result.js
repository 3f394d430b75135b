// How a finished read test reads on the page: its verdict in words, the
// reasons behind it and the figures it measured. Pure, shared with the tests.

import { formatByteCount, formatCount } from './format.js';

const kReadVerdicts = {
  PASS: { text: '✔ Tested good', tone: 'good' },
  WARN: { text: '⚠ Passed with warnings', tone: 'warn' },
  FAIL: { text: '✖ Failed', tone: 'bad' },
  INCOMPLETE: { text: 'Test incomplete', tone: 'plain' },
};

// An unknown word is not a pass: it reads as an incomplete test.
export function readVerdictWords(verdict) {
  return Object.hasOwn(kReadVerdicts, verdict)
    ? kReadVerdicts[verdict]
    : kReadVerdicts.INCOMPLETE;
}

export function readReasons(result) {
  const reasons = result.reasons ?? [];
  return reasons.length > 0 ? reasons : ['No problems found'];
}

// A coverage of 99 % and more needs no decimals; a sample of a big drive
// (0.11 %) does.
export function coverageText(coverage) {
  const value = coverage ?? 0;
  return `${value >= 99 ? Math.round(value) : value.toFixed(2)}%`;
}

// Bytes read by a test: megabytes for a small drive, one decimal in gigabytes.
function dataReadText(bytes) {
  if (bytes < 1e9) return `${Math.round(bytes / 1e6)} MB`;
  if (bytes < 1e12) return `${(bytes / 1e9).toFixed(1)} GB`;
  return formatByteCount(bytes);
}

const kNotMeasured = '—';

// [[label, value]] in the order the page shows them. A figure the test could
// not measure (nothing timed, the drive not read at all) reads as a dash.
export function readTiles(result) {
  const notRead = result.readErrors === -1;
  const measured = (value, text) => (value > 0 ? text(value) : kNotMeasured);
  return [
    [
      'Sequential read',
      measured(result.seqMBps, (value) => `${formatCount(Math.round(value))} MB/s`),
    ],
    ['Random 4K IOPS', measured(result.randIOPS, (value) => formatCount(Math.round(value)))],
    ['4K latency', measured(result.randLatMs, (value) => `${value.toFixed(2)} ms`)],
    ['Read errors', notRead ? 'Drive not read' : formatCount(result.readErrors ?? 0)],
    ['Scan type', result.mode === 'full' ? 'Full' : 'Quick'],
    ['Surface read', notRead ? kNotMeasured : coverageText(result.coverage)],
    ['Data read', dataReadText(result.bytesRead ?? 0)],
    ['Test time', `${formatCount(Math.round(result.seconds ?? 0))} s`],
  ];
}
