import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  blockShares,
  bootEntriesText,
  diskBoxLines,
  fileSystemText,
  identityBarFacts,
  installedCards,
  layoutRows,
  noPartitionMapText,
  originChip,
  partitionBlocks,
  partitionStatus,
  schemeLine,
  usersWarning,
  volumeName,
} from '../../src/ui/page/partition_blocks.js';

const MiB = 2 ** 20;
const GiB = 2 ** 30;

function part(index, start, size, fields = {}) {
  return { index, start, size, typeName: 'Basic data', os: 'Windows', readable: true, ...fields };
}

function shape(blocks) {
  return blocks.map((block) => [block.kind, block.start, block.size]);
}

test('blocks follow the disk, with gaps above 8 MiB as unallocated space', () => {
  const disk = 10 * GiB;
  const first = part(1, MiB, GiB);
  const firstEnd = MiB + GiB;
  const cases = [
    {
      name: 'gap of exactly 8 MiB between two partitions',
      parts: [first, part(2, firstEnd + 8 * MiB, disk - firstEnd - 8 * MiB)],
      blocks: [
        ['partition', MiB, GiB],
        ['partition', firstEnd + 8 * MiB, disk - firstEnd - 8 * MiB],
      ],
    },
    {
      name: 'gap of 8 MiB and one byte between two partitions',
      parts: [first, part(2, firstEnd + 8 * MiB + 1, disk - firstEnd - 8 * MiB - 1)],
      blocks: [
        ['partition', MiB, GiB],
        ['unallocated', firstEnd, 8 * MiB + 1],
        ['partition', firstEnd + 8 * MiB + 1, disk - firstEnd - 8 * MiB - 1],
      ],
    },
    {
      name: 'no block before the first partition, one for the free end',
      parts: [part(1, 500 * MiB, GiB)],
      blocks: [
        ['partition', 500 * MiB, GiB],
        ['unallocated', 500 * MiB + GiB, disk - 500 * MiB - GiB],
      ],
    },
    {
      name: 'exactly 8 MiB left at the end',
      parts: [part(1, MiB, disk - MiB - 8 * MiB)],
      blocks: [['partition', MiB, disk - MiB - 8 * MiB]],
    },
    {
      name: 'table order is not disk order; empty GPT slots keep their numbers',
      parts: [part(3, firstEnd, disk - firstEnd), part(1, MiB, GiB)],
      blocks: [
        ['partition', MiB, GiB],
        ['partition', firstEnd, disk - firstEnd],
      ],
    },
    {
      name: 'a table without partitions',
      parts: [],
      blocks: [['unallocated', 0, disk]],
    },
  ];
  for (const { name, parts, blocks } of cases) {
    assert.deepEqual(shape(partitionBlocks({ scheme: 'GPT', parts }, disk)), blocks, name);
  }
});

test('a drive without a partition map is one unknown block', () => {
  assert.deepEqual(shape(partitionBlocks(undefined, 64 * GiB)), [['unknown', 0, 64 * GiB]]);
  const [only] = layoutRows({ number: 4, size: 64 * GiB, partMap: null });
  assert.equal(only.name, 'Unknown');
  assert.equal(only.colour, 'unknown');
});

test('the whole-disk file system is its one block, entries numbered 0 elsewhere are not', () => {
  const whole = part(0, 0, 32 * GiB, { typeName: 'No partition table', fs: 'exFAT', os: 'Any' });
  assert.deepEqual(shape(partitionBlocks({ scheme: 'Whole disk', parts: [whole] }, 32 * GiB)), [
    ['partition', 0, 32 * GiB],
  ]);
  assert.deepEqual(shape(partitionBlocks({ scheme: 'MBR', parts: [whole] }, 32 * GiB)), [
    ['unallocated', 0, 32 * GiB],
  ]);
});

test('block widths keep 4 % for small blocks and add up to 100', () => {
  const sum = (shares) => shares.reduce((total, share) => total + share, 0);
  const cases = [
    ['two halves', [5, 5], [50, 50]],
    ['a reserved area beside a big volume', [16 * MiB, 2000 * GiB - 16 * MiB], [4, 96]],
    ['two small ones', [MiB, MiB, 98 * GiB], [4, 4, 92]],
    ['more blocks than 4 % allows', Array(30).fill(1), Array(30).fill(100 / 30)],
  ];
  for (const [name, sizes, expected] of cases) {
    const shares = blockShares(sizes);
    assert.equal(Math.round(sum(shares) * 1e9) / 1e9, 100, name);
    shares.forEach((share, i) => assert.ok(Math.abs(share - expected[i]) < 0.01, `${name}: ${i}`));
  }
});

test('block status reads like Disk Management', () => {
  const healthy = { size: 500 * GiB };
  const cases = [
    [
      'GPT protective',
      'MBR',
      part(1, 512, GiB, { typeName: 'GPT protective', readable: false }),
      healthy,
      'Damaged – GPT partition table missing (wipe or re-create)',
    ],
    [
      'EFI',
      'GPT',
      part(1, MiB, 100 * MiB, { typeName: 'EFI System', fs: 'FAT32', system: true }),
      healthy,
      'Healthy (System, EFI System Partition)',
    ],
    [
      'Windows volume',
      'GPT',
      part(3, GiB, 400 * GiB, { fs: 'NTFS', boot: true }),
      healthy,
      'Healthy (Boot, Basic Data Partition)',
    ],
    [
      'recovery',
      'GPT',
      part(4, GiB, GiB, { typeName: 'Windows Recovery', fs: 'NTFS' }),
      healthy,
      'Healthy (Recovery Partition)',
    ],
    [
      'reserved without file system',
      'GPT',
      part(2, GiB, 16 * MiB, { typeName: 'Microsoft Reserved', readable: false }),
      healthy,
      'Healthy (Reserved Partition)',
    ],
    [
      'data partition never formatted',
      'GPT',
      part(2, GiB, 16 * GiB, { readable: false }),
      healthy,
      'Healthy (Basic Data Partition)',
    ],
    [
      'active MBR primary',
      'MBR',
      part(1, MiB, GiB, { typeName: 'NTFS / exFAT', fs: 'NTFS', note: 'Active (bootable)' }),
      healthy,
      'Healthy (Active, Primary Partition)',
    ],
    [
      'MBR logical',
      'MBR',
      part(5, GiB, GiB, { typeName: 'NTFS / exFAT', fs: 'NTFS' }),
      healthy,
      'Healthy (Logical Drive)',
    ],
    [
      'Linux on GPT',
      'GPT',
      part(2, GiB, 50 * GiB, {
        typeName: 'Linux filesystem',
        fs: 'ext4',
        os: 'Linux',
        readable: false,
      }),
      healthy,
      'Healthy (Unknown Partition) – ext4, Linux',
    ],
    [
      'unreadable FAT of any system',
      'MBR',
      part(1, MiB, GiB, { typeName: 'FAT16', fs: 'FAT', os: 'Any', readable: false }),
      healthy,
      'Healthy (Primary Partition) – FAT',
    ],
    [
      'BitLocker',
      'GPT',
      part(3, GiB, 400 * GiB, {
        fs: 'BitLocker (encrypted)',
        readable: false,
        bitlocker: { summary: 'BitLocker: locked' },
      }),
      healthy,
      'Healthy (Basic Data Partition) – BitLocker: locked',
    ],
    [
      'failed drive',
      'GPT',
      part(1, MiB, GiB, { fs: 'NTFS' }),
      { ...healthy, smart: { status: 'FAILED' } },
      'At Risk (Basic Data Partition)',
    ],
    [
      'drive not responding',
      'GPT',
      part(1, MiB, GiB, { fs: 'NTFS' }),
      { ...healthy, unresponsive: true, smart: { status: 'FAILED' } },
      'Not responding (Basic Data Partition)',
    ],
    [
      'whole disk',
      'Whole disk',
      part(0, 0, GiB, { typeName: 'No partition table', fs: 'exFAT', os: 'Any' }),
      healthy,
      'Healthy',
    ],
  ];
  for (const [name, scheme, partition, drive, expected] of cases)
    assert.equal(partitionStatus(partition, drive, scheme), expected, name);
});

test('volumes are named by label and letter, and unreadable ones say so', () => {
  const names = [
    [{ label: 'Data', letter: 'E', index: 2 }, 'Data (E:)'],
    [{ letter: 'E', index: 2 }, '(E:)'],
    [{ label: 'EFI', index: 1 }, 'EFI'],
    [{ index: 2, winNum: 3 }, '(Disk 4 partition 3)'],
    [{ index: 2 }, '(Disk 4 partition 2)'],
  ];
  for (const [partition, expected] of names) assert.equal(volumeName(partition, 4), expected);

  const systems = [
    [
      { readable: true, fs: 'FAT32', winFs: 'FAT32' },
      { name: 'FAT32', unreadable: false },
    ],
    [
      { readable: true, fs: 'NTFS' },
      { name: 'NTFS', unreadable: false },
    ],
    [
      { readable: false, fs: 'APFS' },
      { name: 'APFS', unreadable: true },
    ],
    [
      { readable: false, fs: '' },
      { name: 'RAW', unreadable: true },
    ],
  ];
  for (const [partition, expected] of systems)
    assert.deepEqual(fileSystemText(partition), expected, JSON.stringify(partition));
});

test('the volume table of a dual-boot drive', () => {
  const drive = {
    number: 2,
    size: 256 * GiB,
    partMap: {
      scheme: 'GPT',
      parts: [
        part(1, MiB, 100 * MiB, {
          typeName: 'EFI System',
          fs: 'FAT32',
          os: 'Any',
          free: 70 * MiB,
          why: 'Boot partition – Windows never gives it a drive letter.',
        }),
        part(2, 101 * MiB, 100 * GiB, {
          fs: 'NTFS',
          label: 'Windows',
          letter: 'F',
          free: 25 * GiB,
          contains: 'Windows 11 Pro',
          name: 'Basic data partition',
        }),
        part(3, 101 * MiB + 100 * GiB, 60 * GiB, {
          typeName: 'Linux filesystem',
          fs: 'ext4',
          os: 'Linux',
          readable: false,
          label: 'ubuntu',
        }),
      ],
    },
  };
  const rows = layoutRows(drive);
  assert.deepEqual(
    rows.map((row) => [
      row.kind,
      row.name,
      row.colour,
      row.tag ?? '',
      row.size,
      row.free ?? '',
      row.percentFree ?? '',
    ]),
    [
      ['partition', '(Disk 2 partition 1)', 'system', '', '100 MB', '70 MB', '70 %'],
      ['partition', 'Windows (F:)', 'windows', '', '100.00 GB', '25.00 GB', '25 %'],
      ['partition', 'ubuntu', 'linux', 'Linux', '60.00 GB', '', ''],
      ['unallocated', 'Unallocated', 'free', '', '95.90 GB', '', ''],
    ],
  );
  assert.deepEqual(rows[0].notes, [
    'Not in Explorer: Boot partition – Windows never gives it a drive letter.',
  ]);
  assert.deepEqual(rows[1].notes, ['Name: Basic data partition', 'Contains Windows 11 Pro']);
  assert.equal(rows[2].status, 'Healthy (Unknown Partition) – ext4, Linux');
});

test('scheme line and the texts without a partition map', () => {
  const schemes = [
    [
      { scheme: 'GPT', diskId: '3F2A6C1E-0B7D-4E55-9C1A-2B3C4D5E6F70' },
      'GPT partition table · partition table ID 3F2A6C1E-0B7D-4E55-9C1A-2B3C4D5E6F70',
    ],
    [
      { scheme: 'MBR', diskId: '1A2B3C4D' },
      'MBR partition table (older style) · partition table ID 1A2B3C4D',
    ],
    [{ scheme: 'Whole disk' }, 'No partition table – one file system on the whole drive'],
    [{ scheme: 'None' }, 'No partition table (blank)'],
    [{ scheme: 'Unknown' }, 'Unrecognised layout'],
  ];
  for (const [partMap, expected] of schemes) assert.equal(schemeLine(partMap), expected);

  const empty = [
    [
      { size: 500 * GiB, unresponsive: true },
      'The drive did not respond, so its partitions could not be read.',
    ],
    [{ size: 63 * MiB }, 'No usable storage reported.'],
    [{ size: 64 * MiB }, 'Partition information not available.'],
  ];
  for (const [drive, expected] of empty) assert.equal(noPartitionMapText(drive), expected);
});

test('origin chip, installed systems and the previous owner warning', () => {
  const partMap = {
    scheme: 'GPT',
    origin: 'Linux + Windows',
    originWhy: ['Installed: Windows 11 Pro + Ubuntu 22.04.4 LTS', 'More than one operating system'],
    parts: [
      part(2, MiB, 100 * GiB, { fs: 'NTFS', winFs: 'NTFS' }),
      part(3, 101 * GiB, 60 * GiB, { typeName: 'Linux filesystem', fs: 'ext4', os: 'Linux' }),
    ],
    installed: [
      {
        part: 2,
        family: 'Windows',
        name: 'Windows 11 Pro',
        version: '23H2 · build 22631.4169',
        details: [
          { group: 'Windows', label: 'Edition', value: 'Professional' },
          {
            group: 'Windows',
            label: 'Version',
            value: '23H2 · build 22631.4169',
            help: 'Feature update',
          },
          { group: 'Windows', label: 'Computer name', value: 'OFFICE-7' },
        ],
        users: ['anna'],
      },
      {
        part: 3,
        family: 'Linux',
        name: 'Ubuntu 22.04.4 LTS',
        details: [],
        users: ['alice', 'bob'],
        note: '',
      },
    ],
    bootEntries: ['Windows Boot Manager'],
  };
  assert.deepEqual(originChip(partMap), {
    icon: '🐧',
    text: 'Came from: Linux + Windows · Windows 11 Pro + Ubuntu 22.04.4 LTS',
    title: 'Installed: Windows 11 Pro + Ubuntu 22.04.4 LTS\nMore than one operating system',
  });
  assert.equal(
    originChip({ origin: 'Blank', installed: [], originWhy: [] }).text,
    'Came from: Blank',
  );

  const [windows, linux] = installedCards(partMap);
  assert.equal(windows.where, 'on partition 2 (100.00 GB NTFS)');
  assert.deepEqual(
    windows.rows.map((row) => row.label),
    ['Edition', 'Computer name'],
  );
  assert.equal(
    windows.warning,
    "⚠ Still holds the previous owner's personal files (1 user account: anna). Secure-erase the drive before selling it.",
  );
  assert.equal(linux.where, 'on partition 3 (60.00 GB ext4)');
  assert.equal(
    linux.warning,
    "⚠ Still holds the previous owner's personal files (2 user accounts: alice, bob). Secure-erase the drive before selling it.",
  );
  assert.equal(usersWarning([]), '');

  // Boot entries are only worth a word when no system was found.
  assert.equal(bootEntriesText(partMap), '');
  assert.equal(
    bootEntriesText({
      installed: [],
      bootEntries: ['Windows Boot Manager', 'Ubuntu (or Mint / Pop!_OS / Zorin)'],
    }),
    'No operating system found on the partitions, but the boot partition still has menu entries for: Windows Boot Manager, Ubuntu (or Mint / Pop!_OS / Zorin)',
  );
});

test('the identity bar names the drive and how it is connected', () => {
  const nvme = {
    number: 0,
    brand: 'Samsung',
    model: 'Samsung SSD 980 PRO 1TB',
    size: 1000204886016,
    serial: 'S5GXNF0R604321M',
    firmware: '5B2QGXA7',
    busType: 'NVMe',
    link: 'PCIe 4.0 x4',
    uniqueId: 'eui.002538b511a24c7e0000000000000001',
  };
  assert.deepEqual(identityBarFacts(nvme, {}), [
    'Windows Disk 0',
    'Samsung SSD 980 PRO 1TB',
    '1 TB',
    'S/N S5GXNF0R604321M',
    'FW 5B2QGXA7',
    'NVMe PCIe 4.0 x4',
    'Windows ID eui.002538b511a24c7e0000…',
  ]);
  const sata = { ...nvme, busType: 'SATA', link: 'SATA 6 Gb/s', uniqueId: '' };
  assert.equal(identityBarFacts(sata, {})[5], 'SATA 6 Gb/s');
  const docked = {
    number: 3,
    brand: 'Crucial',
    model: 'CT1000MX500SSD1',
    size: 1000204886016,
    serial: '',
    firmware: '',
    busType: 'SATA',
    usbId: 'USB\\VID_174C&PID_55AA\\1',
    dock: { chip: 'ASMedia ASM1153E' },
    uniqueId: '5000A0751E1B2C3D',
  };
  assert.deepEqual(identityBarFacts(docked, {}), [
    'Windows Disk 3',
    'Crucial CT1000MX500SSD1',
    '1 TB',
    'In USB dock: ASMedia ASM1153E',
    'Windows ID 5000A0751E1B2C3D',
  ]);
});

test('disk boxes of the all-disks view', () => {
  const cases = [
    [{ number: 1, size: 500107862016 }, ['Disk 1', 'Basic', '465.76 GB', 'Online']],
    [
      { number: 2, size: 500107862016, isOffline: true, unresponsive: true },
      ['Disk 2', 'Basic', '465.76 GB', 'Offline'],
    ],
    [
      { number: 3, size: 500107862016, unresponsive: true },
      ['Disk 3', 'Basic', '465.76 GB', 'Not responding'],
    ],
    [
      { number: 4, size: 31914983424, deviceKind: 'USB flash drive' },
      ['Disk 4', 'Removable', '29.72 GB', 'Online'],
    ],
  ];
  for (const [drive, [title, type, size, state]] of cases)
    assert.deepEqual(diskBoxLines(drive), { title, type, size, state });
});
