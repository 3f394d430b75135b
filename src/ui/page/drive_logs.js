// "Drive history": the drive's own error log and self-test log. Pure
// functions decide what is shown; driveHistoryCard draws it.

import { el } from './dom.js';

const kFaultWords = ['FAILED', 'UNCORRECTABLE', 'WRITE FAULT', 'UNRECOVERED'];

// "fault" (red), "harmless" (grey) or "" for an entry of either log.
export function logEntryTone(entry) {
  if (kFaultWords.some((word) => (entry.what ?? '').includes(word))) return 'fault';
  return entry.harmless ? 'harmless' : '';
}

// {message} when there is nothing to list, else {errorTitle, note, errors,
// selfTests}, each entry with its tone.
export function driveHistory(drive) {
  const logs = drive.logs;
  if (!logs) {
    return {
      message: drive.smart?.available
        ? 'This drive (or its dock) did not provide its logs.'
        : 'Not available without S.M.A.R.T. access.',
    };
  }
  const total = logs.errorTotal ?? 0;
  const withTone = (entry) => ({ ...entry, tone: logEntryTone(entry) });
  return {
    errorTitle:
      total > 0
        ? `Error log – ${total} error(s) logged over the drive’s life; the most recent are kept`
        : 'Error log',
    note: logs.note ?? '',
    errors: (logs.errors ?? []).map(withTone),
    selfTests: (logs.selfTests ?? []).map(withTone),
  };
}

function logTable(entries, emptyText) {
  if (entries.length === 0) return el('p', { className: 'log-empty muted' }, emptyText);
  return el(
    'div',
    { className: 'table-scroll' },
    el(
      'table',
      { className: 'log-table' },
      el(
        'thead',
        {},
        el(
          'tr',
          {},
          ['When', 'What', 'Detail'].map((text) => el('th', {}, text)),
        ),
      ),
      el(
        'tbody',
        {},
        entries.map((entry) =>
          el(
            'tr',
            { className: entry.tone },
            el('td', { className: 'log-when' }, entry.when),
            el('td', {}, entry.what),
            el('td', { className: 'log-detail' }, entry.detail),
          ),
        ),
      ),
    ),
  );
}

export function driveHistoryCard(drive) {
  const history = driveHistory(drive);
  const title = el('h3', {}, 'Drive history');
  if (history.message) {
    return el(
      'section',
      { className: 'card drive-history', 'aria-label': 'Drive history' },
      title,
      el('p', { className: 'muted' }, history.message),
    );
  }
  return el(
    'section',
    { className: 'card drive-history', 'aria-label': 'Drive history' },
    title,
    el('h4', { className: 'log-title' }, history.errorTitle),
    // An error log that could not be read is not a clean one.
    logTable(history.errors, history.note || 'No errors logged – clean.'),
    el('h4', { className: 'log-title' }, 'Self-test history'),
    logTable(history.selfTests, 'No self-tests on record.'),
    el(
      'p',
      { className: 'log-key' },
      'Grey rows are harmless: requests a program sent that the drive refused, which says nothing ' +
        'about its health. Red rows are real faults: data that could not be read or stored, or a ' +
        'self-test the drive failed.',
    ),
  );
}
