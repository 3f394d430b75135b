import assert from 'node:assert/strict';
import { test } from 'node:test';

import { driveHistory, logEntryTone } from '../../src/ui/page/drive_logs.js';

test('entries are red for faults and grey when harmless', () => {
  const cases = [
    [{ what: 'UNCORRECTABLE read error (UNC) – data could not be read', harmless: false }, 'fault'],
    [{ what: 'WRITE FAULT – the drive failed to store data', harmless: false }, 'fault'],
    [{ what: 'UNRECOVERED READ ERROR – data could not be read back', harmless: false }, 'fault'],
    [{ what: 'Extended self-test: FAILED – read element', harmless: false }, 'fault'],
    [
      {
        what: 'Command aborted (ABRT) – often a rejected request, can be harmless',
        harmless: true,
      },
      'harmless',
    ],
    [
      {
        what: 'Invalid field in command (usually harmless – Windows or a tool probing the drive)',
        harmless: true,
      },
      'harmless',
    ],
    [{ what: 'Short self-test: Completed without error', harmless: false }, ''],
    [
      {
        what: 'Interface CRC error (ICRC) – usually a cable / connection problem',
        harmless: false,
      },
      '',
    ],
  ];
  for (const [entry, tone] of cases) assert.equal(logEntryTone(entry), tone, entry.what);
});

test('what the history says without logs', () => {
  assert.deepEqual(driveHistory({ logs: null, smart: { available: true } }), {
    message: 'This drive (or its dock) did not provide its logs.',
  });
  assert.deepEqual(driveHistory({ logs: null, smart: { available: false } }), {
    message: 'Not available without S.M.A.R.T. access.',
  });
  assert.deepEqual(driveHistory({ smart: null }), {
    message: 'Not available without S.M.A.R.T. access.',
  });
});

test('the error log title counts the errors of the drive’s life', () => {
  const logs = (errorTotal) => ({
    logs: { errorTotal, errors: [], selfTests: [] },
    smart: { available: true },
  });
  assert.equal(driveHistory(logs(0)).errorTitle, 'Error log');
  assert.equal(
    driveHistory(logs(37)).errorTitle,
    'Error log – 37 error(s) logged over the drive’s life; the most recent are kept',
  );

  const history = driveHistory({
    logs: {
      errorTotal: 2,
      note: 'Error log not available',
      errors: [
        { when: '120 h', what: 'Sector not found (IDNF)', detail: 'LBA 5', harmless: false },
      ],
      selfTests: [
        {
          when: '119 h',
          what: 'Short self-test: FAILED – read element',
          detail: 'first failing LBA 12345',
          harmless: false,
        },
      ],
    },
  });
  assert.equal(history.note, 'Error log not available');
  assert.deepEqual(
    history.errors.map((entry) => [entry.when, entry.tone]),
    [['120 h', '']],
  );
  assert.deepEqual(
    history.selfTests.map((entry) => [entry.detail, entry.tone]),
    [['first failing LBA 12345', 'fault']],
  );
});
