import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  diagnosticDocument,
  diagnosticFileName,
  diagnosticText,
} from '../../src/ui/page/diagnostic.js';

const drive = { number: 1, serial: '2134E5A1B2C3', size: 500107862016, model: 'CT500MX500SSD1' };
const otherDrive = { serial: 'WCC4E1234567', size: 500107862016 };

test('the file is named after the serial, made safe for a file name', () => {
  const cases = [
    [{ number: 1, serial: '2134E5A1B2C3' }, 'Kelvarnite-diagnostic-2134E5A1B2C3.json'],
    [
      { number: 0, serial: '0025_38B5_11A2_4C7E' },
      'Kelvarnite-diagnostic-0025_38B5_11A2_4C7E.json',
    ],
    [{ number: 2, serial: 'WD-WX31A' }, 'Kelvarnite-diagnostic-WD-WX31A.json'],
    [{ number: 2, serial: 'S/N 12.34:5' }, 'Kelvarnite-diagnostic-S_N_12_34_5.json'],
    [{ number: 2, serial: '..\\boot' }, 'Kelvarnite-diagnostic-___boot.json'],
    [{ number: 2, serial: 'Ünï' }, 'Kelvarnite-diagnostic-_n_.json'],
    [{ number: 3, serial: '' }, 'Kelvarnite-diagnostic-disk3.json'],
    [{ number: 12 }, 'Kelvarnite-diagnostic-disk12.json'],
  ];
  for (const [record, name] of cases) assert.equal(diagnosticFileName(record), name, record.serial);
});

test('the file holds the drive and the results made for it', () => {
  const own = (fields) => ({ disk: { ...drive }, ...fields });
  const status = {
    results: { 1: own({ verdict: 'PASS' }) },
    fakes: { 1: { disk: otherDrive, verdict: 'GENUINE' } },
    selfTests: {},
    benches: { 1: own({ status: 'CANCELLED' }) },
    sustains: { 2: own({ status: 'DONE' }) },
    surfaces: { 1: own({ status: 'DONE' }) },
    erases: { 1: own({ status: 'ERASED' }) },
  };
  const history = [{ kind: 'bench', at: '2026-11-10T09:00:00+01:00' }];
  const saved = new Date('2026-11-11T10:15:30.250Z');

  const content = diagnosticDocument(drive, status, history, saved);
  assert.deepEqual(Object.keys(content), [
    'app',
    'saved',
    'drive',
    'readTest',
    'fakeCheck',
    'selfTest',
    'benchmark',
    'sustainedWrite',
    'surfaceGraph',
    'erase',
    'history',
  ]);
  assert.equal(content.app, 'Kelvarnite');
  assert.equal(content.saved, '2026-11-11T10:15:30.250Z');
  assert.equal(content.drive, drive);
  assert.equal(content.readTest, status.results[1]);
  assert.equal(content.fakeCheck, null, 'another drive’s check in the same slot');
  assert.equal(content.selfTest, null);
  assert.equal(content.benchmark, status.benches[1], 'a benchmark in any state');
  assert.equal(content.sustainedWrite, null, 'another slot’s result');
  assert.equal(content.surfaceGraph, status.surfaces[1]);
  assert.equal(content.erase, status.erases[1]);
  assert.equal(content.history, history);

  const empty = diagnosticDocument(drive, null, [], saved);
  assert.equal(empty.readTest, null, 'no status yet');
  assert.deepEqual(empty.history, []);
});

test('the file is pretty-printed with two-space indent', () => {
  const text = diagnosticText({ app: 'Kelvarnite', drive: { serial: 'X', volumes: [] } });
  assert.equal(
    text,
    '{\n  "app": "Kelvarnite",\n  "drive": {\n    "serial": "X",\n    "volumes": []\n  }\n}',
  );
});
