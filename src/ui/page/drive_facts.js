// The "Drive details" table: one row per fact of the drive record, in words
// for a reseller, with "not reported" where the drive said nothing. Pure: the
// rows are data, drawn by facts_table.js.

import { healthTone } from './chips.js';
import { dockHidesDrive, isBehindUsb } from './connection.js';
import { physicalForm } from './drive_info_rows.js';
import {
  deviceKind,
  driveOverrides,
  driveSettingsKey,
  formatByteCount,
  formatCapacity,
  formatCount,
  formatPartitionSize,
  isFlash,
} from './format.js';
import { memoryTypeLine } from './memory_type.js';

export const kNotReported = 'not reported';
const kDocksNotDrives = 'dock’s, not the drive’s';

// The forms a reseller can pick when the automatic one is wrong.
export const kFormCorrections = [
  'M.2 2280 SATA (B+M key)',
  'M.2 2242 SATA (B+M key)',
  'M.2 2280 NVMe (M key)',
  'M.2 2230 NVMe (M key)',
  'mSATA',
  '2.5" SATA',
];

export const kFeatureHelp = {
  'S.M.A.R.T.': 'The drive reports its own health data.',
  TRIM: 'The computer can tell the drive which data was deleted, which keeps an SSD fast and reduces wear.',
  VolatileWriteCache:
    'The drive has a fast write cache. Data in it is lost if the power fails before it is stored.',
  NCQ: 'Native Command Queuing: the drive reorders requests to serve them faster.',
  '48bit LBA': 'Large-address mode, needed for drives over 128 GB.',
  APM: 'Advanced Power Management: the drive can trade speed for lower power use.',
  AAM: 'Automatic Acoustic Management: the heads can move more slowly to be quieter.',
  DevSleep: 'A very low-power sleep state for laptops.',
  Security: 'Password locking and the built-in secure erase command.',
  'Self-test': 'The drive can run its own short and extended tests.',
  'Format NVM': 'The drive can reformat itself, which can also erase all data.',
  Sanitize: 'The drive can erase all data, spare areas included, with one command.',
  APST: 'Autonomous Power State Transitions: the drive drops to low power by itself when idle.',
  'Thermal throttling': 'The drive slows itself down when it gets too hot, to protect itself.',
};

const kSmartChipTones = { PASSED: 'good', WARNING: 'warn' };

function isKnown(value) {
  return value !== null && value !== undefined;
}

// A row shows its value, or its chip, items or lines; with none of them it
// reads "not reported".
function fact(label, value, extra = {}) {
  const shown = value || extra.chip || extra.items?.length || extra.lines?.length;
  return { label, value: shown ? value || '' : kNotReported, ...extra };
}

// Explains a link text: "PCIe Gen4 x4" is generation 4 with 4 lanes; "SATA
// 6 Gb/s" is SATA III.
export function interfaceHelp(link) {
  const pcie = /PCIe Gen(\d+) x(\d+)/.exec(link ?? '');
  if (pcie) {
    const lanes = `${pcie[2]} lane${pcie[2] === '1' ? '' : 's'}`;
    return (
      `PCIe generation ${pcie[1]} with ${lanes}: each generation doubles the speed of a lane, ` +
      'and more lanes carry more data at once. The speed the link is running at can be lower ' +
      'while the drive is idle – it speeds up when there is work.'
    );
  }
  if ((link ?? '').includes('6 Gb/s')) return '6 Gb/s is SATA III, the fastest SATA link.';
  if ((link ?? '').includes('3 Gb/s')) return '3 Gb/s is SATA II, half the speed of SATA III.';
  if ((link ?? '').includes('1.5 Gb/s')) return '1.5 Gb/s is SATA I, the oldest SATA link.';
  return 'How the drive is connected to the computer.';
}

function brandFact(drive, settings) {
  const override = driveOverrides(settings, drive).brand;
  const help = 'The company whose name is on the drive.';
  if (override) return fact('Brand', override, { note: 'typed in by you', help });
  if (!drive.brand) return fact('Brand', 'not identified – type it in below', { help });
  return fact(
    'Brand',
    drive.brandSource ? `${drive.brand} (from ${drive.brandSource})` : drive.brand,
    { help },
  );
}

function interfaceFact(drive) {
  const value = [drive.busType, drive.link].filter(Boolean).join(' · ');
  return fact('Interface', value, { help: interfaceHelp(drive.link) });
}

function generationFacts(drive) {
  if (!drive.generation) return [];
  const value = drive.generation.startsWith('PCIe ')
    ? `NVMe ${drive.generation}`
    : drive.generation;
  return [fact('Generation', value, { help: drive.genSource })];
}

// The form factor with the user's choice over the automatic one.
// form: {current (the user's choice or ''), automatic, corrections}.
function formFact(drive, settings) {
  const automatic = physicalForm(drive);
  const chosen = driveOverrides(settings, drive).form;
  const extra = {
    help: 'The physical shape and connector of the drive. Shown on the label.',
    form: {
      current: chosen || '',
      automatic,
      corrections: isFlash(drive) ? [] : kFormCorrections,
    },
  };
  const sata = drive.busType === 'SATA' || drive.busType === 'ATA';
  if (sata && !drive.brand && drive.formHint !== 'M.2') {
    extra.warning =
      'Unbranded drives often copy this field from a template, so it may be wrong. Look at the ' +
      'gold edge: two notches mean M.2 SATA (B+M key), one notch means M.2 NVMe.';
  }
  if (chosen) {
    return fact('Form factor', chosen, { ...extra, note: 'set by you' });
  }
  return fact(
    'Form factor',
    drive.formHint ? `${automatic} (reported by drive)` : automatic,
    extra,
  );
}

function standardFact(drive) {
  const docked = isBehindUsb(drive);
  let value = drive.standard;
  if (!value && docked && !drive.smart?.available) value = `${kNotReported} (the dock hides it)`;
  return fact('Standard', value, {
    help: 'The version of the command standard the drive claims. It is not a speed rating.',
  });
}

function smartFact(drive) {
  const smart = drive.smart;
  const help = 'The drive’s own health verdict from its S.M.A.R.T. data (details below).';
  if (smart?.status) {
    return fact('SMART', '', {
      chip: { text: smart.status, tone: kSmartChipTones[smart.status] ?? 'bad' },
      help,
    });
  }
  return fact('SMART', smart?.error, { help });
}

function healthFact(drive) {
  const health = drive.health || 'Unknown';
  return fact('Health', '', {
    chip: { text: health, tone: healthTone(health) },
    note: drive.opStatus,
    help: 'Windows’ own judgement of the drive, and its operational state.',
  });
}

function lifeFact(drive) {
  if (!isKnown(drive.wear)) return fact('Life remaining', '');
  const from = drive.lifeFrom ? ` · from ${drive.lifeFrom}` : '';
  return fact('Life remaining', `${100 - drive.wear}%`, {
    note: `${drive.wear}% used${from}`,
    help: 'How much of its rated life the drive has left, as it estimates it.',
  });
}

function hoursFact(drive) {
  if (!isKnown(drive.powerOnHours)) return fact('Power-on hours', '');
  return fact('Power-on hours', formatCount(drive.powerOnHours), {
    note:
      drive.powerOnHours === 0
        ? 'Some drives never count their hours, so 0 does not always mean unused.'
        : '',
    help: 'Hours the drive has been switched on over its life.',
  });
}

function temperatureFact(drive) {
  if (!isKnown(drive.temp)) return fact('Temperature', '');
  return fact('Temperature', `${drive.temp} °C`, {
    note: isKnown(drive.tempMax) ? `highest recorded: ${drive.tempMax} °C` : '',
    help: 'The drive’s temperature now. Most drives are comfortable below 50 °C.',
  });
}

function trimText(trim) {
  if (!isKnown(trim)) return '';
  return trim ? 'Supported' : 'Not supported';
}

function bytesFact(label, bytes, note, help) {
  if (!(bytes > 0)) return fact(label, '', { help });
  return fact(label, formatByteCount(bytes), { note, help });
}

function uncorrectableFact(drive) {
  if (!isKnown(drive.readErrUnc) && !isKnown(drive.writeErrUnc)) {
    return fact('Uncorrectable errors', '');
  }
  const count = (value) => (isKnown(value) ? formatCount(value) : kNotReported);
  return fact(
    'Uncorrectable errors',
    `read ${count(drive.readErrUnc)} · write ${count(drive.writeErrUnc)}`,
    { help: 'Errors Windows saw that the drive could not correct. Above 0 means data was lost.' },
  );
}

function volumeLine(volume) {
  const name = [
    volume.letter && `${volume.letter}:`,
    volume.fs || volume.type,
    volume.label && `“${volume.label}”`,
  ]
    .filter(Boolean)
    .join(' ');
  return `${name} · ${formatPartitionSize(volume.size)}`;
}

function volumesFact(drive) {
  const volumes = drive.volumes ?? [];
  return fact('Volumes', '', {
    lines: volumes.length ? volumes.map(volumeLine) : ['None (blank)'],
  });
}

// [{label, value, note?, help?, warning?, chip?, items?, lines?, form?}]
// sustain: the sustained-write result made for this drive, or null.
export function driveFactRows(drive, settings, sustain) {
  const blocked = dockHidesDrive(drive);
  const dockNote = blocked ? { note: kDocksNotDrives } : {};
  const memory = memoryTypeLine(drive, sustain);
  const features = drive.features ?? [];
  const rows = [
    brandFact(drive, settings),
    fact('Model', drive.model, dockNote),
    fact('Serial number', drive.serial, dockNote),
    fact('Firmware', drive.firmware, {
      ...dockNote,
      warning: drive.firmwareIssue,
      help: 'The version of the drive’s own built-in software.',
    }),
    fact('Controller / chipset', drive.controller, {
      note: drive.controllerNote,
      help: 'The chip inside the drive that manages its storage.',
    }),
    fact('Capacity', formatCapacity(drive.size), { note: `${formatCount(drive.size)} bytes` }),
    fact(
      'Type',
      drive.mediaType && drive.mediaType !== 'SSD' && drive.mediaType !== 'HDD'
        ? `${deviceKind(drive)} (Windows says: ${drive.mediaType})`
        : deviceKind(drive),
    ),
    interfaceFact(drive),
    ...generationFacts(drive),
    formFact(drive, settings),
    fact('Memory type (NAND)', memory.value, {
      note: memory.notes.join(' · '),
      warning: memory.warning,
    }),
    standardFact(drive),
    fact('Features', '', {
      items: features.map((name) => ({ text: name, help: kFeatureHelp[name] ?? '' })),
    }),
    fact('TRIM support', trimText(drive.trim), {
      help: 'Whether the computer can tell the drive which data was deleted.',
    }),
    smartFact(drive),
    healthFact(drive),
    lifeFact(drive),
    hoursFact(drive),
    temperatureFact(drive),
    bytesFact(
      'Data written by computer',
      drive.hostWrites,
      drive.hostIONote,
      'All data the computers it was used in have written to it over its life.',
    ),
    bytesFact(
      'Data read by computer',
      drive.hostReads,
      drive.hostIONote,
      'All data the computers it was used in have read from it over its life.',
    ),
    uncorrectableFact(drive),
    fact('Partition style', drive.partitionStyle, {
      help: 'How the drive’s space is divided: GPT (modern), MBR (older) or RAW (not set up).',
    }),
    volumesFact(drive),
    fact(
      'Sector size',
      drive.logicalSector
        ? `${drive.logicalSector} logical / ${drive.physicalSector} physical`
        : '',
      { help: 'The size in bytes of the smallest block the drive reads and writes.' },
    ),
  ];
  if (drive.wwn)
    rows.push(fact('World Wide Name', drive.wwn, { help: 'A worldwide unique ID of the drive.' }));
  return rows;
}

// The settings' per-drive table with this drive's form override set to form
// ('' returns the drive to the automatic form).
export function drivesWithForm(settings, drive, form) {
  const overrides = { ...driveOverrides(settings, drive) };
  if (form) overrides.form = form;
  else delete overrides.form;
  return { ...settings.drives, [driveSettingsKey(drive)]: overrides };
}
