import assert from 'node:assert/strict';
import { test } from 'node:test';

import { repairLists } from '../../src/ui/page/repair.js';

test('null lists become empty lists at any depth, other nulls stay', () => {
  const answer = {
    disks: [{ number: 1, volumes: null, temp: null, smart: { attrs: null, nvme: null } }],
    results: {
      3: { reasons: null, advice: ['Keep it'], disk: { features: null, counterfeit: null } },
    },
  };
  repairLists(answer);
  assert.deepEqual(answer, {
    disks: [{ number: 1, volumes: [], temp: null, smart: { attrs: [], nvme: null } }],
    results: { 3: { reasons: [], advice: ['Keep it'], disk: { features: [], counterfeit: [] } } },
  });
});

test('a null list answer itself is repaired', () => {
  assert.deepEqual(repairLists({ disks: null, demo: true }), { disks: [], demo: true });
});

test('every list key of the drive and result records is repaired', () => {
  const keys = [
    'volumes',
    'features',
    'info',
    'counterfeit',
    'fakeReasons',
    'parts',
    'originWhy',
    'attrs',
    'reasons',
    'errors',
    'selfTests',
    'issues',
    'cable',
    'notes',
    'rows',
    'points',
    'details',
    'advice',
    'errOffsets',
    'slowAt',
    'checks',
    'disks',
    'why',
    'installed',
    'bootEntries',
    'users',
    'hubs',
  ];
  const record = Object.fromEntries(keys.map((key) => [key, null]));
  repairLists(record);
  for (const key of keys) assert.deepEqual(record[key], [], key);
});

test('the walk stops at depth 30', () => {
  for (const [levels, repaired] of [
    [1, true],
    [29, true],
    [30, false],
  ]) {
    const deep = { reasons: null };
    let root = deep;
    for (let level = 0; level < levels; level++) root = { next: root };
    repairLists(root);
    assert.deepEqual(deep.reasons, repaired ? [] : null, `${levels} levels down`);
  }
});

test('values that are not records pass through', () => {
  for (const value of [null, 3, 'text', true]) assert.equal(repairLists(value), value);
});
