// The drive list on the left: one row per drive, protected drives first.

import { driveChips } from './chips.js';
import { el, progressBar } from './dom.js';
import { formatCapacity, modeWord } from './format.js';
import { sortForList } from './selection.js';

const kPlaceholderRows = 3;

// The line under the model: "Disk 3 · 1 TB · SATA in USB dock".
function driveSummary(drive) {
  const bus = drive.busType + (drive.viaUsb ? ' in USB dock' : '');
  return [`Disk ${drive.number}`, formatCapacity(drive.size), bus].join(' · ');
}

function jobLine(job) {
  const percent = Math.floor(job.progress ?? 0);
  return el(
    'div',
    { className: 'row-job' },
    el('span', { className: 'row-job-text' }, `${modeWord(job.mode)} · ${percent}%`),
    progressBar(job.progress ?? 0),
  );
}

function driveRow(drive, { status, selectedNumber, onSelect }) {
  const selected = drive.number === selectedNumber;
  const job = status?.jobs?.[drive.number];
  return el(
    'div',
    {
      className: `drive-row${selected ? ' selected' : ''}`,
      role: 'option',
      'aria-selected': String(selected),
      tabindex: '0',
      dataset: { number: drive.number },
      onclick: () => onSelect(drive.number),
      onkeydown: (event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          onSelect(drive.number);
        }
      },
    },
    el('div', { className: 'disk-tile', 'aria-hidden': 'true' }, String(drive.number)),
    el(
      'div',
      { className: 'row-body' },
      el(
        'div',
        { className: 'row-top' },
        el(
          'span',
          { className: 'row-model', title: drive.model || undefined },
          drive.model || 'Unknown drive',
        ),
        el('span', { className: 'row-chips' }, driveChips(drive, status)),
      ),
      el('div', { className: 'row-sub' }, driveSummary(drive)),
      job && jobLine(job),
    ),
  );
}

function placeholders() {
  return [
    el('p', { className: 'list-note' }, 'Reading drives, SMART data and docks…'),
    ...Array.from({ length: kPlaceholderRows }, () =>
      el(
        'div',
        { className: 'drive-row placeholder', 'aria-hidden': 'true' },
        el('div', { className: 'disk-tile' }),
        el(
          'div',
          { className: 'row-body' },
          el('span', { className: 'shimmer wide' }),
          el('span', { className: 'shimmer' }),
        ),
      ),
    ),
  ];
}

// model: {disks, status, selectedNumber, listError, firstScan, onSelect}
export function renderDriveList(container, model) {
  let content;
  if (model.listError) {
    content = [
      el(
        'p',
        { className: 'list-error', role: 'alert' },
        `Could not list drives: ${model.listError}`,
      ),
    ];
  } else if (model.firstScan) {
    content = placeholders();
  } else if (model.disks.length === 0) {
    content = [el('p', { className: 'list-note' }, 'No drives found.')];
  } else {
    content = sortForList(model.disks).map((drive) => driveRow(drive, model));
  }
  // Rows are rebuilt while jobs run; keyboard focus stays on its drive.
  const focused = container.contains(document.activeElement)
    ? document.activeElement.dataset.number
    : undefined;
  container.replaceChildren(...content);
  if (focused !== undefined) container.querySelector(`[data-number="${focused}"]`)?.focus();
}
