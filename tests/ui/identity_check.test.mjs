import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  createIdentityChecker,
  identityBarState,
  identityTime,
} from '../../src/ui/page/identity_check.js';

const drive = { number: 3, serial: '2134E5A1B2C3', size: 500107862016, model: 'CT500MX500SSD1' };
const fingerprint = '3|2134E5A1B2C3|500107862016|CT500MX500SSD1';

const passed = {
  ok: true,
  disk: 3,
  checks: [
    { name: 'Serial (device)', expected: '2134E5A1B2C3', found: '2134E5A1B2C3', ok: true },
    { name: 'Capacity', expected: '500107862016', found: '500107862016', ok: true },
  ],
};

// The engine as the checker sees it: answers queued per call, every call
// recorded with the fingerprint it carried.
function fakeEngine(answers) {
  const calls = [];
  return {
    calls,
    ask: (asked, sent) => {
      calls.push(sent);
      const next = answers.shift();
      return next instanceof Error ? Promise.reject(next) : Promise.resolve(next);
    },
  };
}

test('a drive is checked once per fingerprint and again after a minute', async () => {
  let now = 1_000_000;
  const engine = fakeEngine([passed, passed, passed, passed]);
  const checker = createIdentityChecker(engine.ask, () => now);

  assert.equal(checker.latest(drive), null);
  const first = await checker.verify(drive);
  assert.equal(first.ok, true);
  assert.equal(first.at, 1_000_000);
  assert.deepEqual(engine.calls, [fingerprint]);

  now += 59_999;
  assert.equal(await checker.verify(drive), first);
  assert.equal(engine.calls.length, 1);

  now += 1;
  const again = await checker.verify(drive);
  assert.equal(again.at, 1_060_000);
  assert.equal(checker.latest(drive), again);
  assert.equal(engine.calls.length, 2);

  // Another drive in the same slot is another fingerprint.
  await checker.verify({ ...drive, serial: 'S5GXNF0R604321M' });
  assert.equal(engine.calls.length, 3);

  // "Verify first" always asks the hardware.
  await checker.verify(drive, { fresh: true });
  assert.equal(engine.calls.length, 4);
});

test('checks running at the same time share one request', async () => {
  const engine = fakeEngine([passed]);
  const checker = createIdentityChecker(engine.ask, () => 5);
  const [a, b] = await Promise.all([checker.verify(drive), checker.verify(drive)]);
  assert.equal(a, b);
  assert.equal(engine.calls.length, 1);
});

test('a failed request counts as not verified', async () => {
  const engine = fakeEngine([new Error('404 Not Found')]);
  const checker = createIdentityChecker(engine.ask, () => 7);
  const result = await checker.verify(drive);
  assert.deepEqual(result, {
    ok: false,
    reached: false,
    checks: [],
    error: 'Kelvarnite could not check the drive: 404 Not Found',
    at: 7,
  });
  assert.equal(identityBarState(result).tone, 'bad');
});

test('watchers get every new result, but not one overtaken by a newer check', async () => {
  let release;
  const slow = new Promise((resolve) => {
    release = resolve;
  });
  const answers = [slow, Promise.resolve({ ...passed, ok: false })];
  const checker = createIdentityChecker(
    () => answers.shift(),
    () => 9,
  );
  const seen = [];
  checker.watch((sent, result) => seen.push([sent, result.ok]));

  const older = checker.verify(drive);
  const newer = await checker.verify(drive, { fresh: true });
  release(passed);
  assert.equal((await older).ok, true);
  assert.equal(newer.ok, false);
  assert.deepEqual(seen, [[fingerprint, false]]);
  assert.equal(checker.latest(drive), newer);
});

test('the bar says checking, verified with the time, or failed with why', () => {
  const at = Date.UTC(2026, 10, 11, 14, 32, 5);
  const cases = [
    ['still checking', null, 'checking', 'Checking identity…', ''],
    [
      'verified',
      { ...passed, reached: true, error: '', at },
      'good',
      `✔ Identity verified on the hardware ${identityTime(at)}`,
      'Serial (device): 2134E5A1B2C3\nCapacity: 500107862016',
    ],
    [
      'a check did not match',
      {
        ok: false,
        reached: true,
        error: '',
        at,
        checks: [
          passed.checks[0],
          { name: 'Capacity', expected: '500107862016', found: '1000204886016', ok: false },
          { name: 'Partition table ID', expected: '1A2B3C4D', found: '', ok: false },
        ],
      },
      'bad',
      '✖ Identity check FAILED – refresh before changing anything',
      'Capacity: expected 500107862016, found 1000204886016\nPartition table ID: expected 1A2B3C4D, found ',
    ],
    [
      'no comparison could be made',
      { ok: false, reached: true, checks: [], error: 'The drive could not be opened.', at },
      'bad',
      '✖ Identity check FAILED – refresh before changing anything',
      'The drive could not be opened.',
    ],
  ];
  for (const [name, result, tone, text, title] of cases)
    assert.deepEqual(identityBarState(result), { tone, text, title }, name);
  assert.match(identityTime(at), /^\d{1,2}:\d{2}:\d{2}\s(AM|PM)$/);
});
