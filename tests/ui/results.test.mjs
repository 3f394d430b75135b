import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  finishedJobs,
  jobView,
  kResultMaps,
  matchedDelta,
  matchedResult,
  resultMatches,
  resultsKey,
} from '../../src/ui/page/results.js';

const drive = { number: 2, serial: 'ZFL3K8RB', size: 2000398934016 };

test('a result counts only for the drive it was made for', () => {
  const cases = [
    ['same serial and size', { disk: { serial: 'ZFL3K8RB', size: 2000398934016 } }, true],
    ['another drive in the slot', { disk: { serial: 'WCC4E1234567', size: 2000398934016 } }, false],
    ['same serial, other size', { disk: { serial: 'ZFL3K8RB', size: 1000204886016 } }, false],
    ['size as text', { disk: { serial: 'ZFL3K8RB', size: '2000398934016' } }, false],
    ['no drive copy', { status: 'DONE' }, false],
    ['no result', null, false],
  ];
  for (const [name, result, matches] of cases)
    assert.equal(resultMatches(result, drive), matches, name);
});

test('every result map is looked up by disk number and matched', () => {
  for (const map of kResultMaps) {
    const own = { disk: { ...drive }, finished: '2026-11-11T10:00:00Z' };
    const status = { [map]: { 2: own, 3: { disk: { ...drive, number: 3 } } } };
    assert.equal(matchedResult(status, map, drive), own, map);
    assert.equal(matchedResult(status, map, { ...drive, serial: 'NEW' }), null, map);
    assert.equal(matchedResult({ [map]: {} }, map, drive), null, map);
  }
});

test('a health change counts with its second snapshot and a serial number', () => {
  const delta = { from: { at: 'a' }, to: { at: 'b' } };
  assert.equal(matchedDelta({ deltas: { 2: delta } }, drive), delta);
  assert.equal(matchedDelta({ deltas: { 2: { from: { at: 'a' }, to: null } } }, drive), null);
  assert.equal(matchedDelta({ deltas: { 2: delta } }, { ...drive, serial: '' }), null);
});

test('the job view describes only the selected drive', () => {
  const job = {
    disk: 3,
    mode: 'quick',
    phase: 'Reading',
    progress: 41.5,
    detail: '512 MB/s',
    error: '',
    started: '2026-11-11T10:00:00Z',
    live: null,
  };
  const status = { jobs: { 3: job } };
  assert.deepEqual(jobView(status, 3), {
    anyRunning: true,
    running: true,
    disk: 3,
    mode: 'quick',
    phase: 'Reading',
    progress: 41.5,
    detail: '512 MB/s',
    error: '',
    live: null,
    started: '2026-11-11T10:00:00Z',
  });
  for (const selected of [2, null]) {
    assert.deepEqual(jobView(status, selected), {
      anyRunning: true,
      running: false,
      disk: -1,
      mode: '',
      phase: '',
      progress: 0,
      detail: '',
      error: '',
      live: null,
      started: null,
    });
  }
  assert.equal(jobView({ jobs: {} }, 3).anyRunning, false);
});

test('jobs that ended are the ones gone or restarted', () => {
  const first = { disk: 1, started: 't1' };
  const second = { disk: 2, started: 't2' };
  const third = { disk: 3, started: 't3' };
  const now = { 1: first, 2: { disk: 2, started: 't4' } };
  assert.deepEqual(finishedJobs({ 1: first, 2: second, 3: third }, now), [second, third]);
  assert.deepEqual(finishedJobs({}, now), []);
  assert.deepEqual(finishedJobs(undefined, now), []);
});

test('the results key changes when any result appears or is replaced', () => {
  const quiet = { results: { 1: { finished: 't1' } }, deltas: {}, trims: {} };
  const base = resultsKey(quiet);
  assert.equal(resultsKey(structuredClone(quiet)), base);
  const changes = [
    ['a newer read test', { ...quiet, results: { 1: { finished: 't2' } } }],
    [
      'a result on another drive',
      { ...quiet, results: { ...quiet.results, 2: { finished: 't1' } } },
    ],
    ['a health change', { ...quiet, deltas: { 1: { finished: 't1' } } }],
    ['a TRIM run', { ...quiet, trims: { 4: { finished: 't1' } } }],
    ['a cleared result', { ...quiet, results: {} }],
  ];
  for (const [name, status] of changes) assert.notEqual(resultsKey(status), base, name);
});
