// The two loops that keep the page current: the job and result state, and
// the drive-change watcher. Both are cheap for the engine (it answers from
// memory); the drive scan they may trigger is not, so they trigger it only
// when something changed. Network errors are ignored: the next tick retries.

import { getJSON } from './api.js';
import { repairLists } from './repair.js';
import { finishedJobs, resultsKey } from './results.js';
import { scan } from './scan.js';
import { settingOn } from './settings.js';
import { applyView, page } from './state.js';
import { toast } from './toasts.js';
import { drawJob, drawJobsBadge, drawList, flashResults, redraw } from './views.js';
import { watchStep } from './watcher.js';

const kPollBusyMillis = 500;
const kPollIdleMillis = 3000;
const kWatchMillis = 2000;
// A finished job may have changed the drive's contents and health counters;
// the rescan waits a moment so the drive has settled.
const kRescanAfterJobMillis = 2500;

// Jobs new since the last poll: the ones that poll would count as ended, read
// the other way round.
function startedJobs(previous, jobs) {
  return finishedJobs(jobs, previous);
}

let pollTimer;
let previousJobs = {};
let previousResultsKey = null;

export async function pollStatus() {
  clearTimeout(pollTimer);
  if (page.closed) return;
  try {
    const status = repairLists(await getJSON('/api/status'));
    status.results ??= {};
    page.status = status;
    applyView();

    const finished = finishedJobs(previousJobs, status.jobs);
    // The selected drive's tools are greyed out while its job runs.
    const selectedStarted = startedJobs(previousJobs, status.jobs).some(
      (job) => job.disk === page.selectedNumber,
    );
    const key = resultsKey(status);
    const resultsChanged = previousResultsKey !== null && key !== previousResultsKey;
    previousJobs = status.jobs ?? {};
    previousResultsKey = key;

    if (finished.length > 0 || resultsChanged) {
      if (finished.length > 0) setTimeout(scan, kRescanAfterJobMillis);
      redraw();
      if (resultsChanged || finished.some((job) => job.disk === page.selectedNumber))
        flashResults();
    } else if (selectedStarted) {
      redraw();
    } else {
      drawJob();
      if (page.view.anyRunning) drawList();
    }
    drawJobsBadge();
  } catch {
    // Retried at the next tick.
  } finally {
    clearTimeout(pollTimer);
    if (!page.closed)
      pollTimer = setTimeout(pollStatus, page.view.anyRunning ? kPollBusyMillis : kPollIdleMillis);
  }
}

async function watchTick() {
  try {
    if (settingOn(page.settings, 'autoDetect') && !page.scanning && page.watch.lastSig !== null) {
      const { sig } = await getJSON('/api/presence');
      // A scan that started meanwhile has read the drives already.
      if (page.scanning || page.closed) return;
      const step = watchStep(page.watch, sig, page.view.anyRunning);
      page.watch = step.state;
      if (step.action === 'notifyWaiting') {
        toast('Drive change detected – the list will refresh when the running tests finish');
      } else if (step.action === 'scan') {
        await scan();
        toast('Drive change detected – drive list updated');
      }
    }
  } catch {
    // Retried at the next tick.
  } finally {
    if (!page.closed) setTimeout(watchTick, kWatchMillis);
  }
}

export function startWatcher() {
  setTimeout(watchTick, kWatchMillis);
}
