// The page-wide state. The page keeps nothing across reloads: all of this
// comes from the engine again at start.

import { jobView } from './results.js';

export const page = {
  disks: [], // the last drive list, records as the engine sends them
  listError: '', // why the last scan failed, shown instead of the list
  selectedNumber: null,
  selectedKey: null, // serial|size of the selected drive when it was selected
  previousKeys: null, // serial|size keys of the last scan; null before the first
  status: null, // the last /api/status answer
  view: jobView(null, null),
  settings: { drives: {} },
  demo: false,
  version: '',
  build: '',
  dataDir: '',
  scanning: false,
  scanned: false, // a scan has finished at least once
  watch: { lastSig: null, pendingSig: null, waiting: false },
  closed: false, // the engine quit or no longer knows this page: nothing polls
};

export function applyView() {
  page.view = jobView(page.status, page.selectedNumber);
}

export function selectedDrive() {
  return page.disks.find((drive) => drive.number === page.selectedNumber) ?? null;
}
