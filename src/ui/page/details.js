// The right side: the selected drive, top to bottom its connection, its
// details with S.M.A.R.T. and history beside the test tools, the results on
// record for it, its partitions and everything else known about it. Without
// a selection, the hint to pick a drive.

import { chip, driveChips, outcomeTone } from './chips.js';
import { connectionCard, driveWarning } from './connection.js';
import { saveDiagnostic } from './diagnostic.js';
import { driveFactRows, drivesWithForm } from './drive_facts.js';
import { driveInfoPanel } from './drive_info.js';
import { driveHistoryCard } from './drive_logs.js';
import { el } from './dom.js';
import { driveDetailsCard } from './facts_table.js';
import { brandModel, formatCapacity } from './format.js';
import { partitionsPanel } from './partitions.js';
import { kResultMaps, matchedDelta, matchedResult } from './results.js';
import { changeSetting } from './settings_store.js';
import { smartCard } from './smart_table.js';
import { testColumn } from './test_tools.js';
import { usbCard } from './usb_card.js';
import { drawDetails } from './views.js';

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

function detailHeader(drive, model) {
  return el(
    'header',
    { className: 'detail-head' },
    el(
      'div',
      {},
      el('h2', { className: 'detail-title' }, brandModel(drive, model.settings) || 'Unknown drive'),
      el(
        'div',
        { className: 'detail-sub muted' },
        [`Windows Disk ${drive.number}`, formatCapacity(drive.size), drive.busType].join(' · '),
      ),
    ),
    el('div', { className: 'detail-chips' }, driveChips(drive, model.status)),
  );
}

// The form factor is one of the drive's overrides in the settings; the label
// and the details show the user's choice from then on.
function saveForm(drive, settings, form) {
  changeSetting('drives', drivesWithForm(settings, drive, form));
  drawDetails();
}

function diagnosticLink(drive, status) {
  return el(
    'button',
    {
      type: 'button',
      className: 'link-button diagnostic-link',
      title:
        'Saves everything Kelvarnite knows about this drive as a file, for support or your records.',
      onclick: () => saveDiagnostic(drive, status),
    },
    'Save diagnostic file',
  );
}

function detailsColumn(drive, model) {
  const sustain = matchedResult(model.status, 'sustains', drive);
  return el(
    'div',
    { className: 'detail-column' },
    driveDetailsCard(driveFactRows(drive, model.settings, sustain), (form) =>
      saveForm(drive, model.settings, form),
    ),
    smartCard(drive, diagnosticLink(drive, model.status)),
    driveHistoryCard(drive),
  );
}

// The warning box stands above the test buttons, where it is read before a
// test is started.
function testSide(drive, model) {
  const warning = driveWarning(drive);
  return el(
    'div',
    { className: 'detail-column test-side' },
    warning && el('div', { className: 'drive-warning' }, warning),
    testColumn(drive, model),
  );
}

// model: {drive (or null), status, view, settings, listed: a scan has
// finished, so no selection means none was made}
export function renderDetails(container, model) {
  const { drive, status, listed } = model;
  if (!drive) {
    container.replaceChildren(listed ? hint() : '');
    return;
  }
  container.replaceChildren(
    detailHeader(drive, model),
    connectionCard(drive, matchedResult(status, 'results', drive)),
    drive.usb ? usbCard(drive) : '',
    el('div', { className: 'detail-grid' }, detailsColumn(drive, model), testSide(drive, model)),
    results(drive, status),
    partitionsPanel(drive, model),
    driveInfoPanel(drive, model),
  );
}
