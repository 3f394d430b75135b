import assert from 'node:assert/strict';
import { test } from 'node:test';

import { normalizeSettings, settingOn } from '../../src/ui/page/settings.js';

test('any answer becomes settings with a per-drive table', () => {
  const cases = [
    [{}, { drives: {} }],
    [null, { drives: {} }],
    [[1, 2], { drives: {} }],
    [{ autoDetect: false }, { autoDetect: false, drives: {} }],
    [
      { drives: null, biz: 'Shop' },
      { drives: {}, biz: 'Shop' },
    ],
    [{ drives: { S1: { brand: 'X' } } }, { drives: { S1: { brand: 'X' } } }],
  ];
  for (const [answer, expected] of cases) {
    assert.deepEqual(normalizeSettings(answer), expected, JSON.stringify(answer));
  }
});

test('switches are on unless stored as false', () => {
  const cases = [
    [{}, true],
    [{ autoDetect: true }, true],
    [{ autoDetect: false }, false],
    [{ autoDetect: 0 }, true],
    [{ autoDetect: null }, true],
  ];
  for (const [settings, on] of cases)
    assert.equal(settingOn(settings, 'autoDetect'), on, JSON.stringify(settings));
});
