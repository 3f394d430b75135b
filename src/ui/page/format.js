// How numbers, sizes and drive names read everywhere on the page. Pure
// functions: the page and the unit tests load the same module.

const kTB = 1e12;
const kGiB = 2 ** 30;
const kMiB = 2 ** 20;

// Capacity as drives are sold: decimal units, "2 TB", "1.9 TB", "480 GB".
export function formatCapacity(bytes) {
  const gigabytes = bytes / 1e9;
  if (gigabytes < 1000) return `${Math.round(gigabytes)} GB`;
  const terabytes = Math.round(gigabytes / 100) / 10;
  return `${Number.isInteger(terabytes) ? terabytes : terabytes.toFixed(1)} TB`;
}

// Byte counts in result lines (data read, written, verified), which need
// more precision than a capacity.
export function formatByteCount(bytes) {
  if (bytes >= 10 * kTB) return `${(bytes / kTB).toFixed(1)} TB`;
  if (bytes >= kTB) return `${(bytes / kTB).toFixed(2)} TB`;
  return `${Math.round(bytes / 1e9)} GB`;
}

// Partition sizes in binary units, so they match what Disk Management shows.
export function formatPartitionSize(bytes) {
  if (bytes >= kGiB) return `${(bytes / kGiB).toFixed(2)} GB`;
  return `${Math.round(bytes / kMiB)} MB`;
}

// Small partitions in confirmations, where "0 GB" would hide what is at stake.
export function formatSmallSize(bytes) {
  if (bytes < 1e6) return `${Math.round(bytes / 1024)} KB`;
  if (bytes < 1e9) return `${Math.round(bytes / 1e6)} MB`;
  return formatCapacity(bytes);
}

export function formatCount(count) {
  return Number(count).toLocaleString('en-US');
}

// Elapsed time of a job as minutes and two-digit seconds ("12:05").
export function formatElapsed(seconds) {
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

// The key of the user's per-drive overrides in the settings: the serial
// number, or "#" and the disk number for drives that report none.
export function driveSettingsKey(drive) {
  return drive.serial || `#${drive.number}`;
}

export function driveOverrides(settings, drive) {
  const overrides = settings?.drives?.[driveSettingsKey(drive)];
  return overrides && typeof overrides === 'object' ? overrides : {};
}

// Brand and model as one name, without repeating a brand the model already
// starts with ("Samsung" + "Samsung SSD 870" stays "Samsung SSD 870"; a brand
// "WD/SanDisk" is recognised by its first part).
export function brandModel(drive, settings) {
  const brand = (driveOverrides(settings, drive).brand || drive.brand || '').trim();
  const model = (drive.model || '').trim();
  if (!brand) return model;
  const firstPart = brand.split('/')[0].trim().toLowerCase();
  if (firstPart && model.toLowerCase().startsWith(firstPart)) return model;
  return `${brand} ${model}`.trim();
}

export function deviceKind(drive) {
  if (drive.deviceKind) return drive.deviceKind;
  if (drive.mediaType === 'SSD' || drive.busType === 'NVMe') return 'SSD';
  if (drive.mediaType === 'HDD') return 'HDD';
  return 'Drive';
}

export function isFlash(drive) {
  return drive.deviceKind === 'USB flash drive' || drive.deviceKind === 'Memory card';
}

const kPartitionTitles = {
  delete: 'Deleting partition',
  format: 'Formatting',
  clear: 'Removing all partitions',
  create: 'Creating partition',
  prepare: 'Preparing for sale',
};

const kModeWords = {
  quick: 'Quick test',
  full: 'Full scan',
  'fake-spot': 'Fake check',
  'fake-full': 'Full capacity verify',
  'selftest-short': 'Self-test',
  'selftest-extended': 'Extended self-test',
  bench: 'Benchmark',
  sustain: 'Sustained write',
  'surface-sampled': 'Surface read',
  'surface-full': 'Surface read (full)',
  burnin: 'Burn-in',
  refresh: 'Data refresh',
  trim: 'TRIM',
  'erase-overwrite': 'Secure erase',
  'erase-crypto': 'Crypto erase',
  'erase-sanitize': 'Sanitize',
  'erase-ata': 'SATA Secure Erase',
};

// The word a running job is shown by in the drive list and the job display.
export function modeWord(mode) {
  if (Object.hasOwn(kModeWords, mode)) return kModeWords[mode];
  if (typeof mode === 'string' && mode.startsWith('part-')) {
    const title = kPartitionTitles[mode.slice('part-'.length)];
    if (title) return title;
  }
  return 'Working';
}
