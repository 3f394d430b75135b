import assert from 'node:assert/strict';
import { test } from 'node:test';

import { watchStep } from '../../src/ui/page/watcher.js';

// Feeds readings of the presence signature (with whether a job runs) and
// collects the actions.
function run(readings) {
  let state = { lastSig: 'A', pendingSig: null, waiting: false };
  const actions = [];
  for (const [sig, anyRunning] of readings) {
    const step = watchStep(state, sig, anyRunning);
    state = step.state;
    if (step.action === 'scan') state = { ...state, lastSig: sig };
    actions.push(step.action);
  }
  return actions;
}

test('a change is acted on after two equal readings', () => {
  const cases = [
    [
      'unchanged',
      [
        ['A', false],
        ['A', false],
      ],
      ['none', 'none'],
    ],
    [
      'settled change',
      [
        ['B', false],
        ['B', false],
        ['B', false],
      ],
      ['none', 'scan', 'none'],
    ],
    [
      'still settling',
      [
        ['B', false],
        ['C', false],
        ['C', false],
      ],
      ['none', 'none', 'scan'],
    ],
    [
      'back before settling',
      [
        ['B', false],
        ['A', false],
        ['B', false],
      ],
      ['none', 'none', 'none'],
    ],
  ];
  for (const [name, readings, expected] of cases) assert.deepEqual(run(readings), expected, name);
});

test('a change during a job: one notice, no scan until every job ended', () => {
  assert.deepEqual(
    run([
      ['B', true],
      ['B', true],
      ['C', true],
      ['C', false],
      ['C', false],
    ]),
    ['notifyWaiting', 'none', 'none', 'none', 'scan'],
  );
});

test('the notice shows again after the signature settled back', () => {
  assert.deepEqual(
    run([
      ['B', true],
      ['A', true],
      ['B', true],
    ]),
    ['notifyWaiting', 'none', 'notifyWaiting'],
  );
});
