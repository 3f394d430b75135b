// The "Test" column of the selected drive: its tools and the progress of its
// running job.

import { el } from './dom.js';
import { jobBox } from './job_progress.js';

export function testColumn(drive, model) {
  return el(
    'section',
    { className: 'card test-column', 'aria-label': 'Test' },
    el('h3', {}, 'Test'),
    el('div', { id: 'job-slot' }, model.view.running ? jobBox(model.view) : ''),
  );
}
