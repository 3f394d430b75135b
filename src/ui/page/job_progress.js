// The progress display of the selected drive's running job.

import { el, progressBar, setProgress } from './dom.js';
import { formatElapsed, modeWord } from './format.js';

function jobPercent(view) {
  return ` · ${Math.floor(view.progress)}%`;
}

function jobPhase(view) {
  return [view.phase, view.detail].filter(Boolean).join(' — ');
}

function jobError(view) {
  return view.error ? el('div', { className: 'warning', role: 'alert' }, view.error) : '';
}

export function jobBox(view) {
  return el(
    'section',
    {
      className: 'card job',
      'aria-label': 'Running job',
      dataset: { started: view.started ?? '', mode: view.mode },
    },
    el(
      'div',
      { className: 'job-head' },
      el('span', { className: 'pulse', 'aria-hidden': 'true' }),
      el('b', {}, modeWord(view.mode)),
      el(
        'span',
        { className: 'job-meta muted' },
        el(
          'span',
          { className: 'job-elapsed', dataset: { started: view.started ?? '' } },
          formatElapsed(elapsedSeconds(view.started)),
        ),
        el('span', { className: 'job-percent' }, jobPercent(view)),
      ),
    ),
    progressBar(Math.max(2, view.progress), 'bar wide'),
    el('div', { className: 'job-phase' }, jobPhase(view)),
    el('div', { className: 'job-error' }, jobError(view)),
  );
}

// The running job of the selected drive. The box is built once per job and
// its figures are replaced at each poll, so its animations run smoothly.
export function renderJob(slot, view) {
  const box = slot.querySelector('.job');
  if (!view.running) {
    slot.replaceChildren();
  } else if (
    !box ||
    box.dataset.started !== (view.started ?? '') ||
    box.dataset.mode !== view.mode
  ) {
    slot.replaceChildren(jobBox(view));
  } else {
    box.querySelector('.job-percent').textContent = jobPercent(view);
    setProgress(box.querySelector('.bar'), Math.max(2, view.progress));
    box.querySelector('.job-phase').textContent = jobPhase(view);
    const errorSlot = box.querySelector('.job-error');
    if (errorSlot.textContent !== view.error) errorSlot.replaceChildren(jobError(view));
  }
}

function elapsedSeconds(started) {
  const start = Date.parse(started ?? '');
  return Number.isNaN(start) ? 0 : (Date.now() - start) / 1000;
}

// The elapsed clock moves every second between polls.
export function tickElapsed() {
  const clock = document.querySelector('.job .job-elapsed');
  if (clock) clock.textContent = formatElapsed(elapsedSeconds(clock.dataset.started));
}

