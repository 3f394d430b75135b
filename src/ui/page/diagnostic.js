// "Save diagnostic file": everything the program knows about one drive as a
// JSON file, for a support request or the seller's own records. Built in the
// page from the drive record and the results made for it.

import { getJSON } from './api.js';
import { el } from './dom.js';
import { matchedResult } from './results.js';
import { toast } from './toasts.js';

// Keys of the file, and the result maps they come from.
const kDiagnosticResults = [
  ['readTest', 'results'],
  ['fakeCheck', 'fakes'],
  ['selfTest', 'selfTests'],
  ['benchmark', 'benches'],
  ['sustainedWrite', 'sustains'],
  ['surfaceGraph', 'surfaces'],
  ['erase', 'erases'],
];

export function diagnosticFileName(drive) {
  const name = drive.serial || `disk${drive.number}`;
  return `Kelvarnite-diagnostic-${name.replace(/[^A-Za-z0-9_-]/g, '_')}.json`;
}

// The file's content: the drive record, each result made for this drive (a
// benchmark in any state) or null, and the performance history.
export function diagnosticDocument(drive, status, history, now) {
  const content = { app: 'Kelvarnite', saved: now.toISOString(), drive };
  for (const [key, map] of kDiagnosticResults) content[key] = matchedResult(status, map, drive);
  content.history = history;
  return content;
}

export function diagnosticText(content) {
  return JSON.stringify(content, null, 2);
}

// The drive's performance history; a drive without one, or an engine that
// cannot answer, gives an empty list: the file is still worth saving.
async function diagnosticHistory(number) {
  try {
    const history = await getJSON(`/api/history?disk=${number}`);
    return Array.isArray(history) ? history : [];
  } catch {
    return [];
  }
}

export async function saveDiagnostic(drive, status) {
  const history = await diagnosticHistory(drive.number);
  const text = diagnosticText(diagnosticDocument(drive, status, history, new Date()));
  const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  const link = el('a', { href: url, download: diagnosticFileName(drive), hidden: true });
  document.body.append(link);
  link.click();
  link.remove();
  // The download has taken its copy once the click has been handled.
  setTimeout(() => URL.revokeObjectURL(url), 0);
  toast('Diagnostic file saved to your Downloads folder');
}
