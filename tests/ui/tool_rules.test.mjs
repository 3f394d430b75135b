import assert from 'node:assert/strict';
import { test } from 'node:test';

import { isDriveLocked, readTestBlocked } from '../../src/ui/page/tool_rules.js';

test('the read test waits for the running job and for an unlock', () => {
  const cases = [
    ['plain drive', { protected: false, unlocked: false }, false, false, false],
    ['plain drive, job running', { protected: false, unlocked: false }, true, false, true],
    ['boot drive', { protected: true, unlocked: false }, false, true, true],
    ['boot drive, unlocked', { protected: true, unlocked: true }, false, false, false],
    ['boot drive, unlocked, job running', { protected: true, unlocked: true }, true, false, true],
    ['unresponsive drive', { protected: false, unresponsive: true, size: 0 }, false, false, false],
  ];
  for (const [name, drive, running, locked, blocked] of cases) {
    assert.equal(isDriveLocked(drive), locked, name);
    assert.equal(readTestBlocked(drive, running), blocked, name);
  }
});
