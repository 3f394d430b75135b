// The right side: the selected drive at a glance, its running job and the
// results on record for it. Without a selection, the hint to pick a drive.

import { chip, driveChips, outcomeTone } from './chips.js';
import { driveInfoPanel } from './drive_info.js';
import { el } from './dom.js';
import { partitionsPanel } from './partitions.js';
import { testColumn } from './test_tools.js';
import {
  brandModel,
  deviceKind,
  formatCapacity,
  formatCount,
  formatPartitionSize,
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

// model: {drive (or null), status, view, settings, listed: a scan has
// finished, so no selection means none was made}
export function renderDetails(container, model) {
  const { drive, status, settings, listed } = model;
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
    el(
      'div',
      { className: 'detail-grid' },
      el('section', { className: 'card' }, el('h3', {}, 'At a glance'), facts(drive)),
      testColumn(drive, model),
    ),
    results(drive, status),
    partitionsPanel(drive, model),
    driveInfoPanel(drive, model),
  );
}
