// The progress display of the selected drive's running job: its steps, bar,
// phase, elapsed time and Cancel button. The box is built once per job and
// its figures are replaced at each poll and every second between polls, so
// its animations run smoothly and a silent drive is noticed in time.

import { postJSON } from './api.js';
import { el, progressBar, setProgress } from './dom.js';
import { formatElapsed, modeWord } from './format.js';
import { jobStepStates } from './job_steps.js';
import {
  jobElapsedSeconds,
  jobIdentityKey,
  jobPercentText,
  jobPhaseLine,
  jobStallKind,
  observeJobChange,
} from './job_status.js';
import { pollStatus } from './polling.js';

const kStepMarks = { done: '✓', active: '●', pending: '○' };

// The last change seen of the displayed job; it outlives redraws of the box.
let jobChangeSeen = null;

async function cancelJob(disk, button) {
  button.disabled = true;
  button.textContent = 'Cancelling…';
  try {
    await postJSON('/api/cancel', { disk });
  } catch (error) {
    alert(error.message);
    button.disabled = false;
    button.textContent = 'Cancel';
    return;
  }
  await pollStatus();
}

function jobStepItem(step) {
  return el(
    'li',
    { className: `job-step ${step.state}` },
    el('span', { className: 'job-step-mark', 'aria-hidden': 'true' }, kStepMarks[step.state]),
    step.label,
  );
}

function jobBox(view) {
  const cancel = el('button', { className: 'button small job-cancel', type: 'button' }, 'Cancel');
  cancel.addEventListener('click', () => cancelJob(view.disk, cancel));
  return el(
    'section',
    {
      className: 'card job',
      'aria-label': 'Running job',
      dataset: { job: jobIdentityKey(view) },
    },
    el(
      'div',
      { className: 'job-head' },
      el('span', { className: 'pulse', 'aria-hidden': 'true' }),
      el('b', {}, modeWord(view.mode)),
      el(
        'span',
        { className: 'job-meta muted' },
        el('span', { className: 'job-elapsed' }),
        ' · ',
        el('span', { className: 'job-percent' }),
      ),
      cancel,
    ),
    el('ol', { className: 'job-steps' }),
    progressBar(0, 'bar wide'),
    el('div', { className: 'job-phase' }),
    el('div', { className: 'job-error' }),
  );
}

function replaceText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

function updateJobBox(box, view, stallKind, nowMillis) {
  box.classList.toggle('stalled', stallKind !== '');
  replaceText(
    box.querySelector('.job-elapsed'),
    formatElapsed(jobElapsedSeconds(view.started, nowMillis)),
  );
  replaceText(box.querySelector('.job-percent'), jobPercentText(view.progress));
  setProgress(box.querySelector('.bar'), Math.max(2, view.progress));
  replaceText(box.querySelector('.job-phase'), jobPhaseLine(view, stallKind));

  const steps = jobStepStates(view.mode, view.phase);
  const list = box.querySelector('.job-steps');
  const stepsKey = steps.map((step) => step.state).join(',');
  if (list.dataset.states !== stepsKey) {
    list.dataset.states = stepsKey;
    list.replaceChildren(...steps.map(jobStepItem));
  }

  const errorSlot = box.querySelector('.job-error');
  if (errorSlot.textContent !== view.error) {
    errorSlot.replaceChildren(
      view.error ? el('div', { className: 'warning', role: 'alert' }, view.error) : '',
    );
  }
}

// Draws the selected drive's job into `slot`, or empties it when none runs.
export function renderJob(slot, view) {
  if (!view.running) {
    jobChangeSeen = null;
    slot.replaceChildren();
    return;
  }
  const now = Date.now();
  jobChangeSeen = observeJobChange(jobChangeSeen, view, now);
  let box = slot.querySelector('.job');
  if (!box || box.dataset.job !== jobIdentityKey(view)) {
    box = jobBox(view);
    slot.replaceChildren(box);
  }
  updateJobBox(box, view, jobStallKind(jobChangeSeen, view, now), now);
}
