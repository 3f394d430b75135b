// The S.M.A.R.T. card of the selected drive: the verdict pill and the table
// of the drive's health values, NVMe health-log fields or ATA attributes.
// The rows are built by pure functions, shared with the unit tests.

import { el } from './dom.js';
import { formatByteCount, formatCount } from './format.js';
import { kAttributeHelp, kAttributeHelpUnknown, kNvmeFieldHelp } from './smart_help.js';

const kSmartOk = 'OK';
const kSmartWatch = 'Watch';
const kSmartFailing = 'Failing';
const kSmartNotValid = 'Not valid';

const kCriticalWarningBits = [
  [1, 'spare below threshold'],
  [2, 'temperature'],
  [4, 'reliability degraded'],
  [8, 'read-only mode'],
  [16, 'backup failed'],
];

// Most drives start to throttle around here.
const kNvmeHotCelsius = 70;
const kNvmeWornPercent = 90;
const kKelvinOffset = 273;
const kNvmeDataUnitBytes = 512000;

// The fields shown, greyed, when the health log cannot be real: the ones the
// validity check looks at.
const kNvmeMainFields = [1, 2, 3, 4, 5, 7, 11, 12];

const kAtaStatusByFlag = { fail: kSmartFailing, warn: kSmartWatch };

const kSmartVerdicts = {
  PASSED: { pill: 'S.M.A.R.T. ✔ PASSED', tone: 'good' },
  WARNING: { pill: 'S.M.A.R.T. ⚠ WARNING', tone: 'warn' },
  FAILED: { pill: 'S.M.A.R.T. ✖ FAILED', tone: 'bad' },
};

const kSmartStatusTones = { [kSmartWatch]: 'warn', [kSmartFailing]: 'bad' };
// Rows take the classes of the ATA attribute flags, so both tables colour alike.
const kSmartRowClasses = { [kSmartWatch]: 'warn', [kSmartFailing]: 'fail' };

function hexByte(value) {
  return `0x${value.toString(16).toUpperCase().padStart(2, '0')}`;
}

// "0x05 (spare below threshold, reliability degraded)"; "0x00" without alarms.
export function criticalWarningText(value) {
  const names = kCriticalWarningBits.filter(([bit]) => value & bit).map(([, name]) => name);
  return names.length ? `${hexByte(value)} (${names.join(', ')})` : hexByte(value);
}

function nvmeDataUnits(bytes) {
  const units = Math.round(bytes / kNvmeDataUnitBytes);
  return `${formatByteCount(bytes)} (${formatCount(units)} units)`;
}

function watchAbove(value, limit) {
  return value > limit ? kSmartWatch : kSmartOk;
}

// The 17 fields of the NVMe SMART / Health Information log, in log order:
// [{field: "01".."11", name, value, status, help, title}].
export function nvmeHealthRows(nvme) {
  const rows = [
    [
      'Critical warning',
      criticalWarningText(nvme.criticalWarning),
      nvme.criticalWarning ? kSmartFailing : kSmartOk,
    ],
    [
      'Composite temperature',
      `${nvme.tempC} °C`,
      nvme.tempC >= kNvmeHotCelsius ? kSmartWatch : kSmartOk,
      `${nvme.tempC + kKelvinOffset} K as the drive reports it`,
    ],
    [
      'Available spare',
      `${nvme.availSpare}%`,
      nvme.availSpare <= nvme.spareThreshold ? kSmartFailing : kSmartOk,
    ],
    ['Available spare threshold', `${nvme.spareThreshold}%`, kSmartOk],
    [
      'Percentage used',
      `${nvme.percentUsed}%`,
      nvme.percentUsed >= kNvmeWornPercent ? kSmartWatch : kSmartOk,
    ],
    ['Data units read', nvmeDataUnits(nvme.dataReadBytes), kSmartOk],
    ['Data units written', nvmeDataUnits(nvme.dataWrittenBytes), kSmartOk],
    ['Host read commands', formatCount(nvme.hostReads), kSmartOk],
    ['Host write commands', formatCount(nvme.hostWrites), kSmartOk],
    ['Controller busy time (min)', formatCount(nvme.busyMinutes), kSmartOk],
    ['Power cycles', formatCount(nvme.powerCycles), kSmartOk],
    ['Power-on hours', formatCount(nvme.powerOnHours), kSmartOk],
    ['Unsafe shutdowns', formatCount(nvme.unsafeShutdowns), kSmartOk],
    [
      'Media & data integrity errors',
      formatCount(nvme.mediaErrors),
      watchAbove(nvme.mediaErrors, 0),
    ],
    ['Error information log entries', formatCount(nvme.errLogEntries), kSmartOk],
    ['Warning composite temp time (min)', formatCount(nvme.warnTempMin), kSmartOk],
    [
      'Critical composite temp time (min)',
      formatCount(nvme.critTempMin),
      watchAbove(nvme.critTempMin, 0),
    ],
  ];
  return rows.map(([name, value, status, title], index) => ({
    field: (index + 1).toString(16).toUpperCase().padStart(2, '0'),
    name,
    value,
    status,
    help: kNvmeFieldHelp[index + 1],
    title: title ?? '',
  }));
}

// A health log that cannot be real: its main fields as the drive sent them,
// each marked as not valid.
export function nvmeInvalidRows(nvme) {
  return nvmeHealthRows(nvme)
    .filter((row) => kNvmeMainFields.includes(Number.parseInt(row.field, 16)))
    .map((row) => ({ ...row, status: kSmartNotValid }));
}

// One row per ATA attribute: [{id, hex, name, help, value, worst, threshold,
// raw, rawTitle, status, flag}].
export function ataAttributeRows(attrs) {
  return attrs.map((attr) => {
    const raw = Number(attr.raw);
    return {
      id: attr.id,
      hex: attr.id.toString(16).toUpperCase().padStart(2, '0'),
      name: attr.name,
      help: kAttributeHelp[attr.id] ?? kAttributeHelpUnknown,
      value: attr.current,
      worst: attr.worst,
      threshold: attr.threshold === 0 ? '—' : String(attr.threshold),
      raw: formatCount(raw),
      rawTitle: `0x${raw.toString(16).toUpperCase().padStart(12, '0')} · ${raw}`,
      status: kAtaStatusByFlag[attr.flag] ?? kSmartOk,
      flag: attr.flag ?? '',
    };
  });
}

// The pill and the line beside it: {state: "invalid" | "missing" |
// "judged", pill, tone, text, note}.
export function smartSummary(smart) {
  if (smart?.invalid) {
    return {
      state: 'invalid',
      pill: '✖ NOT VALID',
      tone: 'bad',
      text: smart.error,
      note: 'These values are not used for the verdict, life remaining, power-on hours or temperature.',
    };
  }
  if (!smart?.available) {
    return {
      state: 'missing',
      pill: 'Not available',
      tone: 'plain',
      text: smart?.error || 'This drive did not return S.M.A.R.T. data.',
      note: '',
    };
  }
  const verdict = kSmartVerdicts[smart.status] ?? {
    pill: `S.M.A.R.T. ${smart.status || 'not judged'}`,
    tone: 'plain',
  };
  const reasons = smart.reasons ?? [];
  return {
    state: 'judged',
    ...verdict,
    text: reasons.length ? reasons.join(' · ') : 'No problems reported',
    note: '',
  };
}

const kAtaKey =
  'Value: the drive’s own score for the item, usually 100 or 200 when new; lower is worse. ' +
  'Worst: the lowest score ever recorded. ' +
  'Thresh: when the score falls to this, the drive itself calls the item failed (— means no limit). ' +
  'Raw: the actual count or measurement; hover it for the exact number. ' +
  'Status: OK, Watch (worth a closer look) or Failing.';

const kNvmeKey =
  'Field: the number of the value in the drive’s health log. ' +
  'Value: what the drive reports; hover a temperature for the reading in kelvin. ' +
  'Status: OK, Watch (worth a closer look) or Failing (the drive reports a problem).';

function smartStatusCell(status) {
  // OK stays quiet, so the few values worth a look stand out.
  const tone = kSmartStatusTones[status] ?? 'plain';
  return el('td', {}, el('span', { className: `smart-status ${tone}` }, status));
}

// The help text is the cell's tooltip: beneath every name it would make the
// table too long to take in at a glance.
function nameCell(name, help) {
  return el('td', { className: 'smart-name', title: help }, name);
}

// kind: 'nvme' or 'ata'; headings: the <th> cells; rows: the <tr> rows.
function smartTableFrame(kind, greyed, headings, rows) {
  return el(
    'table',
    { className: `smart-table ${kind}${greyed ? ' greyed' : ''}` },
    el('thead', {}, el('tr', {}, headings)),
    el('tbody', {}, rows),
  );
}

function nvmeTable(rows, greyed) {
  return smartTableFrame(
    'nvme',
    greyed,
    [el('th', { colspan: 2 }, 'Field'), el('th', {}, 'Value'), el('th', {}, 'Status')],
    rows.map((row) =>
      el(
        'tr',
        { className: `smart-row ${kSmartRowClasses[row.status] ?? ''}` },
        el('td', { className: 'smart-id' }, row.field),
        nameCell(row.name, row.help),
        el('td', { className: 'smart-value', title: row.title || undefined }, row.value),
        smartStatusCell(row.status),
      ),
    ),
  );
}

function ataTable(rows, greyed) {
  const headings = ['ID', 'Attribute', 'Value', 'Worst', 'Thresh', 'Raw', 'Status'];
  return smartTableFrame(
    'ata',
    greyed,
    headings.map((text) => el('th', {}, text)),
    rows.map((row) =>
      el(
        'tr',
        { className: `smart-row ${row.flag}`, dataset: { id: row.id } },
        el(
          'td',
          { className: 'smart-id' },
          `${row.id} `,
          el('span', { className: 'smart-hex' }, row.hex),
        ),
        nameCell(row.name, row.help),
        el('td', { className: 'smart-num' }, String(row.value)),
        el('td', { className: 'smart-num' }, String(row.worst)),
        el('td', { className: 'smart-num' }, row.threshold),
        el('td', { className: 'smart-num', title: row.rawTitle }, row.raw),
        smartStatusCell(greyed ? kSmartNotValid : row.status),
      ),
    ),
  );
}

function smartTables(smart, summary) {
  const greyed = summary.state === 'invalid';
  if (smart?.nvme && (summary.state === 'judged' || greyed)) {
    const rows = greyed ? nvmeInvalidRows(smart.nvme) : nvmeHealthRows(smart.nvme);
    return [
      el('div', { className: 'table-scroll' }, nvmeTable(rows, greyed)),
      el('p', { className: 'smart-key' }, kNvmeKey),
    ];
  }
  const attrs = smart?.attrs ?? [];
  if (attrs.length === 0 || summary.state === 'missing') return [];
  return [
    el('div', { className: 'table-scroll' }, ataTable(ataAttributeRows(attrs), greyed)),
    el('p', { className: 'smart-key' }, kAtaKey),
  ];
}

// headingExtra: what stands beside the heading (the diagnostic-file link).
export function smartCard(drive, headingExtra) {
  const summary = smartSummary(drive.smart);
  return el(
    'section',
    { className: 'card smart-card', 'aria-label': 'S.M.A.R.T.' },
    el('div', { className: 'card-head' }, el('h3', {}, 'S.M.A.R.T.'), headingExtra),
    el(
      'div',
      { className: 'smart-summary' },
      el('span', { className: `chip ${summary.tone} smart-pill` }, summary.pill),
      el('span', { className: 'smart-reasons' }, summary.text),
    ),
    summary.note && el('p', { className: 'smart-note' }, summary.note),
    smartTables(drive.smart, summary),
  );
}
