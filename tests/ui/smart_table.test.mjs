import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  kAttributeHelp,
  kAttributeHelpUnknown,
  kNvmeFieldHelp,
} from '../../src/ui/page/smart_help.js';
import {
  ataAttributeRows,
  criticalWarningText,
  nvmeHealthRows,
  nvmeInvalidRows,
  smartSummary,
} from '../../src/ui/page/smart_table.js';

// The health log of the demo's NVMe system drive.
const healthLog = {
  criticalWarning: 0,
  tempC: 41,
  availSpare: 100,
  spareThreshold: 10,
  percentUsed: 3,
  dataReadBytes: 7458759680000,
  dataWrittenBytes: 5056790016000,
  hostReads: 298765432,
  hostWrites: 187654321,
  busyMinutes: 1432,
  powerCycles: 911,
  powerOnHours: 2874,
  unsafeShutdowns: 37,
  mediaErrors: 0,
  errLogEntries: 0,
  warnTempMin: 0,
  critTempMin: 0,
};

test('critical warning bits are named', () => {
  const cases = [
    [0x00, '0x00'],
    [0x01, '0x01 (spare below threshold)'],
    [0x02, '0x02 (temperature)'],
    [0x05, '0x05 (spare below threshold, reliability degraded)'],
    [0x08, '0x08 (read-only mode)'],
    [
      0x1f,
      '0x1F (spare below threshold, temperature, reliability degraded, read-only mode, backup failed)',
    ],
  ];
  for (const [value, text] of cases) assert.equal(criticalWarningText(value), text, String(value));
});

test('all 17 health-log fields in log order', () => {
  const rows = nvmeHealthRows(healthLog);
  assert.deepEqual(
    rows.map((row) => [row.field, row.name, row.value, row.status]),
    [
      ['01', 'Critical warning', '0x00', 'OK'],
      ['02', 'Composite temperature', '41 °C', 'OK'],
      ['03', 'Available spare', '100%', 'OK'],
      ['04', 'Available spare threshold', '10%', 'OK'],
      ['05', 'Percentage used', '3%', 'OK'],
      ['06', 'Data units read', '7.46 TB (14,567,890 units)', 'OK'],
      ['07', 'Data units written', '5.06 TB (9,876,543 units)', 'OK'],
      ['08', 'Host read commands', '298,765,432', 'OK'],
      ['09', 'Host write commands', '187,654,321', 'OK'],
      ['0A', 'Controller busy time (min)', '1,432', 'OK'],
      ['0B', 'Power cycles', '911', 'OK'],
      ['0C', 'Power-on hours', '2,874', 'OK'],
      ['0D', 'Unsafe shutdowns', '37', 'OK'],
      ['0E', 'Media & data integrity errors', '0', 'OK'],
      ['0F', 'Error information log entries', '0', 'OK'],
      ['10', 'Warning composite temp time (min)', '0', 'OK'],
      ['11', 'Critical composite temp time (min)', '0', 'OK'],
    ],
  );
  assert.equal(rows[1].title, '314 K as the drive reports it');
  for (const row of rows) assert.equal(row.help, kNvmeFieldHelp[Number.parseInt(row.field, 16)]);
  assert.ok(
    rows.every((row) => row.help),
    'every field has help',
  );
});

test('health-log values that call for attention', () => {
  const statusOf = (changes, field) =>
    nvmeHealthRows({ ...healthLog, ...changes }).find((row) => row.field === field);
  const cases = [
    [
      { criticalWarning: 0x05 },
      '01',
      '0x05 (spare below threshold, reliability degraded)',
      'Failing',
    ],
    [{ criticalWarning: 0x02 }, '01', '0x02 (temperature)', 'Failing'],
    [{ tempC: 69 }, '02', '69 °C', 'OK'],
    [{ tempC: 70 }, '02', '70 °C', 'Watch'],
    [{ availSpare: 11 }, '03', '11%', 'OK'],
    [{ availSpare: 10 }, '03', '10%', 'Failing'],
    [{ availSpare: 4 }, '03', '4%', 'Failing'],
    [{ percentUsed: 89 }, '05', '89%', 'OK'],
    [{ percentUsed: 90 }, '05', '90%', 'Watch'],
    [{ percentUsed: 255 }, '05', '255%', 'Watch'],
    [{ mediaErrors: 1 }, '0E', '1', 'Watch'],
    [{ warnTempMin: 12 }, '10', '12', 'OK'],
    [{ critTempMin: 1 }, '11', '1', 'Watch'],
  ];
  for (const [changes, field, value, status] of cases) {
    const row = statusOf(changes, field);
    assert.deepEqual([row.value, row.status], [value, status], JSON.stringify(changes));
  }
});

test('a health log that cannot be real shows its main fields as not valid', () => {
  const rows = nvmeInvalidRows({ ...healthLog, tempC: -273 });
  assert.deepEqual(
    rows.map((row) => [row.field, row.value, row.status]),
    [
      ['01', '0x00', 'Not valid'],
      ['02', '-273 °C', 'Not valid'],
      ['03', '100%', 'Not valid'],
      ['04', '10%', 'Not valid'],
      ['05', '3%', 'Not valid'],
      ['07', '5.06 TB (9,876,543 units)', 'Not valid'],
      ['0B', '911', 'Not valid'],
      ['0C', '2,874', 'Not valid'],
    ],
  );
});

test('ATA attributes with hex IDs, dashes for no threshold and readable raw values', () => {
  const rows = ataAttributeRows([
    {
      id: 5,
      name: 'Reallocated sectors',
      current: 100,
      worst: 100,
      threshold: 10,
      raw: 12,
      flag: 'warn',
    },
    { id: 9, name: 'Power-on hours', current: 90, worst: 90, threshold: 0, raw: 9120, flag: '' },
    {
      id: 196,
      name: 'Reallocation events',
      current: 100,
      worst: 100,
      threshold: 0,
      raw: 12,
      flag: '',
    },
    {
      id: 197,
      name: 'Current pending sectors',
      current: 10,
      worst: 10,
      threshold: 10,
      raw: 8,
      flag: 'fail',
    },
    {
      id: 246,
      name: 'Total host writes',
      current: 100,
      worst: 100,
      threshold: 0,
      raw: 320000000000,
      flag: '',
    },
    {
      id: 253,
      name: 'Vendor specific',
      current: 100,
      worst: 100,
      threshold: 0,
      raw: 281474976710655,
    },
  ]);
  assert.deepEqual(
    rows.map((row) => [
      row.id,
      row.hex,
      row.value,
      row.worst,
      row.threshold,
      row.raw,
      row.status,
      row.flag,
    ]),
    [
      [5, '05', 100, 100, '10', '12', 'Watch', 'warn'],
      [9, '09', 90, 90, '—', '9,120', 'OK', ''],
      [196, 'C4', 100, 100, '—', '12', 'OK', ''],
      [197, 'C5', 10, 10, '10', '8', 'Failing', 'fail'],
      [246, 'F6', 100, 100, '—', '320,000,000,000', 'OK', ''],
      [253, 'FD', 100, 100, '—', '281,474,976,710,655', 'OK', ''],
    ],
  );
  assert.equal(rows[0].rawTitle, '0x00000000000C · 12');
  assert.equal(rows[4].rawTitle, '0x004A817C8000 · 320000000000');
  assert.equal(rows[5].rawTitle, '0xFFFFFFFFFFFF · 281474976710655');
  assert.equal(rows[0].help, kAttributeHelp[5]);
  assert.equal(rows[5].help, kAttributeHelpUnknown);
  assert.equal(
    kAttributeHelpUnknown,
    'Maker-specific value with no standard meaning. Only the drive maker’s own tool can interpret it.',
  );
});

test('every attribute with a standard meaning has its help text', () => {
  const range = (from, to) => Array.from({ length: to - from + 1 }, (_, index) => from + index);
  const explained = [
    ...[1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 160, 161],
    ...range(163, 184),
    ...range(187, 199),
    ...[202, 206, 210, 218],
    ...range(230, 235),
    ...[241, 242],
    ...range(244, 252),
    254,
  ];
  assert.deepEqual(Object.keys(kAttributeHelp).map(Number), explained);
  for (const id of explained) assert.ok(kAttributeHelp[id].length > 20, `attribute ${id}`);
});

test('the pill and the line beside it', () => {
  const cases = [
    [
      'passed',
      { available: true, status: 'PASSED', reasons: [] },
      ['judged', 'S.M.A.R.T. ✔ PASSED', 'good', 'No problems reported'],
    ],
    [
      'warning with reasons',
      {
        available: true,
        status: 'WARNING',
        reasons: ['Reallocated sectors: 24', 'Current pending sectors: 8'],
      },
      [
        'judged',
        'S.M.A.R.T. ⚠ WARNING',
        'warn',
        'Reallocated sectors: 24 · Current pending sectors: 8',
      ],
    ],
    [
      'failed',
      { available: true, status: 'FAILED', reasons: ['Spare capacity below threshold'] },
      ['judged', 'S.M.A.R.T. ✖ FAILED', 'bad', 'Spare capacity below threshold'],
    ],
    [
      'not valid',
      {
        available: false,
        invalid: true,
        status: 'INVALID',
        error: 'The drive returned health data that can’t be real',
      },
      ['invalid', '✖ NOT VALID', 'bad', 'The drive returned health data that can’t be real'],
    ],
    [
      'blocked by a dock',
      {
        available: false,
        error: 'Drive identified through the ASMedia dock, but the dock did not pass SMART data',
      },
      [
        'missing',
        'Not available',
        'plain',
        'Drive identified through the ASMedia dock, but the dock did not pass SMART data',
      ],
    ],
    [
      'nothing said',
      { available: false, error: '' },
      ['missing', 'Not available', 'plain', 'This drive did not return S.M.A.R.T. data.'],
    ],
    [
      'no record',
      null,
      ['missing', 'Not available', 'plain', 'This drive did not return S.M.A.R.T. data.'],
    ],
  ];
  for (const [name, smart, expected] of cases) {
    const summary = smartSummary(smart);
    assert.deepEqual([summary.state, summary.pill, summary.tone, summary.text], expected, name);
  }
  assert.match(smartSummary({ invalid: true }).note, /not used for the verdict/);
});
