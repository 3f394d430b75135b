// Everything known about a drive as grouped rows, and the same as plain text
// for "Copy all as text". Pure: the panel draws these, the unit tests check
// them on hand-made records.

import { dockChipName, isUsbAttached, usbIdFromInstance } from './connection.js';
import {
  brandModel,
  deviceKind,
  driveOverrides,
  formatByteCount,
  formatCapacity,
  formatCount,
  formatPartitionSize,
  isFlash,
} from './format.js';
import {
  busAndLink,
  fileSystemText,
  installedNames,
  layoutPartitions,
  noPartitionMapText,
} from './partition_blocks.js';

const kInfoGroupOrder = [
  'Identity',
  'Connection',
  'Capacity & format',
  'Performance & cache',
  'Power & temperature',
  'Health & usage',
  'Security & erase',
  'Firmware',
];

const kHoursPerYear = 24 * 365;

function isFiniteNumber(value) {
  return typeof value === 'number' && Number.isFinite(value);
}

// The physical form the drive's own data points to, before the user's choice.
export function physicalForm(drive) {
  if (isFlash(drive)) return drive.deviceKind === 'Memory card' ? 'Memory card' : 'USB stick';
  if (drive.busType === 'NVMe') {
    return (drive.link ?? '').includes(' x2') ? 'M.2 NVMe x2 (B+M or M key)' : 'M.2 NVMe (M key)';
  }
  if (drive.busType === 'SATA' || drive.busType === 'ATA') {
    if (drive.formHint === 'M.2') return 'M.2 SATA (B+M key)';
    if (drive.formHint === 'mSATA') return 'mSATA';
    if (drive.formHint) return `${drive.formHint} SATA`;
    return drive.mediaType === 'HDD' ? '3.5"/2.5" SATA' : '2.5" SATA';
  }
  if (drive.busType === 'USB') return 'USB';
  return drive.busType ?? '';
}

// The form the user chose for this drive, else the automatic one.
export function shownForm(drive, settings) {
  return driveOverrides(settings, drive).form || physicalForm(drive);
}

const kDrawingNames = {
  'usb-stick': 'USB stick',
  sd: 'SD card',
  microsd: 'microSD card',
  'm2-2230': 'M.2 2230 drive',
  'm2-2242': 'M.2 2242 drive',
  'm2-2280': 'M.2 2280 drive',
  msata: 'mSATA drive',
  'hdd-25': '2.5-inch hard drive',
  'hdd-35': '3.5-inch hard drive',
  'usb-external': 'external USB drive',
  'ssd-25': '2.5-inch SATA SSD',
};

// Which generic drawing stands for the drive.
export function formDrawingKind(drive, form) {
  if (drive.deviceKind === 'USB flash drive') return 'usb-stick';
  if (drive.deviceKind === 'Memory card')
    return /micro/i.test(drive.model ?? '') ? 'microsd' : 'sd';
  const sizeText = `${form} ${drive.formHint ?? ''}`;
  if (/M\.2|NVMe/.test(form) || drive.busType === 'NVMe') {
    if (sizeText.includes('2230')) return 'm2-2230';
    if (sizeText.includes('2242')) return 'm2-2242';
    return 'm2-2280';
  }
  if (/mSATA/i.test(form)) return 'msata';
  if (drive.mediaType === 'HDD')
    return (drive.formHint ?? '').includes('2.5') ? 'hdd-25' : 'hdd-35';
  if (drive.busType === 'USB' && !drive.viaUsb) return 'usb-external';
  return 'ssd-25';
}

export function formDrawingName(kind) {
  return kDrawingNames[kind];
}

export function imageSearchUrl(drive, settings) {
  return `https://www.google.com/search?tbm=isch&q=${encodeURIComponent(brandModel(drive, settings))}`;
}

// "Samsung SSD 980 PRO 1TB · 1 TB · SSD · M.2 NVMe (M key) · DRAM cache"
export function driveInfoTitle(drive, settings) {
  let dram = '';
  if (drive.dramless === true) dram = 'DRAM-less (HMB)';
  else if (drive.dramless === false) dram = 'DRAM cache';
  return [
    brandModel(drive, settings) || 'Unknown drive',
    formatCapacity(drive.size),
    deviceKind(drive),
    shownForm(drive, settings),
    dram,
  ]
    .filter(Boolean)
    .join(' · ');
}

function infoRow(group, label, value, help = '') {
  return { group, label, value, help };
}

function ataRawValue(drive, ids) {
  const attrs = drive.smart?.attrs ?? [];
  for (const id of ids) {
    const attr = attrs.find((candidate) => candidate.id === id);
    if (attr) return attr.raw;
  }
  return undefined;
}

function smartInfoText(smart) {
  if (smart.invalid) return `Not valid – ${smart.error || 'the values cannot be real'}`;
  if (!smart.available) return smart.error || 'Not available';
  const reasons = smart.reasons ?? [];
  return reasons.length ? `${smart.status} – ${reasons.join(' · ')}` : smart.status;
}

function identityInfoRows(drive, settings) {
  const group = 'Identity';
  const brand = driveOverrides(settings, drive).brand || drive.brand;
  return [
    infoRow(
      group,
      'Brand',
      brand || 'not identified',
      drive.brandSource && `from ${drive.brandSource}`,
    ),
    infoRow(group, 'Model', drive.model),
    infoRow(group, 'Serial number', drive.serial),
    infoRow(group, 'Firmware', drive.firmware, drive.firmwareIssue),
    infoRow(group, 'Controller / chipset', drive.controller, drive.controllerNote),
    infoRow(group, 'World Wide Name', drive.wwn),
    infoRow(
      group,
      'Standard',
      drive.standard,
      'The command set the drive claims – not a speed rating.',
    ),
    infoRow(group, 'Features', (drive.features ?? []).join(', ')),
    infoRow(group, 'Windows disk number', String(drive.number)),
  ];
}

function pcieLinkText(drive) {
  if (!isFiniteNumber(drive.pciLinkSpeed)) return '';
  const link = (speed, width) => `Gen${speed ?? '?'} x${width ?? '?'}`;
  const now = link(drive.pciLinkSpeed, drive.pciLinkWidth);
  return `${now} / ${link(drive.pciMaxSpeed, drive.pciMaxWidth)}`;
}

function connectionInfoRows(drive) {
  const group = 'Connection';
  const dock = drive.dock;
  const attached = isUsbAttached(drive) && !isFlash(drive);
  const chipName = attached ? dockChipName(drive) : '';
  const usbId = dock?.usbIdShort || usbIdFromInstance(drive.usbId);
  const chip = chipName && usbId ? `${chipName} (${usbId})` : chipName;
  return [
    infoRow(group, 'Interface', busAndLink(drive, ' · ')),
    infoRow(group, 'Generation', drive.generation, drive.genSource),
    infoRow(
      group,
      'PCIe link now / max',
      pcieLinkText(drive),
      'Generation and lanes the slot runs at now, then the most the link can do. An idle drive may run slower.',
    ),
    infoRow(group, 'USB dock chip', chip),
    infoRow(group, 'USB mode', dock?.protocol || (attached ? drive.usb?.protocol : '')),
    infoRow(group, 'Dock reports itself as', dock?.product || (attached ? drive.usbProduct : '')),
    infoRow(group, 'Windows calls it', drive.dockInfo),
  ];
}

function partitionTableText(partMap) {
  if (!partMap?.scheme) return '';
  const count = layoutPartitions(partMap).length;
  return [
    partMap.scheme,
    `${count} ${count === 1 ? 'partition' : 'partitions'}`,
    partMap.origin && `came from ${partMap.origin}`,
  ]
    .filter(Boolean)
    .join(' · ');
}

function capacityInfoRows(drive, settings) {
  const group = 'Capacity & format';
  const hidden = drive.hidden?.checked ? drive.hidden.summary || drive.hidden.status : '';
  return [
    infoRow(group, 'Capacity', `${formatCapacity(drive.size)} (${formatCount(drive.size)} bytes)`),
    infoRow(
      group,
      'Sector size (Windows)',
      drive.logicalSector &&
        `${drive.logicalSector} B logical / ${drive.physicalSector} B physical`,
    ),
    infoRow(group, 'Form factor', shownForm(drive, settings)),
    infoRow(group, 'Hidden capacity (HPA/DCO)', hidden),
    infoRow(group, 'Operating system', installedNames(drive.partMap).join(' + ')),
    infoRow(group, 'Partition table', partitionTableText(drive.partMap)),
  ];
}

function usbInfoRows(usb) {
  if (!usb) return [];
  const group = 'USB';
  let protection = 'not reported';
  if (usb.writeProtected === true) protection = 'Write-protected (read-only)';
  else if (usb.writeProtected === false) protection = 'Writable';
  return [
    infoRow(group, 'Running at', usb.speedNow),
    infoRow(group, 'Drive supports', usb.devMax),
    infoRow(group, 'Port supports', usb.portMax),
    infoRow(group, 'Controller chip', usb.chip, usb.chipNote),
    infoRow(group, 'USB ID', usb.vid && `${usb.vid}:${usb.pid}`),
    infoRow(group, 'Write protection', protection),
  ];
}

function healthInfoRows(drive) {
  const group = 'Health & usage';
  const nvme = drive.smart?.nvme;
  const count = (value) => (isFiniteNumber(value) ? formatCount(value) : '');
  const hours = drive.powerOnHours;
  const bytes = (value) => (isFiniteNumber(value) && value > 0 ? formatByteCount(value) : '');
  return [
    infoRow(group, 'S.M.A.R.T.', drive.smart ? smartInfoText(drive.smart) : ''),
    infoRow(
      group,
      'Life remaining',
      isFiniteNumber(drive.wear) ? `${100 - drive.wear}%` : '',
      drive.lifeFrom,
    ),
    infoRow(
      group,
      'Power-on hours',
      isFiniteNumber(hours)
        ? `${formatCount(hours)} (${(hours / kHoursPerYear).toFixed(1)} years)`
        : '',
    ),
    infoRow(group, 'Power cycles', count(nvme?.powerCycles ?? ataRawValue(drive, [12]))),
    infoRow(
      group,
      'Unsafe shutdowns',
      count(nvme?.unsafeShutdowns ?? ataRawValue(drive, [174, 192])),
    ),
    infoRow(group, 'Media errors (NVMe)', count(nvme?.mediaErrors)),
    infoRow(group, 'Data written', bytes(drive.hostWrites), drive.hostIONote),
    infoRow(group, 'Data read', bytes(drive.hostReads), drive.hostIONote),
    infoRow(group, 'Temperature now', isFiniteNumber(drive.temp) ? `${drive.temp} °C` : ''),
  ];
}

function performanceInfoRows(drive) {
  const group = 'Performance & cache';
  const rated = drive.rated;
  const nand = drive.nand;
  let dram = '';
  if (rated?.dram === true) dram = 'Yes (maker’s data sheet)';
  else if (rated?.dram === false) dram = 'No – DRAM-less (maker’s data sheet)';
  return [
    infoRow(
      group,
      'Rated speed (maker)',
      rated && `${rated.read} MB/s read · ${rated.write} MB/s write`,
      rated && [`Maker's rating for the ${rated.family}.`, rated.note].filter(Boolean).join(' '),
    ),
    infoRow(group, 'DRAM cache', dram),
    infoRow(
      group,
      'Memory type (NAND)',
      nand?.type &&
        (nand.type.includes('/') ? `${nand.type} (varies by production batch)` : nand.type),
      nand?.source,
    ),
  ];
}

// [{name, rows: [{label, value, help}]}] in the panel's order: the known
// groups, then any other group, each with the page's rows first and the
// engine's rows (decoded from the drive's identify data) after them. A page
// row the engine also has is left to the engine, which read it from the drive.
export function driveInfoGroups(drive, settings) {
  const own = [
    ...identityInfoRows(drive, settings),
    ...connectionInfoRows(drive),
    ...capacityInfoRows(drive, settings),
    ...usbInfoRows(drive.usb),
    ...healthInfoRows(drive),
    ...performanceInfoRows(drive),
  ].filter((candidate) => candidate.value);
  const engine = (drive.info ?? []).filter((candidate) => candidate.value);
  const known = new Set(engine.map((candidate) => `${candidate.group}\n${candidate.label}`));
  const rows = [
    ...own.filter((candidate) => !known.has(`${candidate.group}\n${candidate.label}`)),
    ...engine,
  ];

  const names = [...kInfoGroupOrder];
  for (const candidate of rows) if (!names.includes(candidate.group)) names.push(candidate.group);
  return names
    .map((name) => ({
      name,
      rows: rows
        .filter((candidate) => candidate.group === name)
        .map(({ label, value, help }) => ({ label, value, help: help || '' })),
    }))
    .filter((group) => group.rows.length > 0);
}

function partitionTextLine(partition) {
  const pieces = [
    partition.typeName,
    fileSystemText(partition).name,
    partition.label,
    formatPartitionSize(partition.size),
    partition.letter && `${partition.letter}:`,
  ].filter(Boolean);
  return `  ${partition.index}. ${pieces.join(' · ')}`;
}

function partitionTextLines(drive) {
  if (!drive.partMap) return [`  ${noPartitionMapText(drive)}`];
  const partitions = layoutPartitions(drive.partMap);
  return partitions.length ? partitions.map(partitionTextLine) : ['  none'];
}

// The text "Copy all as text" puts on the clipboard.
export function driveInfoText(drive, settings) {
  const lines = [
    `${brandModel(drive, settings) || 'Unknown drive'} – ${formatCapacity(drive.size)}`,
  ];
  for (const group of driveInfoGroups(drive, settings)) {
    lines.push('', group.name.toUpperCase());
    for (const line of group.rows) lines.push(`  ${line.label}: ${line.value}`);
  }
  lines.push('', 'PARTITIONS', ...partitionTextLines(drive));
  return lines.join('\n');
}
