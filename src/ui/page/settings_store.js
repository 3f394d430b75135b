// Loading and saving the settings. A change applies at once and is saved a
// moment after the last change, so typing does not send one request per key.

import { getJSON, postJSON } from './api.js';
import { byId } from './dom.js';
import { normalizeSettings, settingOn } from './settings.js';
import { page } from './state.js';

const kSaveDelayMillis = 400;
const kSavedNoticeMillis = 1700;

let saveTimer;
let noticeTimer;

export async function loadSettings() {
  let answer = null;
  try {
    answer = await getJSON('/api/settings');
  } catch {
    // A missing or unreadable settings file means the defaults.
  }
  page.settings = normalizeSettings(answer);
  if (page.closed) return;
  byId('auto-detect').checked = settingOn(page.settings, 'autoDetect');
  drawWatchState();
}

function drawWatchState() {
  const on = settingOn(page.settings, 'autoDetect');
  const indicator = byId('watch-state');
  indicator.textContent = on ? 'Watching for drive changes' : 'Auto-refresh off';
  indicator.classList.toggle('off', !on);
}

function showSaveNotice(text, failed) {
  const notice = byId('save-notice');
  notice.textContent = text;
  notice.classList.toggle('failed', failed);
  clearTimeout(noticeTimer);
  if (!failed)
    noticeTimer = setTimeout(() => {
      notice.textContent = '';
    }, kSavedNoticeMillis);
}

async function save() {
  try {
    await postJSON('/api/settings', page.settings);
    showSaveNotice('✓ Saved', false);
  } catch {
    showSaveNotice('Could not save settings', true);
  }
}

export function changeSetting(key, value) {
  page.settings[key] = value;
  clearTimeout(saveTimer);
  saveTimer = setTimeout(save, kSaveDelayMillis);
}

export function wireSettingsFields() {
  byId('auto-detect').addEventListener('change', (event) => {
    changeSetting('autoDetect', event.target.checked);
    drawWatchState();
  });
}
