// The "Partitions & file systems" panel of the selected drive: which drive it
// is (checked on the hardware), where it came from, the systems still on it,
// its volumes, and every drive of the computer drawn like Disk Management.

import { chip } from './chips.js';
import { driveFingerprint } from './confirm_code.js';
import { el } from './dom.js';
import { brandModel, modeWord } from './format.js';
import { identityBarState, identityChecker, verifyDrive } from './identity_check.js';
import {
  blockShares,
  bootEntriesText,
  diskBoxLines,
  identityBarFacts,
  installedCards,
  layoutRows,
  noPartitionMapText,
  originChip,
  schemeLine,
} from './partition_blocks.js';
import { page } from './state.js';

const kLayoutLegend = [
  ['windows', 'Windows'],
  ['mac', 'Mac'],
  ['linux', 'Linux'],
  ['any', 'Any (FAT/exFAT)'],
  ['system', 'System / unknown'],
  ['free', 'Unallocated'],
];

let identityBarsWatched = false;

function paintIdentityState(node, result) {
  const state = identityBarState(result);
  node.className = `identity-state ${state.tone}`;
  node.textContent = state.text;
  if (state.title) node.title = state.title;
  else node.removeAttribute('title');
}

// Results arrive for whichever bar is on screen then: the panel may have been
// redrawn meanwhile, and "verify first" of an action updates it too.
function watchIdentityBars() {
  if (identityBarsWatched) return;
  identityBarsWatched = true;
  identityChecker.watch((fingerprint, result) => {
    for (const node of document.querySelectorAll('.identity-state')) {
      if (node.dataset.fp === fingerprint) paintIdentityState(node, result);
    }
  });
}

// Checks again once the result is a minute old, as long as the bar is shown.
function recheckIdentity(node, drive, result) {
  setTimeout(
    () => {
      if (node.isConnected) verifyDrive(drive).then((next) => recheckIdentity(node, drive, next));
    },
    Math.max(0, identityChecker.expiresAt(result) - Date.now()),
  );
}

// The hardware check compares the partition table ID the drive's partition
// map recorded; a drive listed without a map would fail it for that alone.
function identityState(drive) {
  if (!drive.partMap) return '';
  watchIdentityBars();
  const state = el('span', { dataset: { fp: driveFingerprint(drive) } });
  paintIdentityState(state, identityChecker.latest(drive));
  verifyDrive(drive).then((result) => recheckIdentity(state, drive, result));
  return state;
}

function identityBar(drive, settings) {
  const state = identityState(drive);
  const [first, ...rest] = identityBarFacts(drive, settings);
  return el(
    'div',
    { className: 'identity-bar' },
    el('b', {}, first),
    rest.map((fact) => el('span', {}, fact)),
    state,
  );
}

function systemDetailRows(rows) {
  return el(
    'dl',
    { className: 'facts os-rows' },
    rows.flatMap((row) => [
      el('dt', { title: row.help || undefined }, row.label),
      el('dd', { title: row.help || undefined }, row.value),
    ]),
  );
}

function systemCard(card) {
  return el(
    'div',
    { className: 'os-card' },
    el(
      'div',
      { className: 'os-name' },
      card.icon && el('span', { 'aria-hidden': 'true' }, `${card.icon} `),
      el('b', {}, card.name),
      card.version && el('span', { className: 'muted' }, ` ${card.version}`),
    ),
    el('div', { className: 'muted' }, card.where),
    card.rows.length > 0 && systemDetailRows(card.rows),
    card.note && el('p', { className: 'os-note' }, card.note),
    card.warning && el('p', { className: 'os-warning' }, card.warning),
  );
}

function layoutSwatch(colour) {
  return el('span', { className: `swatch ${colour}`, 'aria-hidden': 'true' });
}

function volumeTableRow(row) {
  if (row.kind !== 'partition') {
    return el(
      'tr',
      { className: 'unallocated' },
      el('td', {}, layoutSwatch(row.colour), row.name),
      el('td', {}),
      el('td', {}),
      el('td', {}),
      el('td', {}, row.status),
      el('td', { className: 'number' }, row.size),
      el('td', {}),
      el('td', {}),
    );
  }
  return el(
    'tr',
    {},
    el(
      'td',
      {},
      el(
        'div',
        { className: 'volume-name' },
        layoutSwatch(row.colour),
        row.name,
        row.tag && el('span', { className: 'chip system-tag' }, row.tag),
      ),
      row.notes.map((note) => el('div', { className: 'volume-note' }, note)),
    ),
    el('td', {}, 'Simple'),
    el('td', {}, 'Basic'),
    el(
      'td',
      {},
      row.fileSystem.name,
      row.fileSystem.unreadable && el('div', { className: 'unreadable' }, "Windows can't read it"),
    ),
    el('td', {}, row.status),
    el('td', { className: 'number' }, row.size),
    el('td', { className: 'number' }, row.free),
    el('td', { className: 'number' }, row.percentFree),
  );
}

function volumeTable(drive) {
  const headings = [
    'Volume',
    'Layout',
    'Type',
    'File System',
    'Status',
    'Capacity',
    'Free Space',
    '% Free',
  ];
  return el(
    'div',
    { className: 'volume-scroll' },
    el(
      'table',
      { className: 'volume-table' },
      el(
        'thead',
        {},
        el(
          'tr',
          {},
          headings.map((text) => el('th', { scope: 'col' }, text)),
        ),
      ),
      el('tbody', {}, layoutRows(drive).map(volumeTableRow)),
    ),
  );
}

function layoutLegend() {
  return el(
    'div',
    { className: 'layout-legend muted' },
    el('span', {}, 'Sizes follow Disk Management (1 GB = 1,073,741,824 bytes).'),
    kLayoutLegend.map(([colour, name]) =>
      el('span', { className: 'legend-item' }, layoutSwatch(colour), name),
    ),
  );
}

function layoutDetails(drive) {
  const partMap = drive.partMap;
  const origin = originChip(partMap);
  const bootText = bootEntriesText(partMap);
  return [
    partMap.origin &&
      el(
        'div',
        { className: 'origin' },
        chip(`${origin.icon ? `${origin.icon} ` : ''}${origin.text}`, 'kind', origin.title),
      ),
    ...installedCards(partMap).map(systemCard),
    bootText && el('p', { className: 'os-warning' }, bootText),
    (partMap.originWhy ?? []).length > 0 &&
      el(
        'ul',
        { className: 'origin-why' },
        partMap.originWhy.map((reason) => el('li', {}, reason)),
      ),
    el(
      'p',
      { className: 'scheme-line' },
      schemeLine(partMap),
      partMap.error && [' · ', el('b', {}, partMap.error)],
    ),
    volumeTable(drive),
    layoutLegend(),
  ];
}

// The drive list's rows already select a drive when clicked; the all-disks
// view hands its clicks to them, so selecting works the same from both.
function selectFromAllDisks(number) {
  document.querySelector(`#drive-list .drive-row[data-number="${number}"]`)?.click();
}

function allDisksBlock(row, share) {
  const title = [row.name, row.size, row.fileSystem?.name, row.status].filter(Boolean).join('\n');
  const block = el(
    'div',
    { className: `disk-block ${row.colour}`, title },
    el('div', { className: 'block-name' }, row.name, row.tag && ` · ${row.tag}`),
    el(
      'div',
      { className: 'block-size' },
      [row.size, row.fileSystem?.name].filter(Boolean).join(' '),
    ),
    row.kind === 'partition' && el('div', { className: 'block-status' }, row.status),
  );
  block.style.flexBasis = `${share}%`;
  return block;
}

function allDisksLine(drive, model) {
  const selected = drive.number === model.drive.number;
  const job = model.status?.jobs?.[drive.number];
  const busy = typeof job?.mode === 'string' && job.mode.startsWith('part-');
  const box = diskBoxLines(drive);
  const rows = layoutRows(drive);
  const shares = blockShares(rows.map((row) => row.bytes));
  const select = () => selectFromAllDisks(drive.number);
  return el(
    'div',
    {
      className: `disk-line${selected ? ' selected' : ''}`,
      dataset: { number: drive.number },
      tabindex: selected ? undefined : '0',
      'aria-current': selected ? 'true' : undefined,
      onclick: selected ? undefined : select,
      onkeydown: selected
        ? undefined
        : (event) => {
            if (event.key === 'Enter' || event.key === ' ') {
              event.preventDefault();
              select();
            }
          },
    },
    el(
      'div',
      { className: 'disk-box' },
      el('b', {}, box.title),
      el('span', {}, box.type),
      el('span', {}, box.size),
      el('span', {}, box.state),
      el(
        'span',
        { className: 'disk-name', title: brandModel(drive, model.settings) },
        brandModel(drive, model.settings),
      ),
      selected && chip('SELECTED', 'kind'),
      busy && chip(`Busy – ${modeWord(job.mode)}`, 'warn'),
    ),
    el(
      'div',
      { className: 'disk-blocks' },
      rows.map((row, i) => allDisksBlock(row, shares[i])),
    ),
  );
}

function allDisks(model) {
  const disks = [...page.disks].sort((a, b) => a.number - b.number);
  return el(
    'div',
    { className: 'all-disks' },
    el('h4', {}, 'All disks'),
    disks.map((drive) => allDisksLine(drive, model)),
  );
}

export function partitionsPanel(drive, model) {
  return el(
    'section',
    { className: 'card partitions' },
    el('h3', {}, 'Partitions & file systems'),
    identityBar(drive, model.settings),
    drive.partMap
      ? layoutDetails(drive)
      : el('p', { className: 'no-layout muted' }, noPartitionMapText(drive)),
    allDisks(model),
  );
}
