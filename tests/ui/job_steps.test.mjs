import assert from 'node:assert/strict';
import { test } from 'node:test';

import { jobStepList, jobStepStates } from '../../src/ui/page/job_steps.js';

// The states as one short text, "d a p" for done, active, pending.
function statesOf(mode, phase) {
  return jobStepStates(mode, phase)
    .map((step) => step.state[0])
    .join(' ');
}

test('the read test moves through its phases to the verdict', () => {
  const cases = [
    ['Starting', 'a p p p'],
    ['Sequential read speed', 'a p p p'],
    ['Random 4K reads', 'd a p p'],
    ['Surface sample scan', 'd d a p'],
    ['Full surface scan', 'd d a p'],
    ['Checking for fake capacity (read-only)', 'd d a p'],
    ['', 'd d d a'],
    ['Done', 'd d d d'],
    ['Cancelled', 'd d d d'],
    ['Drive not responding', 'd d d d'],
  ];
  for (const [phase, states] of cases) assert.equal(statesOf('quick', phase), states, phase);
});

test('the surface step is named by the mode; unknown modes use the read test', () => {
  const labels = (mode) => jobStepList(mode).map((step) => step.label);
  assert.deepEqual(labels('quick'), [
    'Sequential read',
    'Random 4K',
    'Surface scan (sampled)',
    'Verdict',
  ]);
  assert.equal(labels('full')[2], 'Surface scan (full)');
  assert.deepEqual(labels('something-new'), labels('quick'));
});

test('each mode makes the step of its phase current', () => {
  const cases = [
    ['fake-spot', 'Saving original data', 'a p p p p'],
    ['fake-spot', 'Writing test patterns', 'd a p p p'],
    ['fake-spot', 'Verifying', 'd d a p p'],
    ['fake-spot', 'Checking for wraparound', 'd d d a p'],
    ['fake-spot', 'Restoring original data', 'd d d d a'],
    ['fake-full', 'Writing every sector', 'a p p'],
    ['fake-full', 'Verifying every sector', 'd a p'],
    ['fake-full', 'Blanking the drive', 'd d a'],
    ['selftest-short', 'Drive self-test running', 'a p'],
    ['selftest-extended', 'Starting', 'a p'],
    ['bench', 'Preparing test file', 'a p p'],
    ['bench', 'Read SEQ1M Q8T1', 'd a p'],
    ['bench', 'Write RND4K Q1T1', 'd d a'],
    ['part-format', 'Formatting', 'a'],
    ['burnin', 'Random reads', 'a p'],
    ['refresh', 'Refreshing', 'a p'],
    ['erase-sanitize', 'Recording sample data before the erase', 'a p p'],
    ['erase-sanitize', 'Drive is sanitizing itself', 'd a p'],
    ['erase-sanitize', 'Verifying', 'd d a'],
    ['sustain', 'Writing a long stream', 'a p'],
    ['sustain', 'Cleaning up', 'd a'],
    ['surface-sampled', 'Reading across the drive', 'a p'],
    ['surface-full', 'Reading across the drive', 'a p'],
    ['erase-ata', 'Setting a temporary password', 'd a p p'],
    ['erase-ata', 'Drive is erasing itself', 'd d a p'],
    ['erase-ata', 'Verifying', 'd d d a'],
    ['erase-overwrite', 'Overwriting', 'a p p'],
    ['erase-overwrite', 'Verifying every sector', 'd a p'],
    ['erase-overwrite', 'TRIM of the drive', 'd d a'],
    ['erase-crypto', 'Drive is erasing itself (cryptographic erase)', 'd a p'],
    ['erase-crypto', 'Verifying', 'd d a'],
    ['erase-crypto', 'Done', 'd d d'],
  ];
  for (const [mode, phase, states] of cases) {
    assert.equal(statesOf(mode, phase), states, `${mode}: ${phase}`);
  }
});

test('patterns are exact where they must be', () => {
  // A spot check's verify is the bare word; its restore phase ends in "checking".
  assert.equal(statesOf('fake-spot', 'Verifying more'), 'a p p p p');
  // A benchmark's phases are told apart by their first word.
  assert.equal(statesOf('bench', 'Random Read'), 'a p p');
});
