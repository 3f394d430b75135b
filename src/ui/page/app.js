// Start-up of the page, the header's buttons and the two ends of a page's
// life: the engine quit, or it does not know this page.

import { onAccessLost, openSession, postJSON } from './api.js';
import { byId, el } from './dom.js';
import { pollStatus, startWatcher } from './polling.js';
import { refreshDrives, scan } from './scan.js';
import { loadSettings, wireSettingsFields } from './settings_store.js';
import { page } from './state.js';
import { toast } from './toasts.js';
import { tickJobs } from './views.js';

const kElapsedTickMillis = 1000;

function showMessage(text, detail) {
  page.closed = true;
  document.body.replaceChildren(
    el(
      'main',
      { className: 'message' },
      el('img', { src: '/icon.png', alt: '' }),
      el('p', { className: 'message-text' }, text),
      detail && el('p', { className: 'muted' }, detail),
    ),
  );
}

function showAccessLost() {
  if (page.closed) return;
  showMessage(
    'This page is not connected to Kelvarnite. Open Kelvarnite from its icon or start it again.',
    'For safety, Kelvarnite only answers the browser window it opened itself.',
  );
}

async function quit() {
  const running = Object.keys(page.status?.jobs ?? {}).length;
  if (
    running > 0 &&
    !confirm(`${running} test(s) still running. Quit anyway? They will be stopped.`)
  )
    return;
  try {
    await postJSON('/api/quit');
  } catch (error) {
    toast(`Could not quit: ${error.message}`);
    return;
  }
  showMessage('Kelvarnite has closed. You can close this tab.');
}

async function start() {
  byId('refresh-all').addEventListener('click', refreshDrives);
  byId('refresh-list').addEventListener('click', refreshDrives);
  byId('quit').addEventListener('click', quit);
  wireSettingsFields();
  onAccessLost(showAccessLost);

  let connected = true;
  try {
    connected = await openSession();
  } catch {
    // Engine unreachable: the calls below show it where it matters.
  }
  if (!connected) {
    showAccessLost();
    return;
  }
  // A call refused for want of a session replaces the page; stop there.
  for (const step of [loadSettings, pollStatus, scan]) {
    await step();
    if (page.closed) return;
  }
  startWatcher();
  setInterval(tickJobs, kElapsedTickMillis);
}

start();
