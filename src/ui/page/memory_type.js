// Which flash memory a drive is built with: the maker's data sheet for the
// model, and an estimate from how the drive behaved in a sustained-write
// test. Pure.

import { deviceKind, isFlash } from './format.js';

const kCellTypes = {
  SLC: 'SLC: 1 bit per cell, 50,000–100,000 P/E cycles – the most durable, mostly in industrial drives.',
  MLC: 'MLC: 2 bits per cell, 3,000–10,000 P/E cycles – durable, in older and premium drives.',
  TLC: 'TLC: 3 bits per cell, 1,000–3,000 P/E cycles – the usual type in today’s SSDs.',
  QLC: 'QLC: 4 bits per cell, 100–1,000 P/E cycles – cheap and roomy, wears faster and slows down on long writes.',
  PLC: 'PLC: 5 bits per cell, endurance not established yet.',
};

// Below this speed after the cache, only QLC flash is that slow; from the
// upper figure on, only TLC or better is that fast.
const kQlcAfterCacheMBps = 160;
const kTlcAfterCacheMBps = 300;
const kOneDecimalBelow = 10;

function cellTypes(type) {
  return type.split('/').map((part) => part.trim());
}

// {type, text} from a finished sustained-write test, or null. Through a USB
// dock, a steady speed with no cache seen is the dock's limit, not the flash.
export function memoryTypeEstimate(drive, sustain) {
  if (sustain?.status !== 'DONE') return null;
  const after = sustain.afterMBps ?? 0;
  if (!(after > 0)) return null;
  if (drive.viaUsb && !(sustain.cacheGB > 0)) return null;
  const speed = Math.round(after);
  if (after < kQlcAfterCacheMBps) {
    return {
      type: 'QLC',
      text: `likely QLC – writes drop to ${speed} MB/s once the cache is full (typical of QLC)`,
    };
  }
  if (after >= kTlcAfterCacheMBps) {
    return {
      type: 'TLC',
      text: `likely TLC or better – still writes ${speed} MB/s after the cache`,
    };
  }
  return { type: 'TLC/QLC', text: `likely TLC or QLC – writes ${speed} MB/s after the cache` };
}

// "1.4× its capacity written so far", or '' when the drive does not count
// what it was sent.
export function capacityWrittenText(drive) {
  if (!(drive.hostWrites > 0) || !(drive.size > 0)) return '';
  const times = drive.hostWrites / drive.size;
  const shown = times < kOneDecimalBelow ? times.toFixed(1) : String(Math.round(times));
  return `${shown}× its capacity written so far`;
}

// {value, notes, warning} of the "Memory type (NAND)" line; value
// "not applicable" for flash media and hard drives.
export function memoryTypeLine(drive, sustain) {
  if (isFlash(drive) || deviceKind(drive) === 'HDD') {
    return { value: 'not applicable', notes: [], warning: '' };
  }
  const nand = drive.nand;
  const estimate = memoryTypeEstimate(drive, sustain);
  const notes = [];
  let value = 'not reported';
  let warning = '';
  if (nand?.type) {
    value = nand.type.includes('/') ? `${nand.type} (varies by production batch)` : nand.type;
    for (const type of cellTypes(nand.type)) if (kCellTypes[type]) notes.push(kCellTypes[type]);
    if (nand.source) notes.push(`From the ${nand.source}.`);
    if (estimate && !cellTypes(nand.type).includes(cellTypes(estimate.type)[0])) {
      warning = `The sustained-write test suggests otherwise: ${estimate.text}.`;
    }
  } else if (estimate) {
    value = `${estimate.type} (estimated)`;
    notes.push(`Estimate from the sustained-write test: ${estimate.text}.`);
  }
  if (typeof drive.wear === 'number') notes.push(`${drive.wear}% of its rated life used`);
  const written = capacityWrittenText(drive);
  if (written) notes.push(written);
  return { value, notes, warning };
}
