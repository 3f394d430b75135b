// The "Complete drive information" panel of the selected drive.

import { el } from './dom.js';

export function driveInfoPanel(drive, model) {
  return el('section', { className: 'card drive-info' }, el('h3', {}, 'Complete drive information'));
}
