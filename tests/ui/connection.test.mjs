import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  capabilityRows,
  connectionGrade,
  connectionListChip,
  connectionSummary,
  driveWarning,
  gradeBanner,
  usbIdFromInstance,
  wherePlugged,
} from '../../src/ui/page/connection.js';
import { dockRating } from '../../src/ui/page/dock_rating.js';

// Drives shaped like the records of the lab's demo machine.
const nvme = {
  number: 0,
  busType: 'NVMe',
  mediaType: 'SSD',
  size: 1000204886016,
  firmware: '5B2QGXA7',
  controller: 'Samsung (in-house)',
  link: 'PCIe Gen4 x4',
  trim: true,
  wear: 3,
  lifeFrom: 'NVMe percentage used',
  powerOnHours: 2874,
  temp: 41,
  usbId: '',
  dock: null,
  smart: { available: true, kind: 'NVMe', status: 'PASSED', attrs: [], nvme: { tempC: 41 } },
};

const sata = {
  number: 1,
  busType: 'SATA',
  mediaType: 'SSD',
  size: 500107862016,
  firmware: 'M3CR046',
  controller: 'Not exposed',
  link: 'SATA 6 Gb/s',
  trim: true,
  wear: 91,
  lifeFrom: 'SMART #202 lifetime remaining',
  powerOnHours: 9120,
  temp: 33,
  usbId: '',
  dock: null,
  smart: {
    available: true,
    kind: 'ATA',
    status: 'WARNING',
    attrs: [
      { id: 5, raw: 12, flag: 'warn' },
      { id: 9, raw: 9120, flag: '' },
    ],
    nvme: null,
  },
};

// A drive in a dock that passes nothing through: Windows sees the dock.
const hiddenByDock = {
  number: 3,
  busType: 'USB',
  mediaType: 'Unspecified',
  size: 1000204886016,
  model: 'ASMT 2115 SCSI Disk Device',
  firmware: '0',
  controller: 'Not available (dock blocks it)',
  link: '',
  trim: null,
  wear: null,
  powerOnHours: null,
  temp: null,
  usbId: 'USB\\VID_174C&PID_55AA\\20230517000A3C',
  usbService: 'UASPStor',
  usbProduct: 'ASM1153E',
  bridge: '',
  dock: null,
  smart: { available: false, invalid: false, attrs: [], nvme: null, error: '' },
};

// A SATA drive whose identity and health came through an ASMedia dock.
const passedThrough = {
  ...sata,
  number: 6,
  viaUsb: true,
  link: '',
  usbId: 'USB\\VID_174C&PID_55AA\\000000000001',
  bridge: 'ASMedia',
  dockInfo: 'ASMT 2115 SCSI Disk Device',
  dock: {
    chip: 'ASMedia ASM1153E',
    product: 'ASM1153E',
    usbIdShort: '174C:55AA',
    tier: 'quality',
    protocol: 'UASP',
    passThrough: true,
    smartPass: true,
    notes: [],
  },
};

const flashStick = {
  number: 4,
  busType: 'USB',
  deviceKind: 'USB flash drive',
  size: 67108864000,
  model: 'Generic Flash Disk',
  firmware: '8.07',
  usbId: 'USB\\VID_058F&PID_6387\\B2F1C7D3',
  usbService: 'USBSTOR',
  usbProduct: 'Mass Storage',
  brand: '',
  smart: { available: false, attrs: [] },
};

const cardReader = {
  ...flashStick,
  number: 5,
  deviceKind: 'Memory card',
  usbProduct: 'USB2.0-CRW',
};

test('the grade tells how much of the drive’s own data gets through', () => {
  const cases = [
    ['direct NVMe with its health log', nvme, 'FULL'],
    ['direct SATA with attributes', sata, 'FULL'],
    ['SATA through a dock that passes everything', passedThrough, 'FULL'],
    ['dock that hides the drive', hiddenByDock, 'NONE'],
    [
      'dock that hides the drive even with health data claimed',
      { ...hiddenByDock, smart: { available: true } },
      'NONE',
    ],
    [
      'impossible values',
      { ...sata, smart: { available: false, invalid: true, attrs: [] } },
      'INVALID',
    ],
    [
      'reached without health data',
      { ...passedThrough, smart: { available: false, attrs: [] } },
      'PARTIAL',
    ],
    ['no health record at all', { ...sata, smart: null }, 'PARTIAL'],
    ['flash drive', flashStick, 'NA'],
    ['memory card', cardReader, 'NA'],
  ];
  for (const [name, drive, grade] of cases) assert.equal(connectionGrade(drive), grade, name);
});

function rowsByLabel(drive) {
  return Object.fromEntries(capabilityRows(drive).map((row) => [row.label, row]));
}

test('a docked drive that passes nothing through shows the dock’s identity as such', () => {
  const rows = rowsByLabel(hiddenByDock);
  assert.equal(Object.keys(rows).length, 10);
  const expected = {
    'Drive model & serial': ['no', 'dock’s, not the drive’s'],
    'S.M.A.R.T. health status': ['no', ''],
    'Life remaining / wear': ['no', ''],
    'Power-on hours': ['no', ''],
    Temperature: ['no', ''],
    'Error counters': ['no', ''],
    'Firmware version': ['no', 'dock’s, not the drive’s'],
    'Controller / chipset': ['no', 'dock hides the drive'],
    'Link speed': ['na', 'hidden behind USB'],
    'TRIM support': ['no', ''],
  };
  for (const [label, [state, note]] of Object.entries(expected)) {
    assert.deepEqual([rows[label].state, rows[label].note], [state, note], label);
  }
});

test('capabilities of directly connected drives', () => {
  const cases = [
    [nvme, 'S.M.A.R.T. health status', 'yes', 'NVMe health log'],
    [sata, 'S.M.A.R.T. health status', 'yes', '2 attributes'],
    [sata, 'Life remaining / wear', 'yes', 'SMART #202 lifetime remaining'],
    [nvme, 'Error counters', 'yes', ''],
    [sata, 'Error counters', 'yes', ''],
    [nvme, 'Controller / chipset', 'yes', ''],
    [{ ...nvme, controller: 'Not identified' }, 'Controller / chipset', 'no', ''],
    [sata, 'Controller / chipset', 'na', 'SATA drives never report it'],
    [sata, 'Link speed', 'yes', ''],
    [{ ...sata, link: '' }, 'Link speed', 'no', ''],
    [passedThrough, 'Link speed', 'na', 'hidden behind USB'],
    [passedThrough, 'Drive model & serial', 'yes', ''],
    [sata, 'TRIM support', 'yes', 'supported'],
    [{ ...sata, trim: false }, 'TRIM support', 'yes', 'not supported'],
    [{ ...sata, temp: null }, 'Temperature', 'no', ''],
  ];
  for (const [drive, label, state, note] of cases) {
    const row = rowsByLabel(drive)[label];
    assert.deepEqual([row.state, row.note], [state, note], `disk ${drive.number}: ${label}`);
  }
});

test('flash media list what they can and cannot tell', () => {
  const rows = capabilityRows(flashStick);
  assert.deepEqual(
    rows.map((row) => [row.label, row.state]),
    [
      ['Device name & serial', 'yes'],
      ['S.M.A.R.T. health status', 'na'],
      ['Life remaining / wear', 'na'],
      ['Power-on hours', 'na'],
      ['Temperature', 'na'],
      ['Error counters', 'na'],
      ['Firmware / revision', 'yes'],
      ['Read test', 'yes'],
      ['Fake capacity check', 'yes'],
    ],
  );
  assert.ok(rows.slice(1, 6).every((row) => row.note === 'not supported by flash media'));
  assert.equal(rowsByLabel({ ...flashStick, firmware: '' })['Firmware / revision'].state, 'no');
});

test('where the drive is plugged in', () => {
  const dockNote =
    'Speeds are limited by the dock; some tools (sanitize, crypto erase) may be blocked. ' +
    'For best results use a motherboard slot.';
  const cases = [
    [nvme, 'Motherboard M.2 / PCIe slot', 'PCIe link: PCIe Gen4 x4'],
    [
      { ...nvme, link: '' },
      'Motherboard M.2 / PCIe slot',
      'Direct connection – full speed and every tool available',
    ],
    [sata, 'Motherboard SATA port', 'SATA link: SATA 6 Gb/s'],
    [{ ...sata, busType: 'ATA', link: '' }, 'Motherboard SATA port', 'Direct connection'],
    [hiddenByDock, 'USB dock / adapter', dockNote],
    [
      { ...passedThrough, usb: { speedNow: 'USB 3.2 Gen 1 – 5 Gbps', speedNowMbps: 5000 } },
      'USB dock / adapter – ASMedia ASM1153E',
      `USB link: USB 3.2 Gen 1 – 5 Gbps · ${dockNote}`,
    ],
    [
      { ...flashStick, usb: { speedNow: 'USB 2.0 High-Speed – 480 Mbps', speedNowMbps: 480 } },
      'USB port (flash drive)',
      'Running at USB 2.0 High-Speed – 480 Mbps',
    ],
    [cardReader, 'USB card reader', ''],
    [
      { ...sata, busType: 'RAID', link: '' },
      'Connected as RAID (behind a RAID controller – health data may be hidden)',
      '',
    ],
    [{ ...sata, busType: 'SAS', link: '' }, 'Connected as SAS', ''],
  ];
  for (const [drive, place, sub] of cases) {
    assert.deepEqual(wherePlugged(drive), { place, sub }, `${drive.busType} disk ${drive.number}`);
  }
});

test('the list chip names the place and whether S.M.A.R.T. gets through', () => {
  const cases = [
    [nvme, '🖥 M.2 slot · SMART ✔', 'good'],
    [sata, '🖥 SATA port · SMART ✔', 'good'],
    [{ ...sata, smart: { available: false, attrs: [] } }, '🖥 SATA port · SMART ✖', 'warn'],
    [{ ...sata, busType: 'RAID', smart: null }, '🖥 RAID · SMART ✖', 'warn'],
    [passedThrough, '🔌 USB dock: ASMedia · SMART ✔', 'good'],
    [
      { ...passedThrough, smart: { available: false, attrs: [] } },
      '🔌 USB dock: ASMedia · SMART ✖',
      'warn',
    ],
    [hiddenByDock, '🔌 USB dock: USB · SMART ✖', 'bad'],
    [
      { ...passedThrough, smart: { available: false, invalid: true, attrs: [] } },
      '🔌 USB dock: ASMedia · SMART ✖',
      'bad',
    ],
  ];
  for (const [drive, text, tone] of cases) {
    assert.deepEqual(connectionListChip(drive), { text, tone }, text);
  }
  assert.equal(connectionListChip(flashStick), null);
  assert.equal(connectionListChip(cardReader), null);
});

test('the warning box shows the most serious message only', () => {
  const dockWarning =
    'This USB dock (unknown chip) is not passing the drive’s own information through, so the ' +
    'model, serial and health shown are the dock’s. Docks with ASMedia, JMicron or Realtek chips ' +
    'usually work; otherwise connect the drive directly by SATA or NVMe.';
  const unresponsive =
    'This drive stopped responding when asked for its health data. That is a strong sign of a ' +
    'failing drive – do not resell it.';
  const cases = [
    ['healthy direct drive', sata, ''],
    ['passed-through dock', passedThrough, ''],
    ['flash drive on USB', flashStick, ''],
    ['dock hides the drive', hiddenByDock, dockWarning],
    [
      'dock with a known bridge',
      { ...hiddenByDock, bridge: 'JMicron' },
      dockWarning.replace('unknown chip', 'JMicron'),
    ],
    ['unresponsive in a dock', { ...hiddenByDock, unresponsive: true, size: 0 }, unresponsive],
    [
      'no usable storage',
      { ...hiddenByDock, size: 8 * 2 ** 20 },
      'This drive reports 8 MB of capacity. The controller is alive but the storage is not – it ' +
        'has most likely failed. Do not resell.',
    ],
    ['exactly 64 MiB is usable', { ...sata, size: 64 * 2 ** 20 }, ''],
  ];
  for (const [name, drive, text] of cases) assert.equal(driveWarning(drive), text, name);
});

test('the grade banner and its explanation', () => {
  const cases = [
    [sata, 'FULL', '✔ FULL S.M.A.R.T. ACCESS', 'good'],
    [
      { ...passedThrough, smart: { available: false, attrs: [] } },
      'PARTIAL',
      '⚠ PARTIAL – NO S.M.A.R.T. DATA',
      'warn',
    ],
    [hiddenByDock, 'NONE', '✖ NO ACCESS TO THE DRIVE', 'bad'],
    [
      { ...sata, smart: { invalid: true, attrs: [] } },
      'INVALID',
      '⚠ S.M.A.R.T. RETURNED, BUT NOT VALID',
      'warn',
    ],
    [flashStick, 'NA', 'S.M.A.R.T. NOT SUPPORTED (NORMAL FOR FLASH)', 'plain'],
  ];
  for (const [drive, grade, text, tone] of cases) {
    const banner = gradeBanner(drive);
    assert.deepEqual([banner.grade, banner.text, banner.tone], [grade, text, tone], grade);
    assert.ok(banner.explain.length > 0, grade);
  }
  assert.equal(
    gradeBanner(hiddenByDock).explain,
    'This dock is hiding the drive. Use a dock with an ASMedia, JMicron or Realtek RTL9210B chip, ' +
      'or connect the drive directly.',
  );

  const jms583 = {
    ...passedThrough,
    busType: 'NVMe',
    dock: { ...passedThrough.dock, chip: 'JMicron JMS583' },
    smart: { available: false, invalid: true, attrs: [] },
  };
  assert.match(
    gradeBanner(jms583).explain,
    /JMicron JMS583 docks are known to do this on some firmware versions\./,
  );
  assert.doesNotMatch(
    gradeBanner({ ...sata, smart: { invalid: true, attrs: [] } }).explain,
    /JMS583/,
  );
});

test('the card’s left block describes the way to the drive', () => {
  assert.deepEqual(connectionSummary(nvme, ''), {
    title: 'Connected to the motherboard',
    lines: [
      'NVMe (M.2 / PCIe slot)',
      'PCIe Gen4 x4',
      'No dock or adapter in between – the best possible connection for testing.',
    ],
  });
  assert.deepEqual(connectionSummary(passedThrough, 'Good'), {
    title: 'Connected through a USB dock',
    lines: [
      'ASM1153E',
      'Chip: ASMedia ASM1153E',
      'USB ID 174C:55AA',
      'UASP mode · dock rating Good',
      'Windows calls it “ASMT 2115 SCSI Disk Device”',
    ],
  });
  // Without a dock report, what Windows and the USB device said.
  assert.deepEqual(connectionSummary(hiddenByDock, ''), {
    title: 'Connected through a USB dock',
    lines: ['ASM1153E', 'Chip: unknown', 'USB ID 174C:55AA', 'UASP mode'],
  });
  assert.deepEqual(connectionSummary(flashStick, ''), {
    title: 'USB flash drive – plugged in directly',
    lines: ['Mass Storage', 'USB ID 058F:6387', 'USB mass storage', 'no brand detected'],
  });
  assert.equal(connectionSummary(cardReader, '').title, 'Memory card in a card reader');
});

test('USB ids are read from the device instance', () => {
  const cases = [
    ['USB\\VID_174C&PID_55AA\\20230517000A3C', '174C:55AA'],
    ['USB\\vid_0bda&pid_9210\\0123', '0BDA:9210'],
    ['PCI\\VEN_8086&DEV_7AE2', ''],
    ['', ''],
    [undefined, ''],
  ];
  for (const [instance, id] of cases) assert.equal(usbIdFromInstance(instance), id, instance);
});

test('the dock rating only ever goes down', () => {
  const good = passedThrough.dock;
  const read = (seqMBps, readErrors = 0) => ({ seqMBps, readErrors });
  const cases = [
    ['quality dock, untested', good, null, 'Good', 'not measured yet – run a test', []],
    [
      'no pass-through',
      { ...good, passThrough: false, smartPass: false },
      null,
      'Poor',
      'not measured yet – run a test',
      [],
    ],
    [
      'identity without health',
      { ...good, smartPass: false },
      null,
      'Fair',
      'not measured yet – run a test',
      [],
    ],
    [
      'basic tier with pass-through',
      { ...good, tier: 'basic', notes: ['cheap'] },
      null,
      'Fair',
      'not measured yet – run a test',
      ['cheap'],
    ],
    [
      'basic tier without pass-through',
      { ...good, tier: 'basic', passThrough: false, smartPass: false },
      null,
      'Poor',
      'not measured yet – run a test',
      [],
    ],
    [
      'unknown tier',
      { ...good, tier: 'unknown' },
      null,
      'Fair',
      'not measured yet – run a test',
      [],
    ],
    ['BOT mode', { ...good, protocol: 'BOT' }, null, 'Fair', 'not measured yet – run a test', []],
    ['drive stopped', good, read(0, -1), 'Good', 'not measured (drive stopped responding)', []],
    [
      'USB 2 speed',
      good,
      read(38.4),
      'Poor',
      '38 MB/s (USB 2.0 speed – check the cable/port)',
      ['Read speed is at USB 2.0 level'],
    ],
    [
      'slow USB 3',
      good,
      read(149.6),
      'Fair',
      '150 MB/s (slow for USB 3)',
      ['Read speed is slow for a USB 3 dock'],
    ],
    ['USB 3 class', good, read(150), 'Good', '150 MB/s (USB 3 class)', []],
    ['10 Gbps class', good, read(912), 'Good', '912 MB/s (USB 10 Gbps class)', []],
    [
      'fast but hidden',
      { ...good, passThrough: false, smartPass: false },
      read(912),
      'Poor',
      '912 MB/s (USB 10 Gbps class)',
      [],
    ],
  ];
  for (const [name, dock, result, rating, speed, reasons] of cases) {
    assert.deepEqual(dockRating(dock, result), { rating, speed, reasons }, name);
  }
});
