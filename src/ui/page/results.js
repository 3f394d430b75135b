// Reading the engine's job and result state (the /api/status answer) for one
// drive. Results are stored by disk number, and a number is only a slot: a
// stored result counts for a drive only when it was made for that very drive.

// The result maps looked up by disk number, each holding the latest result
// of one kind with a copy of the drive record it was made for.
export const kResultMaps = [
  'results',
  'fakes',
  'selfTests',
  'erases',
  'benches',
  'sustains',
  'surfaces',
  'partOps',
  'burns',
  'refreshes',
  'trims',
];

// The maps whose finish times tell the page that something new arrived.
const kChangeMaps = [
  'results',
  'fakes',
  'selfTests',
  'erases',
  'benches',
  'sustains',
  'surfaces',
  'partOps',
  'burns',
  'refreshes',
  'deltas',
  'trims',
];

export function resultMatches(result, drive) {
  return Boolean(
    result?.disk && drive && result.disk.serial === drive.serial && result.disk.size === drive.size,
  );
}

// The result of one kind ("results", "fakes", ...) made for this drive, or null.
export function matchedResult(status, map, drive) {
  const result = status?.[map]?.[drive.number];
  return resultMatches(result, drive) ? result : null;
}

// A health change counts once it has its second snapshot, and only for a
// drive with a serial number to tie the snapshots to.
export function matchedDelta(status, drive) {
  const delta = status?.deltas?.[drive.number];
  return delta?.to && drive.serial ? delta : null;
}

// The view of the selected drive's job; drives run jobs in parallel, so
// everything but anyRunning is about that one drive.
export function jobView(status, selectedNumber) {
  const jobs = status?.jobs ?? {};
  const anyRunning = Object.keys(jobs).length > 0;
  const job = selectedNumber === null ? undefined : jobs[selectedNumber];
  if (!job) {
    return {
      anyRunning,
      running: false,
      disk: -1,
      mode: '',
      phase: '',
      progress: 0,
      detail: '',
      error: '',
      live: null,
      started: null,
    };
  }
  return {
    anyRunning,
    running: true,
    disk: job.disk,
    mode: job.mode ?? '',
    phase: job.phase ?? '',
    progress: job.progress ?? 0,
    detail: job.detail ?? '',
    error: job.error ?? '',
    live: job.live ?? null,
    started: job.started ?? null,
  };
}

// Jobs of the previous poll that ended since: gone now, or replaced by a new
// job on the same drive (its start time changed).
export function finishedJobs(previousJobs, jobs) {
  return Object.entries(previousJobs ?? {})
    .filter(([number, job]) => jobs?.[number]?.started !== job.started)
    .map(([, job]) => job);
}

// A key of every stored result's finish time: it changes whenever a result
// appears or is replaced, even when its job started and ended between polls.
export function resultsKey(status) {
  const parts = [];
  for (const map of kChangeMaps) {
    for (const [number, record] of Object.entries(status?.[map] ?? {})) {
      parts.push(`${map}:${number}:${record?.finished ?? ''}`);
    }
  }
  return parts.join('|');
}
