// What the page says about a running job: its texts, its elapsed time and
// whether the drive seems stuck. Pure functions of the job as /api/status
// reports it and of the time now, so the tests can move the time.

import { formatElapsed, modeWord } from './format.js';

// The engine sends no progress while a read hangs; after this long without
// any change the page says so on its own.
export const kJobSilenceMillis = 6000;
const kDriveWaitNotice = 'Waiting for the drive';
const kSilencePrefix = 'Waiting for the drive to respond… ';

export function jobElapsedSeconds(started, nowMillis) {
  const start = Date.parse(started ?? '');
  return Number.isNaN(start) ? 0 : Math.max(0, (nowMillis - start) / 1000);
}

export function jobPercentText(progress) {
  return `${Math.floor(progress ?? 0)}%`;
}

// Which job a view is about: a new job on the same drive is another job.
export function jobIdentityKey(view) {
  return `${view.disk}|${view.mode}|${view.started ?? ''}`;
}

// Progress to two decimals: finer moves are not a sign of life the user sees.
function progressKey(view) {
  return Number(view.progress ?? 0).toFixed(2);
}

// The last change seen of a job's progress and detail. `previous` is the
// record of the last call (or null); answers the record to keep.
export function observeJobChange(previous, view, nowMillis) {
  const next = {
    job: jobIdentityKey(view),
    progress: progressKey(view),
    detail: view.detail ?? '',
  };
  const unchanged =
    previous &&
    previous.job === next.job &&
    previous.progress === next.progress &&
    previous.detail === next.detail;
  return { ...next, changedAt: unchanged ? previous.changedAt : nowMillis };
}

// '' while the job moves; 'notice' when the engine reports the drive is not
// answering; 'silent' when nothing changed for kJobSilenceMillis.
export function jobStallKind(record, view, nowMillis) {
  if ((view.detail ?? '').includes(kDriveWaitNotice)) return 'notice';
  if (record && nowMillis - record.changedAt >= kJobSilenceMillis) return 'silent';
  return '';
}

// "Phase — detail", prefixed when the page itself noticed the silence.
export function jobPhaseLine(view, stallKind) {
  const line = [view.phase, view.detail].filter(Boolean).join(' — ');
  return stallKind === 'silent' ? kSilencePrefix + line : line;
}

// The lines of the running-jobs badge, in disk order:
// [{disk, mode, progress, text: "Quick test · Disk 3 · 41% · 1:05"}].
export function jobsBadgeEntries(jobs, nowMillis) {
  return Object.values(jobs ?? {})
    .sort((a, b) => a.disk - b.disk)
    .map((job) => ({
      disk: job.disk,
      mode: job.mode ?? '',
      progress: job.progress ?? 0,
      text: [
        modeWord(job.mode),
        `Disk ${job.disk}`,
        jobPercentText(job.progress),
        formatElapsed(jobElapsedSeconds(job.started, nowMillis)),
      ].join(' · '),
    }));
}
