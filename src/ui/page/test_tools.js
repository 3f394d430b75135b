// The "Test" column of the selected drive: the boot-drive lock, the read test,
// the progress of the drive's running job and the last read-test result.

import { postJSON } from './api.js';
import { driveFingerprint } from './confirm_code.js';
import { el } from './dom.js';
import { formatCapacity } from './format.js';
import { renderJob } from './job_progress.js';
import { lockBox } from './lock_box.js';
import { pollStatus } from './polling.js';
import { readReasons, readTiles, readVerdictWords } from './read_result.js';
import { matchedResult } from './results.js';
import { readTestBlocked } from './tool_rules.js';

async function startReadTest(drive, mode, button) {
  if (
    mode === 'full' &&
    !confirm(
      `A full surface scan reads every sector of ${formatCapacity(drive.size)}. ` +
        'This can take a long time. Start it?',
    )
  )
    return;
  button.disabled = true;
  try {
    await postJSON('/api/test', { disk: drive.number, mode, fp: driveFingerprint(drive) });
  } catch (error) {
    alert(error.message);
    button.disabled = false;
    return;
  }
  await pollStatus();
}

function readTestButton(drive, mode, label, blocked, className) {
  const button = el('button', { className, type: 'button', disabled: blocked }, label);
  button.addEventListener('click', () => startReadTest(drive, mode, button));
  return button;
}

function readTestBox(drive, running) {
  const blocked = readTestBlocked(drive, running);
  return el(
    'div',
    { className: 'tool-box read-test', role: 'group', 'aria-label': 'Read test' },
    el('h4', { className: 'tool-title' }, 'Read test'),
    el(
      'div',
      { className: 'tool-buttons' },
      readTestButton(drive, 'quick', 'Quick test', blocked, 'button primary'),
      readTestButton(drive, 'full', 'Full surface scan', blocked, 'button'),
    ),
    el(
      'p',
      { className: 'tool-note' },
      'Quick: speed + health + 1,024 spots across the whole drive (~1 min). ' +
        'Full: reads every sector (can take an hour or more). Both only read.',
    ),
  );
}

function readResultBox(result) {
  const verdict = readVerdictWords(result.verdict);
  const advice = result.advice ?? [];
  return el(
    'section',
    { className: `read-result ${verdict.tone}`, 'aria-label': 'Read test result' },
    el('div', { className: 'read-verdict' }, verdict.text),
    el(
      'ul',
      { className: 'read-reasons' },
      readReasons(result).map((reason) => el('li', {}, reason)),
    ),
    advice.length > 0 &&
      el(
        'div',
        { className: 'read-advice' },
        el('b', {}, 'Advice'),
        el(
          'ul',
          {},
          advice.map((line) => el('li', {}, line)),
        ),
      ),
    el(
      'dl',
      { className: 'read-tiles' },
      readTiles(result).map(([label, value]) =>
        el('div', { className: 'read-tile' }, el('dt', {}, label), el('dd', {}, value)),
      ),
    ),
  );
}

// model: {view (the selected drive's job), status, settings, ...}
export function testColumn(drive, model) {
  const running = model.view.running;
  const jobSlot = el('div', { id: 'job-slot' });
  renderJob(jobSlot, model.view);
  const result = running ? null : matchedResult(model.status, 'results', drive);
  return el(
    'section',
    { className: 'card test-column', 'aria-label': 'Test' },
    el('h3', {}, 'Test'),
    drive.protected && lockBox(drive, model.settings),
    readTestBox(drive, running),
    jobSlot,
    result && readResultBox(result),
  );
}
