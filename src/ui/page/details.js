// The right side: the selected drive at a glance, its running job and the
// results on record for it. Without a selection, the hint to pick a drive.

import { chip, driveChips, outcomeTone } from './chips.js';
import { el, progressBar, setProgress } from './dom.js';
import {
  brandModel,
  deviceKind,
  formatCapacity,
  formatCount,
  formatElapsed,
  formatPartitionSize,
  modeWord,
} from './format.js';
import { kResultMaps, matchedDelta, matchedResult } from './results.js';

const kResultTitles = {
  results: 'Read test',
  fakes: 'Fake capacity check',
  selfTests: 'Drive self-test',
  erases: 'Erase',
  benches: 'Benchmark',
  sustains: 'Sustained write',
  surfaces: 'Surface read',
  partOps: 'Partition operation',
  burns: 'Burn-in',
  refreshes: 'Data refresh',
  trims: 'TRIM',
};

const kNotReported = 'not reported';

function hint() {
  return el(
    'div',
    { className: 'hint' },
    el('p', { className: 'hint-title' }, 'Select a drive on the left.'),
    el(
      'p',
      { className: 'hint-note' },
      'Windows Disk 0 is never selected automatically – click it if you really mean it.',
    ),
  );
}

function fact(label, ...value) {
  return [el('dt', {}, label), el('dd', {}, ...value)];
}

function volumeLines(drive) {
  if (drive.volumes.length === 0) return ['None (blank)'];
  return drive.volumes.map((volume) => {
    const name = [
      volume.letter && `${volume.letter}:`,
      volume.fs || volume.type,
      volume.label && `“${volume.label}”`,
    ]
      .filter(Boolean)
      .join(' ');
    return el('div', {}, `${name} · ${formatPartitionSize(volume.size)}`);
  });
}

function facts(drive) {
  const known = (value, format) =>
    value === null || value === undefined ? kNotReported : format(value);
  const interfaceText =
    [drive.busType, drive.link].filter(Boolean).join(' · ') + (drive.viaUsb ? ' in USB dock' : '');
  return el(
    'dl',
    { className: 'facts' },
    fact('Serial number', drive.serial || kNotReported),
    fact('Firmware', drive.firmware || kNotReported),
    fact(
      'Capacity',
      formatCapacity(drive.size),
      el('span', { className: 'muted' }, ` (${formatCount(drive.size)} bytes)`),
    ),
    fact('Interface', interfaceText || kNotReported),
    fact('Type', deviceKind(drive)),
    fact(
      'Life remaining',
      known(drive.wear, (wear) => `${100 - wear}%`),
    ),
    fact('Power-on hours', known(drive.powerOnHours, formatCount)),
    fact(
      'Temperature',
      known(drive.temp, (temp) => `${temp} °C`),
    ),
    fact('Partition style', drive.partitionStyle || kNotReported),
    fact('Volumes', ...volumeLines(drive)),
  );
}

function formatWhen(time) {
  const date = new Date(time);
  if (!time || Number.isNaN(date.getTime())) return '';
  return date.toLocaleString('en-US', {
    month: 'short',
    day: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
  });
}

function resultLine(title, record) {
  const outcome = record.verdict || record.status || '';
  return el(
    'li',
    {},
    el('span', { className: 'result-title' }, title),
    outcome && chip(outcome, outcomeTone(outcome)),
    el('span', { className: 'result-when muted' }, formatWhen(record.finished)),
  );
}

function results(drive, status) {
  const lines = [];
  for (const map of kResultMaps) {
    const record = matchedResult(status, map, drive);
    if (record) lines.push(resultLine(kResultTitles[map], record));
  }
  const delta = matchedDelta(status, drive);
  if (delta) lines.push(resultLine('Health change', delta));
  return el(
    'section',
    { className: 'card results', 'aria-label': 'Results for this drive' },
    el('h3', {}, 'Results for this drive'),
    lines.length
      ? el('ul', { className: 'result-list' }, lines)
      : el('p', { className: 'muted' }, 'No tests have been run on this drive yet.'),
  );
}

function jobPercent(view) {
  return ` · ${Math.floor(view.progress)}%`;
}

function jobPhase(view) {
  return [view.phase, view.detail].filter(Boolean).join(' — ');
}

function jobError(view) {
  return view.error ? el('div', { className: 'warning', role: 'alert' }, view.error) : '';
}

function jobBox(view) {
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

// model: {drive (or null), status, view, settings, listed: a scan has
// finished, so no selection means none was made}
export function renderDetails(container, model) {
  const { drive, status, view, settings, listed } = model;
  if (!drive) {
    container.replaceChildren(listed ? hint() : '');
    return;
  }
  container.replaceChildren(
    el(
      'header',
      { className: 'detail-head' },
      el(
        'div',
        {},
        el('h2', { className: 'detail-title' }, brandModel(drive, settings) || 'Unknown drive'),
        el(
          'div',
          { className: 'detail-sub muted' },
          [`Windows Disk ${drive.number}`, formatCapacity(drive.size), drive.busType].join(' · '),
        ),
      ),
      el('div', { className: 'detail-chips' }, driveChips(drive, status)),
    ),
    el('div', { id: 'job-slot' }, view.running ? jobBox(view) : ''),
    el(
      'div',
      { className: 'detail-grid' },
      el('section', { className: 'card' }, el('h3', {}, 'At a glance'), facts(drive)),
      results(drive, status),
    ),
  );
}
