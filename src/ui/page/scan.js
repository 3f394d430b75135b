// Loading the drive list. A scan asks every drive for its identity and
// health, so it runs one at a time and only when something calls for it.

import { getJSON, postJSON } from './api.js';
import { byId, el } from './dom.js';
import { pollStatus } from './polling.js';
import { repairLists } from './repair.js';
import { driveKey, pickSelection } from './selection.js';
import { applyView, page } from './state.js';
import { redraw } from './views.js';

const kRefreshLabels = { 'refresh-all': '⟳ Refresh drives', 'refresh-list': '⟳ Refresh' };

function showScanning(scanning) {
  byId('scan-bar').hidden = !scanning;
  byId('scan-note').hidden = !(scanning && page.scanned);
  for (const [id, label] of Object.entries(kRefreshLabels)) {
    const button = byId(id);
    button.disabled = scanning;
    button.textContent = scanning ? 'Scanning…' : label;
  }
}

function drawVersion() {
  const parts = [el('span', {}, `v${page.version}`)];
  if (page.demo) parts.push(' · ', el('span', { className: 'demo' }, 'DEMO MODE (fake drives)'));
  if (page.dataDir)
    parts.push(' · ', el('span', { title: page.dataDir }, `log & settings: ${page.dataDir}`));
  byId('version-line').replaceChildren(...parts);
  byId('footer').textContent = `v${page.version} (build ${page.build})`;
}

export async function scan() {
  if (page.scanning || page.closed) return;
  page.scanning = true;
  showScanning(true);
  if (!page.scanned) redraw();
  try {
    try {
      page.watch.lastSig = (await getJSON('/api/presence')).sig;
    } catch {
      // The watcher waits for a signature; the next scan fetches it again.
    }
    let answer;
    try {
      answer = repairLists(await getJSON('/api/disks'));
    } catch (error) {
      answer = { error: error.message };
    }
    if (page.closed) return;
    if (answer?.error) {
      page.listError = answer.error;
      return;
    }
    page.listError = '';
    page.disks = answer.disks;
    page.demo = Boolean(answer.demo);
    page.version = answer.version ?? '';
    page.build = answer.build ?? '';
    page.dataDir = answer.dataDir ?? '';
    drawVersion();

    const pick = pickSelection(page.disks, {
      keys: page.previousKeys,
      number: page.selectedNumber,
      key: page.selectedKey,
    });
    page.selectedNumber = pick;
    page.selectedKey =
      pick === null ? null : driveKey(page.disks.find((drive) => drive.number === pick));
    page.previousKeys = new Set(page.disks.map(driveKey));
    applyView();
  } finally {
    page.scanning = false;
    page.scanned = page.scanned || !page.listError;
    if (!page.closed) {
      showScanning(false);
      redraw();
    }
  }
}

// Either refresh button: the engine drops earlier results (a running job
// keeps its own), then the page reads the state and the drives afresh.
export async function refreshDrives() {
  if (page.scanning) return;
  try {
    await postJSON('/api/clear');
  } catch {
    // The status and the scan below show what the engine has.
  }
  await pollStatus();
  await scan();
}
