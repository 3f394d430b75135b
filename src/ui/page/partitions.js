// The "Partitions & file systems" panel of the selected drive.

import { el } from './dom.js';

export function partitionsPanel(drive, model) {
  return el('section', { className: 'card partitions' }, el('h3', {}, 'Partitions & file systems'));
}
