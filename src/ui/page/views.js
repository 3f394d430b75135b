// Drawing the page from its state, and selecting a drive.

import { renderDetails } from './details.js';
import { renderJob } from './job_progress.js';
import { byId } from './dom.js';
import { renderDriveList } from './drive_list.js';
import { renderJobsBadge } from './jobs_badge.js';
import { driveKey } from './selection.js';
import { applyView, page, selectedDrive } from './state.js';

export function drawList() {
  if (page.closed) return;
  renderDriveList(byId('drive-list'), {
    disks: page.disks,
    status: page.status,
    selectedNumber: page.selectedNumber,
    listError: page.listError,
    firstScan: page.scanning && !page.scanned,
    onSelect: selectDrive,
  });
}

export function drawDetails() {
  if (page.closed) return;
  renderDetails(byId('details'), {
    drive: selectedDrive(),
    status: page.status,
    view: page.view,
    settings: page.settings,
    listed: page.scanned,
  });
}

// Only the job display of the selected drive, so a poll does not rebuild
// (and lose the text selection in) the rest of the details.
export function drawJob() {
  const slot = byId('job-slot');
  if (!page.closed && slot) renderJob(slot, page.view);
}

export function drawJobsBadge() {
  if (!page.closed) renderJobsBadge(page.status?.jobs, selectDrive);
}

// Elapsed times move, and a drive that went silent is noticed, between polls.
export function tickJobs() {
  drawJob();
  drawJobsBadge();
}

export function redraw() {
  drawList();
  drawDetails();
}

// Results and job display blink once when something new arrived for them.
export function flashResults() {
  for (const box of document.querySelectorAll('#details .results, #details .job')) {
    box.classList.remove('flash');
    void box.offsetWidth; // restarts the animation
    box.classList.add('flash');
  }
}

export function selectDrive(number) {
  const drive = page.disks.find((candidate) => candidate.number === number);
  page.selectedNumber = drive ? number : null;
  page.selectedKey = drive ? driveKey(drive) : null;
  applyView();
  redraw();
}
