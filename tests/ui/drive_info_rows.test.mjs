import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  driveInfoGroups,
  driveInfoText,
  driveInfoTitle,
  formDrawingKind,
  imageSearchUrl,
  physicalForm,
  shownForm,
} from '../../src/ui/page/drive_info_rows.js';

const MiB = 2 ** 20;

// A SATA SSD on a motherboard port, as the drive list describes it.
function sataSsd(fields = {}) {
  return {
    number: 1,
    model: 'CT500MX500SSD1',
    serial: '2134E5A1B2C3',
    firmware: 'M3CR046',
    size: 500107862016,
    busType: 'SATA',
    mediaType: 'SSD',
    brand: 'Crucial',
    brandSource: 'model name',
    controller: 'Silicon Motion SM2258',
    link: 'SATA 6 Gb/s',
    standard: 'ACS-3',
    features: ['S.M.A.R.T.', 'TRIM', 'NCQ'],
    logicalSector: 512,
    physicalSector: 4096,
    wear: 9,
    powerOnHours: 9120,
    temp: 33,
    hostWrites: 21.5e12,
    formHint: '2.5"',
    smart: {
      available: true,
      kind: 'ATA',
      status: 'PASSED',
      reasons: [],
      attrs: [
        { id: 12, raw: 1874 },
        { id: 174, raw: 97 },
      ],
    },
    info: [],
    ...fields,
  };
}

test('the automatic form follows bus, link and the drive’s own hint', () => {
  const cases = [
    [{ deviceKind: 'USB flash drive', busType: 'USB' }, 'USB stick'],
    [{ deviceKind: 'Memory card', busType: 'SD' }, 'Memory card'],
    [{ busType: 'NVMe', link: 'PCIe 3.0 x2' }, 'M.2 NVMe x2 (B+M or M key)'],
    [{ busType: 'NVMe', link: 'PCIe 4.0 x4' }, 'M.2 NVMe (M key)'],
    [{ busType: 'SATA', formHint: 'M.2' }, 'M.2 SATA (B+M key)'],
    [{ busType: 'SATA', formHint: 'mSATA' }, 'mSATA'],
    [{ busType: 'ATA', formHint: '2.5"' }, '2.5" SATA'],
    [{ busType: 'SATA', mediaType: 'HDD' }, '3.5"/2.5" SATA'],
    [{ busType: 'SATA', mediaType: 'SSD' }, '2.5" SATA'],
    [{ busType: 'USB' }, 'USB'],
    [{ busType: 'RAID' }, 'RAID'],
  ];
  for (const [drive, expected] of cases)
    assert.equal(physicalForm(drive), expected, JSON.stringify(drive));

  const settings = { drives: { '2134E5A1B2C3': { form: 'M.2 2280 SATA (B+M key)' } } };
  assert.equal(shownForm(sataSsd(), settings), 'M.2 2280 SATA (B+M key)');
  assert.equal(shownForm(sataSsd(), { drives: {} }), '2.5" SATA');
});

test('the drawing shows the drive’s kind of form', () => {
  const cases = [
    [{ deviceKind: 'USB flash drive', busType: 'USB' }, 'USB', 'usb-stick'],
    [{ deviceKind: 'Memory card', model: 'SanDisk Extreme microSDXC' }, 'Memory card', 'microsd'],
    [{ deviceKind: 'Memory card', model: 'SD Card Reader' }, 'Memory card', 'sd'],
    [{ busType: 'NVMe' }, 'M.2 NVMe (M key)', 'm2-2280'],
    [{ busType: 'NVMe' }, 'M.2 2230 NVMe (M key)', 'm2-2230'],
    [{ busType: 'SATA', formHint: 'M.2 2242' }, 'M.2 SATA (B+M key)', 'm2-2242'],
    [{ busType: 'SATA', formHint: 'mSATA' }, 'mSATA', 'msata'],
    [{ busType: 'SATA', mediaType: 'HDD', formHint: '2.5"' }, '2.5" SATA', 'hdd-25'],
    [{ busType: 'SATA', mediaType: 'HDD', formHint: '3.5"' }, '3.5" SATA', 'hdd-35'],
    [{ busType: 'SATA', mediaType: 'HDD' }, '3.5"/2.5" SATA', 'hdd-35'],
    [{ busType: 'USB', viaUsb: false }, 'USB', 'usb-external'],
    [{ busType: 'SATA', mediaType: 'SSD' }, '2.5" SATA', 'ssd-25'],
  ];
  for (const [drive, form, expected] of cases)
    assert.equal(formDrawingKind(drive, form), expected, `${JSON.stringify(drive)} ${form}`);
});

test('the title names brand, model, capacity, kind, form and cache', () => {
  const cases = [
    [{}, 'Crucial CT500MX500SSD1 · 500 GB · SSD · 2.5" SATA'],
    [{ dramless: true }, 'Crucial CT500MX500SSD1 · 500 GB · SSD · 2.5" SATA · DRAM-less (HMB)'],
    [{ dramless: false }, 'Crucial CT500MX500SSD1 · 500 GB · SSD · 2.5" SATA · DRAM cache'],
  ];
  for (const [fields, expected] of cases)
    assert.equal(driveInfoTitle(sataSsd(fields), {}), expected);
  assert.equal(
    imageSearchUrl(sataSsd(), {}),
    'https://www.google.com/search?tbm=isch&q=Crucial%20CT500MX500SSD1',
  );
});

test('groups come in their order, the engine’s rows after the page’s', () => {
  const drive = sataSsd({
    info: [
      {
        group: 'Firmware',
        label: 'General purpose logging',
        value: 'Supported',
        help: 'Extended logs.',
      },
      {
        group: 'Capacity & format',
        label: 'Sector size',
        value: '512 B logical / 4096 B physical',
      },
      {
        group: 'Performance & cache',
        label: 'DRAM cache',
        value: 'Not using host memory (likely has its own DRAM)',
      },
      { group: 'Namespaces', label: 'Active namespaces', value: '1' },
      { group: 'Performance & cache', label: 'Write cache', value: 'supported, enabled' },
    ],
    rated: { family: 'Crucial MX500', read: 560, write: 510, nand: 'TLC', dram: true },
    nand: { type: 'TLC/QLC', family: 'MX500', source: "maker's specifications for the MX500" },
  });
  const groups = driveInfoGroups(drive, {});
  assert.deepEqual(
    groups.map((group) => group.name),
    [
      'Identity',
      'Connection',
      'Capacity & format',
      'Performance & cache',
      'Health & usage',
      'Firmware',
      'Namespaces',
    ],
  );
  const performance = groups.find((group) => group.name === 'Performance & cache');
  assert.deepEqual(
    performance.rows.map((row) => [row.label, row.value]),
    [
      ['Rated speed (maker)', '560 MB/s read · 510 MB/s write'],
      ['Memory type (NAND)', 'TLC/QLC (varies by production batch)'],
      // The drive's own answer stands instead of the maker's table.
      ['DRAM cache', 'Not using host memory (likely has its own DRAM)'],
      ['Write cache', 'supported, enabled'],
    ],
  );
  const capacity = groups.find((group) => group.name === 'Capacity & format');
  assert.deepEqual(
    capacity.rows.map((row) => row.label),
    ['Capacity', 'Sector size (Windows)', 'Form factor', 'Sector size'],
  );
  assert.equal(groups.at(-2).rows[0].help, 'Extended logs.');
});

test('health rows read ATA counters, NVMe counters and years of power-on time', () => {
  const health = (drive) =>
    Object.fromEntries(
      driveInfoGroups(drive, {})
        .find((group) => group.name === 'Health & usage')
        .rows.map((row) => [row.label, row.value]),
    );
  assert.deepEqual(health(sataSsd()), {
    'S.M.A.R.T.': 'PASSED',
    'Life remaining': '91%',
    'Power-on hours': '9,120 (1.0 years)',
    'Power cycles': '1,874',
    'Unsafe shutdowns': '97',
    'Data written': '21.5 TB',
    'Temperature now': '33 °C',
  });
  const nvme = sataSsd({
    busType: 'NVMe',
    powerOnHours: 26280,
    hostWrites: 0,
    hostReads: 4.2e12,
    wear: null,
    smart: {
      available: true,
      status: 'WARNING',
      reasons: ['Unsafe shutdowns: 3,120'],
      attrs: [],
      nvme: { powerCycles: 911, unsafeShutdowns: 3120, mediaErrors: 0 },
    },
  });
  assert.deepEqual(health(nvme), {
    'S.M.A.R.T.': 'WARNING – Unsafe shutdowns: 3,120',
    'Power-on hours': '26,280 (3.0 years)',
    'Power cycles': '911',
    'Unsafe shutdowns': '3,120',
    'Media errors (NVMe)': '0',
    'Data read': '4.20 TB',
    'Temperature now': '33 °C',
  });
});

test('a docked drive shows its dock and its USB connection', () => {
  const drive = sataSsd({
    number: 3,
    viaUsb: true,
    usbId: 'USB\\VID_174C&PID_55AA\\20230517000A3C',
    usbProduct: 'ASM1153E',
    dockInfo: 'ASMT 2115 SCSI Disk Device',
    dock: {
      chip: 'ASMedia ASM1153E',
      product: 'USB Enclosure',
      usbIdShort: '174C:55AA',
      protocol: 'UASP',
    },
    usb: {
      vid: '174C',
      pid: '55AA',
      speedNow: 'USB 3.2 Gen 1 SuperSpeed – 5 Gbps',
      devMax: 'USB 3.2 Gen 1 SuperSpeed – 5 Gbps',
      portMax: 'USB 3.2 Gen 2 SuperSpeed+ – 10 Gbps',
      chip: 'ASMedia ASM1153E',
      writeProtected: false,
    },
  });
  const rows = (name) =>
    driveInfoGroups(drive, {})
      .find((group) => group.name === name)
      .rows.map((row) => [row.label, row.value]);
  assert.deepEqual(rows('Connection'), [
    ['Interface', 'SATA 6 Gb/s'],
    ['USB dock chip', 'ASMedia ASM1153E (174C:55AA)'],
    ['USB mode', 'UASP'],
    ['Dock reports itself as', 'USB Enclosure'],
    ['Windows calls it', 'ASMT 2115 SCSI Disk Device'],
  ]);
  // Without a dock report the chip is the bridge maker, with the USB id of
  // the device in front of the drive.
  const bridged = { ...drive, dock: undefined, usb: undefined, bridge: 'JMicron' };
  assert.deepEqual(
    driveInfoGroups(bridged, {})
      .find((group) => group.name === 'Connection')
      .rows.find((row) => row.label === 'USB dock chip').value,
    'JMicron (174C:55AA)',
  );
  assert.deepEqual(rows('USB'), [
    ['Running at', 'USB 3.2 Gen 1 SuperSpeed – 5 Gbps'],
    ['Drive supports', 'USB 3.2 Gen 1 SuperSpeed – 5 Gbps'],
    ['Port supports', 'USB 3.2 Gen 2 SuperSpeed+ – 10 Gbps'],
    ['Controller chip', 'ASMedia ASM1153E'],
    ['USB ID', '174C:55AA'],
    ['Write protection', 'Writable'],
  ]);
});

test('copy all as text: title, groups in capitals, then the partitions', () => {
  const drive = {
    number: 2,
    model: 'Samsung SSD 980 PRO 1TB',
    brand: 'Samsung',
    serial: 'S5GXNF0R604321M',
    size: 1000204886016,
    busType: 'NVMe',
    link: 'PCIe 4.0 x4',
    pciLinkSpeed: 4,
    pciLinkWidth: 4,
    pciMaxSpeed: 4,
    pciMaxWidth: 4,
    logicalSector: 512,
    physicalSector: 512,
    features: [],
    info: [
      { group: 'Identity', label: 'IEEE OUI', value: '00-25-38', help: 'The maker’s company ID.' },
    ],
    partMap: {
      scheme: 'GPT',
      origin: 'Windows',
      parts: [
        {
          index: 1,
          start: MiB,
          size: 100 * MiB,
          typeName: 'EFI System',
          fs: 'FAT32',
          readable: true,
        },
        {
          index: 2,
          start: 101 * MiB,
          size: 16 * MiB,
          typeName: 'Microsoft Reserved',
          fs: '',
          readable: false,
        },
        {
          index: 3,
          start: 117 * MiB,
          size: 999_000_000_000,
          typeName: 'Basic data',
          fs: 'NTFS',
          winFs: 'NTFS',
          readable: true,
          label: 'Windows',
          letter: 'C',
        },
      ],
      installed: [{ part: 3, family: 'Windows', name: 'Windows 11 Pro', details: [], users: [] }],
    },
  };
  assert.equal(
    driveInfoText(drive, { drives: {} }),
    [
      'Samsung SSD 980 PRO 1TB – 1 TB',
      '',
      'IDENTITY',
      '  Brand: Samsung',
      '  Model: Samsung SSD 980 PRO 1TB',
      '  Serial number: S5GXNF0R604321M',
      '  Windows disk number: 2',
      '  IEEE OUI: 00-25-38',
      '',
      'CONNECTION',
      '  Interface: NVMe · PCIe 4.0 x4',
      '  PCIe link now / max: Gen4 x4 / Gen4 x4',
      '',
      'CAPACITY & FORMAT',
      '  Capacity: 1 TB (1,000,204,886,016 bytes)',
      '  Sector size (Windows): 512 B logical / 512 B physical',
      '  Form factor: M.2 NVMe (M key)',
      '  Operating system: Windows 11 Pro',
      '  Partition table: GPT · 3 partitions · came from Windows',
      '',
      'PARTITIONS',
      '  1. EFI System · FAT32 · 100 MB',
      '  2. Microsoft Reserved · RAW · 16 MB',
      '  3. Basic data · NTFS · Windows · 930.39 GB · C:',
    ].join('\n'),
  );
  const bare = { ...drive, partMap: undefined, info: [], unresponsive: true };
  assert.match(
    driveInfoText(bare, {}),
    /\n\nPARTITIONS\n {2}The drive did not respond, so its partitions could not be read\.$/,
  );
});
