// What the partitions panel says about a drive's layout: the blocks of the
// disk in order (partitions and the gaps between them), each block's status
// in the words Disk Management uses, and the texts around them. Pure: the
// panel draws these, the unit tests check them on hand-made records.

import { dockChipName, isUsbAttached } from './connection.js';
import { brandModel, formatCapacity, formatPartitionSize, isFlash } from './format.js';

// Partitions are aligned to 1 MiB and tools leave small slack at the ends; a
// gap only counts as free space when it is bigger than that slack.
const kGapBytes = 8 * 2 ** 20;
const kUsableBytes = 64 * 2 ** 20;
const kMinBlockPercent = 4;

const kSystemTypes = new Set(['EFI System', 'Microsoft Reserved', 'Windows Recovery']);
const kColourByFamily = { Windows: 'windows', Mac: 'mac', Linux: 'linux', Any: 'any' };
const kFamilyIcons = { Windows: '🪟', Linux: '🐧', Mac: '🍎' };
const kOriginIcons = { Windows: '🪟', Linux: '🐧', Blank: '⬜' };

const kSchemeWords = {
  GPT: 'GPT partition table',
  MBR: 'MBR partition table (older style)',
  'Whole disk': 'No partition table – one file system on the whole drive',
  None: 'No partition table (blank)',
  Unknown: 'Unrecognised layout',
};

const kPartitionKinds = {
  'EFI System': 'EFI System Partition',
  'Windows Recovery': 'Recovery Partition',
  'Microsoft Reserved': 'Reserved Partition',
  'Basic data': 'Basic Data Partition',
};

// The partitions the layout is drawn from: the single entry of a drive
// without a table has index 0, every table entry counts from 1.
export function layoutPartitions(partMap) {
  const parts = partMap?.parts ?? [];
  const listed =
    partMap?.scheme === 'Whole disk' ? parts : parts.filter((partition) => partition.index > 0);
  return [...listed].sort((a, b) => a.start - b.start);
}

// The disk from start to end: {kind: 'partition', partition, start, size} and
// {kind: 'unallocated', start, size} for gaps above 8 MiB between partitions
// and after the last one. A drive without a map is one 'unknown' block.
export function partitionBlocks(partMap, diskSize) {
  if (!partMap) return [{ kind: 'unknown', start: 0, size: diskSize }];
  const partitions = layoutPartitions(partMap);
  if (partitions.length === 0) return [{ kind: 'unallocated', start: 0, size: diskSize }];

  const blocks = [];
  let end = null;
  for (const partition of partitions) {
    if (end !== null && partition.start - end > kGapBytes)
      blocks.push({ kind: 'unallocated', start: end, size: partition.start - end });
    blocks.push({ kind: 'partition', partition, start: partition.start, size: partition.size });
    end = Math.max(end ?? 0, partition.start + partition.size);
  }
  if (diskSize - end > kGapBytes)
    blocks.push({ kind: 'unallocated', start: end, size: diskSize - end });
  return blocks;
}

// Widths in percent that add up to 100: each block its share of the total,
// but never below 4 %, so a 16 MB reserved partition stays visible beside a
// 2 TB one. The space the small blocks take is taken from the others in
// proportion to their size.
export function blockShares(sizes) {
  if (sizes.length === 0) return [];
  if (sizes.length * kMinBlockPercent >= 100) return sizes.map(() => 100 / sizes.length);
  const fixed = new Set();
  let shares = [];
  for (;;) {
    const freeSize = sizes.reduce((sum, size, i) => (fixed.has(i) ? sum : sum + size), 0);
    const room = 100 - fixed.size * kMinBlockPercent;
    shares = sizes.map((size, i) =>
      fixed.has(i) ? kMinBlockPercent : freeSize > 0 ? (room * size) / freeSize : room,
    );
    const tooSmall = shares.findIndex((share, i) => !fixed.has(i) && share < kMinBlockPercent);
    if (tooSmall < 0) return shares;
    fixed.add(tooSmall);
  }
}

export function isSystemPartition(partition) {
  return kSystemTypes.has(partition.typeName);
}

// The colour square of a partition: its family, or grey for system areas
// and types of no known family.
export function partitionColour(partition) {
  if (isSystemPartition(partition)) return 'system';
  return kColourByFamily[partition.os] ?? 'system';
}

// Partitions made by another system than Windows carry its name.
export function foreignSystemTag(partition) {
  if (!partition.os || partition.os === 'Windows' || partition.os === 'Any') return '';
  return partition.os;
}

export function partitionKind(partition, scheme) {
  const kind = kPartitionKinds[partition.typeName];
  if (kind) return kind;
  if (scheme === 'MBR') return partition.index > 4 ? 'Logical Drive' : 'Primary Partition';
  if (scheme === 'GPT') return 'Unknown Partition';
  return '';
}

export function driveHealthWord(drive) {
  if (drive.unresponsive) return 'Not responding';
  if (drive.smart?.status === 'FAILED') return 'At Risk';
  return 'Healthy';
}

// "Healthy (Boot, Primary Partition)", as Disk Management words it, with
// what a reseller needs to know about encryption and foreign file systems.
export function partitionStatus(partition, drive, scheme) {
  if (partition.typeName === 'GPT protective')
    return 'Damaged – GPT partition table missing (wipe or re-create)';
  const roles = [
    partition.boot && 'Boot',
    partition.system && 'System',
    scheme === 'MBR' && partition.note?.includes('Active') && 'Active',
    partitionKind(partition, scheme),
  ].filter(Boolean);
  let status = driveHealthWord(drive);
  if (roles.length > 0) status += ` (${roles.join(', ')})`;
  if (partition.bitlocker?.summary) {
    status += ` – ${partition.bitlocker.summary}`;
  } else if (!partition.readable && partition.fs && partition.fs !== 'FAT32') {
    // A foreign file system is named with its system; an area without one
    // (a reserved partition, say) is shown plainly, as Disk Management does.
    const system = partition.os && partition.os !== 'Any' ? `, ${partition.os}` : '';
    status += ` – ${partition.fs}${system}`;
  }
  return status;
}

// "Data (E:)", "(E:)", "Data" or "(Disk 3 partition 2)".
export function volumeName(partition, diskNumber) {
  const label = partition.label ?? '';
  if (partition.letter) return `${label} (${partition.letter}:)`.trim();
  if (label) return label;
  return `(Disk ${diskNumber} partition ${partition.winNum || partition.index})`;
}

// The file system as Windows names it for what Windows reads, else what the
// drive holds, with a warning for what Windows cannot open.
export function fileSystemText(partition) {
  if (partition.readable) return { name: partition.winFs || partition.fs, unreadable: false };
  return { name: partition.fs || 'RAW', unreadable: true };
}

// The small lines under a partition's name in the volume table.
export function partitionNotes(partition) {
  return [
    partition.name && partition.name !== partition.label && `Name: ${partition.name}`,
    partition.contains && `Contains ${partition.contains}`,
    partition.why && `Not in Explorer: ${partition.why}`,
    partition.flags && `Partition flags: ${partition.flags}`,
    partition.bitlocker?.detail,
  ].filter(Boolean);
}

// One row per block of the disk, for the volume table and the all-disks
// view; bytes is the block's size for its width.
export function layoutRows(drive) {
  const partMap = drive.partMap;
  return partitionBlocks(partMap, drive.size).map((block) => {
    const common = { kind: block.kind, bytes: block.size, size: formatPartitionSize(block.size) };
    if (block.kind === 'unknown')
      return { ...common, colour: 'unknown', name: 'Unknown', status: '' };
    if (block.kind === 'unallocated')
      return { ...common, colour: 'free', name: 'Unallocated', status: 'Unallocated' };
    const { partition } = block;
    const free = typeof partition.free === 'number' ? partition.free : null;
    return {
      ...common,
      partition,
      colour: partitionColour(partition),
      tag: foreignSystemTag(partition),
      name: volumeName(partition, drive.number),
      notes: partitionNotes(partition),
      fileSystem: fileSystemText(partition),
      status: partitionStatus(partition, drive, partMap.scheme),
      free: free === null ? '' : formatPartitionSize(free),
      percentFree:
        free === null || !(partition.size > 0)
          ? ''
          : `${Math.round((free / partition.size) * 100)} %`,
    };
  });
}

// "GPT partition table · partition table ID 3F2A…"
export function schemeLine(partMap) {
  return [
    kSchemeWords[partMap.scheme] ?? partMap.scheme,
    partMap.diskId && `partition table ID ${partMap.diskId}`,
  ]
    .filter(Boolean)
    .join(' · ');
}

export function noPartitionMapText(drive) {
  if (drive.unresponsive) return 'The drive did not respond, so its partitions could not be read.';
  if (drive.size < kUsableBytes) return 'No usable storage reported.';
  return 'Partition information not available.';
}

function distinctNames(values) {
  return [...new Set(values)];
}

export function installedNames(partMap) {
  return distinctNames((partMap?.installed ?? []).map((system) => system.name));
}

// The chip "Came from: Linux + Windows · Ubuntu 22.04.4 LTS", its icon and
// the reasons as its tooltip.
export function originChip(partMap) {
  const names = installedNames(partMap);
  const origin = partMap.origin ?? '';
  return {
    icon: kOriginIcons[origin.split(' + ')[0]] ?? '',
    text: `Came from: ${origin}${names.length ? ` · ${names.join(' + ')}` : ''}`,
    title: (partMap.originWhy ?? []).join('\n'),
  };
}

export function usersWarning(users) {
  if (!users?.length) return '';
  const accounts = users.length > 1 ? 'user accounts' : 'user account';
  return (
    `⚠ Still holds the previous owner's personal files (${users.length} ${accounts}: ` +
    `${users.join(', ')}). Secure-erase the drive before selling it.`
  );
}

// One card per installed system: where it lives and what it still holds.
export function installedCards(partMap) {
  const parts = partMap?.parts ?? [];
  return (partMap?.installed ?? []).map((system) => {
    const partition = parts.find((candidate) => candidate.index === system.part);
    const size = partition
      ? [formatPartitionSize(partition.size), partition.winFs || partition.fs].filter(Boolean)
      : [];
    const where = `on partition ${system.part}${size.length ? ` (${size.join(' ')})` : ''}`;
    return {
      icon: kFamilyIcons[system.family] ?? '',
      name: system.name,
      version: system.version ?? '',
      where,
      rows: (system.details ?? []).filter((row) => row.label !== 'Version'),
      note: system.note ?? '',
      warning: usersWarning(system.users),
    };
  });
}

// Said when no system was found but the EFI partition still boots one.
export function bootEntriesText(partMap) {
  if (partMap?.installed?.length || !partMap?.bootEntries?.length) return '';
  return (
    'No operating system found on the partitions, but the boot partition still has menu ' +
    `entries for: ${partMap.bootEntries.join(', ')}`
  );
}

// The box of a disk in the all-disks view, as Disk Management draws it.
export function diskBoxLines(drive) {
  let state = 'Online';
  if (drive.isOffline) state = 'Offline';
  else if (drive.unresponsive) state = 'Not responding';
  return {
    title: `Disk ${drive.number}`,
    type: isFlash(drive) ? 'Removable' : 'Basic',
    size: formatPartitionSize(drive.size),
    state,
  };
}

// The line at the top of the panel that names the drive the panel is about.
// "NVMe PCIe 4.0 x4", but "SATA 6 Gb/s": a SATA link already names its bus.
export function busAndLink(drive, separator) {
  const bus = drive.busType ?? '';
  const link = drive.link ?? '';
  if (bus && link.startsWith(bus)) return link;
  return [bus, link].filter(Boolean).join(separator);
}

export function identityBarFacts(drive, settings) {
  const connection =
    !isFlash(drive) && isUsbAttached(drive)
      ? `In USB dock: ${dockChipName(drive) || 'unknown chip'}`
      : busAndLink(drive, ' ');
  const uniqueId = drive.uniqueId ?? '';
  return [
    `Windows Disk ${drive.number}`,
    brandModel(drive, settings),
    formatCapacity(drive.size),
    drive.serial && `S/N ${drive.serial}`,
    drive.firmware && `FW ${drive.firmware}`,
    connection,
    uniqueId && `Windows ID ${uniqueId.length > 24 ? `${uniqueId.slice(0, 24)}…` : uniqueId}`,
  ].filter(Boolean);
}
