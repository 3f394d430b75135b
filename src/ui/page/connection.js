// How the selected drive is connected and how much of its own data reaches
// the program through that connection: the grade, the capability list, where
// it is plugged in, the list chip and the warning box, as pure functions;
// then the "Connection & S.M.A.R.T. access" card drawn from them.

import { el } from './dom.js';
import { dockRating } from './dock_rating.js';
import { formatSmallSize, isFlash } from './format.js';

const kMinUsableBytes = 64 * 2 ** 20;
const kCapabilityMarks = { yes: '✔', no: '✖', na: '–' };

function isNvmeBus(drive) {
  return drive.busType === 'NVMe';
}

function isSataBus(drive) {
  return drive.busType === 'SATA' || drive.busType === 'ATA';
}

// Between the computer and the drive sits a USB device (a dock, an adapter).
export function isUsbAttached(drive) {
  return Boolean(drive.usbId || drive.dock);
}

// Attached through USB, or seen by Windows as a USB disk: a dock stands
// between the computer and the drive either way.
export function isBehindUsb(drive) {
  return isUsbAttached(drive) || drive.busType === 'USB';
}

// The dock answers in the drive's place: Windows still sees a USB disk
// because the drive's own identity never came through.
export function dockHidesDrive(drive) {
  return !isFlash(drive) && drive.busType === 'USB';
}

export function dockChipName(drive) {
  return drive.dock?.chip || drive.bridge || '';
}

// "174C:55AA" from a USB instance ID such as USB\VID_174C&PID_55AA\serial.
export function usbIdFromInstance(instanceId) {
  const match = /VID_([0-9A-F]{4})&PID_([0-9A-F]{4})/i.exec(instanceId ?? '');
  return match ? `${match[1]}:${match[2]}`.toUpperCase() : '';
}

// NA (flash, no health data expected), NONE (the dock hides the drive),
// FULL, INVALID (answered, but impossible values) or PARTIAL.
export function connectionGrade(drive) {
  if (isFlash(drive)) return 'NA';
  if (dockHidesDrive(drive)) return 'NONE';
  if (drive.smart?.available) return 'FULL';
  if (drive.smart?.invalid) return 'INVALID';
  return 'PARTIAL';
}

function capability(label, state, note = '') {
  return { label, state, note };
}

function known(value) {
  return value !== null && value !== undefined;
}

function flashCapabilities(drive) {
  const unsupported = 'not supported by flash media';
  return [
    capability('Device name & serial', 'yes'),
    capability('S.M.A.R.T. health status', 'na', unsupported),
    capability('Life remaining / wear', 'na', unsupported),
    capability('Power-on hours', 'na', unsupported),
    capability('Temperature', 'na', unsupported),
    capability('Error counters', 'na', unsupported),
    capability('Firmware / revision', drive.firmware ? 'yes' : 'no'),
    capability('Read test', 'yes', 'checks speed and bad areas'),
    capability('Fake capacity check', 'yes', 'proves the real size'),
  ];
}

// Every ATA attribute table carries some error counter (reallocated,
// pending, uncorrectable), and so does every NVMe health log.
function hasErrorCounters(smart) {
  return Boolean(smart?.available && (smart.nvme || (smart.attrs ?? []).length > 0));
}

function controllerCapability(drive, blocked) {
  const label = 'Controller / chipset';
  if (blocked) return capability(label, 'no', 'dock hides the drive');
  if (isNvmeBus(drive)) {
    const identified = Boolean(drive.controller) && !drive.controller.startsWith('Not ');
    return capability(label, identified ? 'yes' : 'no');
  }
  return capability(label, 'na', 'SATA drives never report it');
}

function linkCapability(drive) {
  if (drive.link) return capability('Link speed', 'yes');
  if (isUsbAttached(drive)) return capability('Link speed', 'na', 'hidden behind USB');
  return capability('Link speed', 'no');
}

// [{label, state: "yes" | "no" | "na", note}] in the card's order.
export function capabilityRows(drive) {
  if (isFlash(drive)) return flashCapabilities(drive);
  const blocked = dockHidesDrive(drive);
  const smart = drive.smart;
  const yesNo = (condition) => (condition ? 'yes' : 'no');
  let smartNote = '';
  if (smart?.available) {
    smartNote = smart.nvme ? 'NVMe health log' : `${(smart.attrs ?? []).length} attributes`;
  }
  let trimNote = '';
  if (known(drive.trim)) trimNote = drive.trim ? 'supported' : 'not supported';
  return [
    capability('Drive model & serial', yesNo(!blocked), blocked ? 'dock’s, not the drive’s' : ''),
    capability('S.M.A.R.T. health status', yesNo(smart?.available), smartNote),
    capability(
      'Life remaining / wear',
      yesNo(known(drive.wear)),
      known(drive.wear) ? drive.lifeFrom : '',
    ),
    capability('Power-on hours', yesNo(known(drive.powerOnHours))),
    capability('Temperature', yesNo(known(drive.temp))),
    capability('Error counters', yesNo(hasErrorCounters(smart))),
    capability(
      'Firmware version',
      yesNo(Boolean(drive.firmware) && !blocked),
      blocked && drive.firmware ? 'dock’s, not the drive’s' : '',
    ),
    controllerCapability(drive, blocked),
    linkCapability(drive),
    capability('TRIM support', yesNo(known(drive.trim)), trimNote),
  ];
}

const kDockSpeedNote =
  'Speeds are limited by the dock; some tools (sanitize, crypto erase) may be blocked. ' +
  'For best results use a motherboard slot.';

function usbSpeedNow(drive) {
  return drive.usb?.speedNowMbps > 0 ? drive.usb.speedNow : '';
}

// {place, sub}: where the drive is plugged in, and a line about what that
// means for testing.
export function wherePlugged(drive) {
  const speed = usbSpeedNow(drive);
  if (isFlash(drive)) {
    return {
      place: drive.deviceKind === 'Memory card' ? 'USB card reader' : 'USB port (flash drive)',
      sub: speed ? `Running at ${speed}` : '',
    };
  }
  if (isBehindUsb(drive)) {
    const chip = dockChipName(drive);
    return {
      place: `USB dock / adapter${chip ? ` – ${chip}` : ''}`,
      sub: `${speed ? `USB link: ${speed} · ` : ''}${kDockSpeedNote}`,
    };
  }
  if (isNvmeBus(drive)) {
    return {
      place: 'Motherboard M.2 / PCIe slot',
      sub: drive.link
        ? `PCIe link: ${drive.link}`
        : 'Direct connection – full speed and every tool available',
    };
  }
  if (isSataBus(drive)) {
    return {
      place: 'Motherboard SATA port',
      sub: drive.link ? `SATA link: ${drive.link}` : 'Direct connection',
    };
  }
  const raid =
    drive.busType === 'RAID' ? ' (behind a RAID controller – health data may be hidden)' : '';
  return { place: `Connected as ${drive.busType}${raid}`, sub: '' };
}

const kGradeTones = { FULL: 'good', PARTIAL: 'warn' };

// The drive list's connection chip: {text, tone}, or null for flash media,
// whose connection needs no judging.
export function connectionListChip(drive) {
  if (isFlash(drive)) return null;
  const grade = connectionGrade(drive);
  const smart = ` · SMART ${grade === 'FULL' ? '✔' : '✖'}`;
  const tone = kGradeTones[grade] ?? 'bad';
  if (isBehindUsb(drive)) {
    const firstWord = dockChipName(drive).split(' ')[0] || 'USB';
    return { text: `🔌 USB dock: ${firstWord}${smart}`, tone };
  }
  let place = drive.busType;
  if (isNvmeBus(drive)) place = 'M.2 slot';
  else if (isSataBus(drive)) place = 'SATA port';
  return { text: `🖥 ${place}${smart}`, tone };
}

// The one message of the warning box above the test buttons, by priority;
// '' when the box stays hidden.
export function driveWarning(drive) {
  if (drive.unresponsive) {
    return (
      'This drive stopped responding when asked for its health data. ' +
      'That is a strong sign of a failing drive – do not resell it.'
    );
  }
  if (drive.size < kMinUsableBytes) {
    return (
      `This drive reports ${formatSmallSize(drive.size)} of capacity. ` +
      'The controller is alive but the storage is not – it has most likely failed. Do not resell.'
    );
  }
  if (dockHidesDrive(drive)) {
    return (
      `This USB dock (${drive.bridge || 'unknown chip'}) is not passing the drive’s own ` +
      'information through, so the model, serial and health shown are the dock’s. ' +
      'Docks with ASMedia, JMicron or Realtek chips usually work; otherwise connect the drive ' +
      'directly by SATA or NVMe.'
    );
  }
  return '';
}

const kGradeBanners = {
  FULL: {
    text: '✔ FULL S.M.A.R.T. ACCESS',
    tone: 'good',
    explain:
      'The drive reports its own identity and health data, so the checks below describe the drive itself.',
  },
  PARTIAL: {
    text: '⚠ PARTIAL – NO S.M.A.R.T. DATA',
    tone: 'warn',
    explain:
      'The drive was reached, but its health data was not returned. ' +
      'Try another dock or a direct connection before trusting a verdict.',
  },
  NONE: {
    text: '✖ NO ACCESS TO THE DRIVE',
    tone: 'bad',
    explain:
      'This dock is hiding the drive. Use a dock with an ASMedia, JMicron or Realtek RTL9210B chip, ' +
      'or connect the drive directly.',
  },
  INVALID: {
    text: '⚠ S.M.A.R.T. RETURNED, BUT NOT VALID',
    tone: 'warn',
    explain: 'The drive answered with health values that cannot be real, so they are not used.',
  },
  NA: {
    text: 'S.M.A.R.T. NOT SUPPORTED (NORMAL FOR FLASH)',
    tone: 'plain',
    explain:
      'USB flash drives and memory cards never report health data. ' +
      'They are judged by the read test and the fake capacity check instead.',
  },
};

// {grade, text, tone, explain} of the banner in the middle of the card.
export function gradeBanner(drive) {
  const grade = connectionGrade(drive);
  const banner = { grade, ...kGradeBanners[grade] };
  if (grade === 'INVALID') {
    const jms583 = dockChipName(drive).includes('JMS583')
      ? ' JMicron JMS583 docks are known to do this on some firmware versions.'
      : '';
    banner.explain += `${jms583} Connect the drive directly (M.2 slot or SATA port) and test again.`;
  }
  return banner;
}

function usbProtocolFromService(service) {
  const upper = (service ?? '').toUpperCase();
  if (upper === 'UASPSTOR') return 'UASP';
  if (upper === 'USBSTOR') return 'BOT';
  return '';
}

// {title, lines} of the card's left block. rating: the dock rating word, or ''.
export function connectionSummary(drive, rating) {
  const usbId = usbIdFromInstance(drive.usbId);
  if (isFlash(drive)) {
    return {
      title:
        drive.deviceKind === 'Memory card'
          ? 'Memory card in a card reader'
          : 'USB flash drive – plugged in directly',
      lines: [
        drive.usbProduct || drive.model,
        usbId && `USB ID ${usbId}`,
        drive.usbService === 'UASPStor' ? 'UASP' : 'USB mass storage',
        drive.brand || 'no brand detected',
      ].filter(Boolean),
    };
  }
  if (isBehindUsb(drive)) {
    const dock = drive.dock;
    const chip = dockChipName(drive);
    const product = dock ? dock.product : drive.usbProduct;
    const protocol = dock ? dock.protocol : usbProtocolFromService(drive.usbService);
    const shortId = dock?.usbIdShort || usbId;
    return {
      title: 'Connected through a USB dock',
      lines: [
        product && product !== chip ? product : chip,
        `Chip: ${chip || 'unknown'}`,
        shortId && `USB ID ${shortId}`,
        (protocol ? `${protocol} mode` : 'mode unknown') +
          (rating ? ` · dock rating ${rating}` : ''),
        drive.dockInfo && `Windows calls it “${drive.dockInfo}”`,
      ].filter(Boolean),
    };
  }
  let slot = wherePlugged(drive).place;
  if (isNvmeBus(drive)) slot = 'NVMe (M.2 / PCIe slot)';
  else if (isSataBus(drive)) slot = 'SATA port';
  return {
    title: 'Connected to the motherboard',
    lines: [
      slot,
      drive.link,
      'No dock or adapter in between – the best possible connection for testing.',
    ].filter(Boolean),
  };
}

function capabilityItem(row) {
  return el(
    'li',
    { className: `capability ${row.state}` },
    el(
      'span',
      { className: 'capability-mark', 'aria-hidden': 'true' },
      kCapabilityMarks[row.state],
    ),
    el(
      'span',
      { className: 'capability-text' },
      row.label,
      row.note && el('span', { className: 'capability-note' }, row.note),
    ),
  );
}

// readResult: the read test made for this drive, or null (for the dock rating).
export function connectionCard(drive, readResult) {
  const rating = drive.dock ? dockRating(drive.dock, readResult) : null;
  const summary = connectionSummary(drive, rating?.rating ?? '');
  const banner = gradeBanner(drive);
  const plugged = wherePlugged(drive);
  const dockNote = !isFlash(drive) && isBehindUsb(drive);
  return el(
    'section',
    { className: 'card connection-card', 'aria-label': 'Connection & S.M.A.R.T. access' },
    el('h3', {}, 'Connection & S.M.A.R.T. access'),
    el(
      'div',
      { className: 'connection-grid' },
      el(
        'div',
        { className: 'connection-where' },
        el('p', { className: 'connection-title' }, summary.title),
        summary.lines.map((line) => el('p', { className: 'connection-line' }, line)),
        rating &&
          rating.reasons.length > 0 &&
          el(
            'ul',
            { className: 'connection-reasons' },
            rating.reasons.map((reason) => el('li', {}, reason)),
          ),
        dockNote && el('p', { className: 'connection-sub' }, plugged.sub),
      ),
      el(
        'div',
        { className: `grade-banner ${banner.tone}`, dataset: { grade: banner.grade } },
        el('p', { className: 'grade-text' }, banner.text),
        el('p', { className: 'grade-explain' }, banner.explain),
      ),
      el(
        'ul',
        { className: 'capability-list', 'aria-label': 'What the program can read' },
        capabilityRows(drive).map(capabilityItem),
      ),
    ),
  );
}
