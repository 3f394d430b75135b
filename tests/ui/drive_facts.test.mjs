import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  driveFactRows,
  drivesWithForm,
  interfaceHelp,
  kFeatureHelp,
  kFormCorrections,
  kNotReported,
} from '../../src/ui/page/drive_facts.js';
import { formDrawingKind } from '../../src/ui/page/drive_info_rows.js';

const sata = {
  number: 1,
  model: 'CT500MX500SSD1',
  serial: '2134E5A1B2C3',
  firmware: 'M3CR046',
  size: 500107862016,
  partitionStyle: 'GPT',
  busType: 'SATA',
  mediaType: 'SSD',
  health: 'Healthy',
  opStatus: 'Online',
  logicalSector: 512,
  physicalSector: 4096,
  temp: 33,
  tempMax: 55,
  wear: 91,
  powerOnHours: 9120,
  readErrUnc: 0,
  writeErrUnc: 0,
  volumes: [{ letter: 'D', type: 'Basic', fs: 'NTFS', label: 'Data', size: 500091060224 }],
  brand: 'Crucial',
  brandSource: 'model name',
  controller: 'Not exposed',
  controllerNote: 'Drive reports its brand’s ID instead of the controller maker',
  link: 'SATA 6 Gb/s',
  standard: 'ACS-3 | ACS-3 R5',
  features: ['S.M.A.R.T.', '48bit LBA', 'NCQ', 'TRIM', 'VolatileWriteCache'],
  trim: true,
  formHint: '2.5"',
  wwn: '500A 0751 2134 E5A1',
  smart: { available: true, status: 'WARNING', reasons: ['Reallocated sectors: 12'], attrs: [] },
  usbId: '',
  lifeFrom: 'SMART #202 lifetime remaining',
  hostWrites: 163840000000000,
  hostReads: 0,
  hostIONote: 'estimated from S.M.A.R.T. #246 (counted in sectors)',
};

const hiddenByDock = {
  ...sata,
  number: 3,
  model: 'ASMT 2115 SCSI Disk Device',
  serial: '20230517000A3C',
  firmware: '0',
  busType: 'USB',
  mediaType: 'Unspecified',
  brand: '',
  brandSource: '',
  link: '',
  standard: '',
  features: [],
  trim: null,
  formHint: '',
  wwn: '',
  temp: null,
  tempMax: null,
  wear: null,
  powerOnHours: null,
  readErrUnc: null,
  writeErrUnc: null,
  hostWrites: 0,
  smart: { available: false, status: '', reasons: [], attrs: [], error: '' },
  usbId: 'USB\\VID_174C&PID_55AA\\20230517000A3C',
  volumes: [],
};

const settings = { drives: {} };

function rowsOf(drive, driveSettings = settings, sustain = null) {
  return Object.fromEntries(
    driveFactRows(drive, driveSettings, sustain).map((row) => [row.label, row]),
  );
}

test('the details table lists every fact of a direct SATA drive', () => {
  const rows = rowsOf(sata);
  const shown = (label) => [rows[label].value, rows[label].note ?? ''];
  const cases = [
    ['Brand', 'Crucial (from model name)', ''],
    ['Model', 'CT500MX500SSD1', ''],
    ['Capacity', '500 GB', '500,107,862,016 bytes'],
    ['Type', 'SSD', ''],
    ['Interface', 'SATA · SATA 6 Gb/s', ''],
    ['Form factor', '2.5" SATA (reported by drive)', ''],
    ['TRIM support', 'Supported', ''],
    ['Life remaining', '9%', '91% used · from SMART #202 lifetime remaining'],
    ['Power-on hours', '9,120', ''],
    ['Temperature', '33 °C', 'highest recorded: 55 °C'],
    ['Data written by computer', '163.8 TB', 'estimated from S.M.A.R.T. #246 (counted in sectors)'],
    ['Data read by computer', kNotReported, ''],
    ['Uncorrectable errors', 'read 0 · write 0', ''],
    ['Sector size', '512 logical / 4096 physical', ''],
    ['World Wide Name', '500A 0751 2134 E5A1', ''],
  ];
  for (const [label, value, note] of cases) assert.deepEqual(shown(label), [value, note], label);
  assert.deepEqual(rows.SMART.chip, { text: 'WARNING', tone: 'warn' });
  assert.deepEqual(rows.Health.chip, { text: 'Healthy', tone: 'good' });
  assert.equal(rows.Health.note, 'Online');
  assert.deepEqual(rows.Volumes.lines, ['D: NTFS “Data” · 465.75 GB']);
  assert.deepEqual(
    rows.Features.items.map((item) => [item.text, item.help]),
    sata.features.map((name) => [name, kFeatureHelp[name]]),
  );
  assert.match(rows.Interface.help, /SATA III/);
  assert.equal(rows.Generation, undefined, 'no generation row without a generation');
});

test('a drive hidden by its dock says whose identity it shows and what is missing', () => {
  const rows = rowsOf(hiddenByDock);
  for (const label of ['Model', 'Serial number', 'Firmware']) {
    assert.equal(rows[label].note, 'dock’s, not the drive’s', label);
  }
  const cases = [
    ['Brand', 'not identified – type it in below'],
    ['Type', 'Drive (Windows says: Unspecified)'],
    ['Standard', 'not reported (the dock hides it)'],
    ['Features', kNotReported],
    ['TRIM support', kNotReported],
    ['SMART', kNotReported],
    ['Life remaining', kNotReported],
    ['Power-on hours', kNotReported],
    ['Temperature', kNotReported],
    ['Data written by computer', kNotReported],
    ['Uncorrectable errors', kNotReported],
  ];
  for (const [label, value] of cases) assert.equal(rows[label].value, value, label);
  assert.deepEqual(rows.Volumes.lines, ['None (blank)']);
  assert.equal(rows['World Wide Name'], undefined);
});

test('rows that depend on the values reported', () => {
  const cases = [
    [{ smart: { status: 'PASSED' } }, 'SMART', (row) => row.chip, { text: 'PASSED', tone: 'good' }],
    [{ smart: { status: 'FAILED' } }, 'SMART', (row) => row.chip, { text: 'FAILED', tone: 'bad' }],
    [
      { smart: { status: 'INVALID' } },
      'SMART',
      (row) => row.chip,
      { text: 'INVALID', tone: 'bad' },
    ],
    [
      { smart: { status: '', error: 'Dock blocked it' } },
      'SMART',
      (row) => row.value,
      'Dock blocked it',
    ],
    [{ health: 'Unhealthy' }, 'Health', (row) => row.chip, { text: 'Unhealthy', tone: 'bad' }],
    [{ powerOnHours: 0 }, 'Power-on hours', (row) => /never count/.test(row.note), true],
    [
      { writeErrUnc: null, readErrUnc: 3 },
      'Uncorrectable errors',
      (row) => row.value,
      `read 3 · write ${kNotReported}`,
    ],
    [{ mediaType: 'SCM' }, 'Type', (row) => row.value, 'Drive (Windows says: SCM)'],
    [{ generation: 'SATA III' }, 'Generation', (row) => row.value, 'SATA III'],
    [
      {
        busType: 'NVMe',
        link: 'PCIe Gen4 x4',
        generation: 'PCIe Gen4 x4',
        genSource: 'read from the drive’s PCIe link',
      },
      'Generation',
      (row) => [row.value, row.help],
      ['NVMe PCIe Gen4 x4', 'read from the drive’s PCIe link'],
    ],
    [
      { firmwareIssue: 'Known bug – update' },
      'Firmware',
      (row) => row.warning,
      'Known bug – update',
    ],
  ];
  for (const [changes, label, pick, expected] of cases) {
    assert.deepEqual(
      pick(rowsOf({ ...sata, ...changes })[label]),
      expected,
      JSON.stringify(changes),
    );
  }
  assert.equal(
    rowsOf(sata, { drives: { [sata.serial]: { brand: 'Micron' } } }).Brand.value,
    'Micron',
    'the user’s brand wins',
  );
});

test('the interface help decodes the link', () => {
  const cases = [
    ['PCIe Gen4 x4', /generation 4 with 4 lanes.*lower\s+while the drive is idle/s],
    ['PCIe Gen3 x2 (running Gen3 x1 now)', /generation 3 with 2 lanes/],
    ['PCIe Gen2 x1', /generation 2 with 1 lane:/],
    ['SATA 6 Gb/s', /^6 Gb\/s is SATA III/],
    ['SATA 6 Gb/s (running at 3 Gb/s)', /^6 Gb\/s is SATA III/],
    ['SATA 3 Gb/s', /SATA II,/],
    ['', /connected/],
  ];
  for (const [link, pattern] of cases) assert.match(interfaceHelp(link), pattern, link);
});

test('the form factor: automatic, the user’s choice, and the corrections offered', () => {
  const automatic = rowsOf(sata)['Form factor'];
  assert.deepEqual(automatic.form, {
    current: '',
    automatic: '2.5" SATA',
    corrections: kFormCorrections,
  });
  assert.equal(automatic.warning, undefined, 'a branded drive');
  assert.deepEqual(
    kFormCorrections.map((form) => formDrawingKind(sata, form)),
    ['m2-2280', 'm2-2242', 'm2-2280', 'm2-2230', 'msata', 'ssd-25'],
    'each correction is drawn as the form it names',
  );

  const chosen = rowsOf(sata, { drives: { [sata.serial]: { form: 'M.2 2280 SATA (B+M key)' } } })[
    'Form factor'
  ];
  assert.deepEqual(
    [chosen.value, chosen.note, chosen.form.current, chosen.form.automatic],
    ['M.2 2280 SATA (B+M key)', 'set by you', 'M.2 2280 SATA (B+M key)', '2.5" SATA'],
  );

  const unbranded = rowsOf({ ...sata, brand: '' })['Form factor'];
  assert.match(
    unbranded.warning,
    /two notches mean M\.2 SATA \(B\+M key\), one notch means M\.2 NVMe/,
  );
  assert.equal(rowsOf({ ...sata, brand: '', formHint: 'M.2' })['Form factor'].warning, undefined);

  const flash = rowsOf({ ...hiddenByDock, deviceKind: 'USB flash drive' })['Form factor'];
  assert.deepEqual([flash.value, flash.form.corrections], ['USB stick', []]);
});

test('a form override is saved under the drive’s key, beside its other overrides', () => {
  const before = {
    drives: { [sata.serial]: { brand: 'Micron', price: '25' }, other: { form: 'mSATA' } },
  };
  const cases = [
    [
      before,
      sata,
      'mSATA',
      { [sata.serial]: { brand: 'Micron', price: '25', form: 'mSATA' }, other: { form: 'mSATA' } },
    ],
    [
      { drives: { [sata.serial]: { brand: 'Micron', form: 'mSATA' } } },
      sata,
      '',
      { [sata.serial]: { brand: 'Micron' } },
    ],
    [
      { drives: {} },
      { ...sata, serial: '', number: 4 },
      '2.5" SATA',
      { '#4': { form: '2.5" SATA' } },
    ],
  ];
  for (const [stored, drive, form, drives] of cases) {
    const copy = structuredClone(stored);
    assert.deepEqual(drivesWithForm(copy, drive, form), drives, form);
    assert.deepEqual(copy, stored, 'the settings object itself is left alone');
  }
});
