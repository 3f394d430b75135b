import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  jobElapsedSeconds,
  jobPhaseLine,
  jobsBadgeEntries,
  jobStallKind,
  kJobSilenceMillis,
  observeJobChange,
} from '../../src/ui/page/job_status.js';

const kStart = Date.parse('2026-11-11T10:00:00Z');

function job(fields) {
  return {
    disk: 3,
    mode: 'quick',
    phase: 'Random 4K reads',
    progress: 30,
    detail: '9120 IOPS',
    error: '',
    started: '2026-11-11T10:00:00Z',
    ...fields,
  };
}

// Feeds the views to the tracker at the given times (milliseconds after the
// start) and answers the stall kind after the last one.
function stallAfter(steps) {
  let record = null;
  let kind = '';
  for (const [at, view] of steps) {
    record = observeJobChange(record, view, kStart + at);
    kind = jobStallKind(record, view, kStart + at);
  }
  return kind;
}

test('a job whose progress and detail stay the same for 6 s turns stalled', () => {
  const same = job({});
  const waiting = job({ detail: 'Waiting for the drive… no reply for 8 s (gives up at 45 s)' });
  const newDetail = job({ detail: '9200 IOPS' });
  const nextJob = job({ started: '2026-11-11T10:00:07Z' });
  const moved = job({ progress: 31 });
  const cases = [
    ['moving', [[0, same], [3000, job({ progress: 31 })], [8000, job({ progress: 32 })]], ''],
    ['silence counts from the last change', [[0, same], [3000, moved], [9000, moved]], 'silent'],
    ['5.9 s after the last change', [[0, same], [3000, moved], [8900, moved]], ''],
    ['unchanged, 5.9 s', [[0, same], [5900, same]], ''],
    ['unchanged, 6 s', [[0, same], [kJobSilenceMillis, same]], 'silent'],
    ['tiny progress is no change', [[0, same], [6000, job({ progress: 30.004 })]], 'silent'],
    ['a hundredth is a change', [[0, same], [6000, job({ progress: 30.01 })]], ''],
    ['a new detail is a change', [[0, same], [4000, newDetail], [9000, newDetail]], ''],
    ['another job starts afresh', [[0, same], [7000, nextJob]], ''],
    ['the engine says it waits', [[0, waiting]], 'notice'],
  ];
  for (const [name, steps, kind] of cases) assert.equal(stallAfter(steps), kind, name);
});

test('the phase line is prefixed only when the page noticed the silence', () => {
  const view = job({});
  assert.equal(jobPhaseLine(view, ''), 'Random 4K reads — 9120 IOPS');
  assert.equal(jobPhaseLine(view, 'notice'), 'Random 4K reads — 9120 IOPS');
  assert.equal(
    jobPhaseLine(view, 'silent'),
    'Waiting for the drive to respond… Random 4K reads — 9120 IOPS',
  );
  assert.equal(jobPhaseLine(job({ detail: '' }), ''), 'Random 4K reads');
});

test('elapsed time counts from the job start, never below zero', () => {
  assert.equal(jobElapsedSeconds('2026-11-11T10:00:00Z', kStart + 65_500), 65.5);
  assert.equal(jobElapsedSeconds('2026-11-11T11:00:00+01:00', kStart + 1000), 1);
  assert.equal(jobElapsedSeconds('2026-11-11T10:00:05Z', kStart), 0);
  assert.equal(jobElapsedSeconds(null, kStart), 0);
});

test('the badge lists every job in disk order', () => {
  const jobs = {
    11: job({ disk: 11, mode: 'fake-spot', progress: 5.9, started: '2026-11-11T09:58:00Z' }),
    2: job({ disk: 2, mode: 'part-format', progress: 70 }),
    3: job({ disk: 3, progress: 99.99 }),
  };
  assert.deepEqual(jobsBadgeEntries(jobs, kStart + 65_000), [
    { disk: 2, mode: 'part-format', progress: 70, text: 'Formatting · Disk 2 · 70% · 1:05' },
    { disk: 3, mode: 'quick', progress: 99.99, text: 'Quick test · Disk 3 · 99% · 1:05' },
    { disk: 11, mode: 'fake-spot', progress: 5.9, text: 'Fake check · Disk 11 · 5% · 3:05' },
  ]);
  assert.deepEqual(jobsBadgeEntries(undefined, kStart), []);
});
