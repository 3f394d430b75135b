// The running-jobs badge at the bottom right: every running job of every
// drive, so work on a drive that is not selected stays in sight. A line
// leads to its drive and to the box that shows the job.

import { el, progressBar, setProgress } from './dom.js';
import { jobsBadgeEntries } from './job_status.js';

function jobsBadgeElement() {
  let badge = document.getElementById('jobs-badge');
  if (!badge) {
    badge = el('aside', {
      id: 'jobs-badge',
      className: 'jobs-badge',
      'aria-label': 'Running jobs',
      hidden: true,
    });
    document.body.append(badge);
  }
  return badge;
}

// Partition jobs show in the partition panel, every other job in the Test
// column.
function showJobBox(mode) {
  const target = mode.startsWith('part-')
    ? document.querySelector('#details .partitions')
    : document.getElementById('job-slot');
  target?.scrollIntoView({ block: 'center', behavior: 'smooth' });
}

function jobsBadgeLine(entry, onSelect) {
  return el(
    'button',
    {
      className: 'jobs-badge-line',
      type: 'button',
      title: 'Show this drive',
      dataset: { disk: entry.disk, mode: entry.mode },
      onclick: () => {
        onSelect(entry.disk);
        showJobBox(entry.mode);
      },
    },
    el('span', { className: 'jobs-badge-text' }, entry.text),
    progressBar(entry.progress, 'bar thin'),
  );
}

// jobs: the "jobs" map of /api/status. The lines are rebuilt only when jobs
// come or go, so a line under the mouse pointer stays put.
export function renderJobsBadge(jobs, onSelect) {
  const badge = jobsBadgeElement();
  const entries = jobsBadgeEntries(jobs, Date.now());
  badge.hidden = entries.length === 0;
  const key = entries.map((entry) => `${entry.disk}:${entry.mode}`).join(',');
  if (badge.dataset.jobs !== key) {
    badge.dataset.jobs = key;
    badge.replaceChildren(...entries.map((entry) => jobsBadgeLine(entry, onSelect)));
    return;
  }
  entries.forEach((entry, index) => {
    const line = badge.children[index];
    const text = line.querySelector('.jobs-badge-text');
    if (text.textContent !== entry.text) text.textContent = entry.text;
    setProgress(line.querySelector('.bar'), entry.progress);
  });
}
