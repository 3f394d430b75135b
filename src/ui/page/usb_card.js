// The "USB connection & controller" card of a drive on USB: how fast the
// connection runs against what the drive and the port could do, the advice
// that follows, and the USB device's own facts. Pure functions build its
// content; usbCard draws it.

import { el, progressBar } from './dom.js';
import { isFlash } from './format.js';

const kUsbNotReported = 'not reported';

const kUsbVerdicts = {
  ok: { text: 'Full speed', tone: 'good' },
  slow: { text: 'Running slower than it could', tone: 'warn' },
  limited: { text: 'Port limits the speed', tone: 'warn' },
  unknown: { text: 'Speed unknown', tone: 'plain' },
};

// The bars are compared with at least USB 2.0, so a lone slow value does not
// fill its bar.
const kUsbBarFloorMbps = 480;
const kUsbBarMinPercent = 4;

// [{text, tone}] of the chips beside the title.
export function usbVerdictChips(usb) {
  const chips = [];
  if (usb.writeProtected) chips.push({ text: 'Write-protected', tone: 'bad' });
  chips.push(kUsbVerdicts[usb.verdict] ?? kUsbVerdicts.unknown);
  return chips;
}

// [{label, text, percent}]: a bar's length grows with the logarithm of its
// speed, so USB 2.0 next to 10 Gbps stays visible.
export function usbSpeedBars(usb) {
  const bars = [
    ['Running now', usb.speedNowMbps, usb.speedNow],
    ['Drive supports', usb.devMaxMbps, usb.devMax],
    ['This USB port supports', usb.portMaxMbps, usb.portMax],
  ];
  const largest = Math.max(kUsbBarFloorMbps, ...bars.map(([, mbps]) => mbps || 0));
  return bars.map(([label, mbps, name]) => {
    if (!(mbps > 0)) return { label, text: kUsbNotReported, percent: 0 };
    const share = (Math.log10(mbps) / Math.log10(largest)) * 100;
    return { label, text: name, percent: Math.max(kUsbBarMinPercent, Math.min(100, share)) };
  });
}

function transferMode(protocol, flash) {
  if (protocol === 'UAS') return 'UAS – modern, faster mode';
  if (protocol === 'BOT') {
    return flash
      ? 'BOT (Bulk-Only) – classic mode, normal for flash drives'
      : 'BOT (Bulk-Only) – older, slower mode; a UAS dock/port is faster';
  }
  return '';
}

function writeProtection(value) {
  if (value === true) return 'Write-protected (read-only)';
  if (value === false) return 'Writable';
  return kUsbNotReported;
}

function portText(usb) {
  const connector = { true: 'USB-C connector', false: 'USB-A connector' }[usb.portTypeC] ?? '';
  const hubs = usb.hubs ?? [];
  const route = hubs.length ? `via ${hubs.join(' → ')}` : 'straight into the computer';
  return [usb.port ? `Port ${usb.port}` : '', connector, route].filter(Boolean).join(' · ');
}

// [{label, value, note}], "not reported" where the device said nothing.
export function usbCardRows(drive) {
  const usb = drive.usb;
  const flash = isFlash(drive);
  const row = (label, value, note = '') => ({ label, value: value || kUsbNotReported, note });
  const rows = [row('Controller chip', usb.chip, usb.chipNote)];
  if (flash) rows.push(row('Flash memory', usb.flashType));
  rows.push(
    row(
      'USB ID',
      usb.vid && `${usb.vid}:${usb.pid}${usb.deviceRev ? ` · revision ${usb.deviceRev}` : ''}`,
    ),
    row(
      'Reports itself as',
      [usb.manufacturer, usb.product].filter(Boolean).join(' · '),
      usb.serial ? `serial ${usb.serial}` : '',
    ),
    row('USB version (as built)', usb.usbVersion && `USB ${usb.usbVersion}`),
    row('Transfer mode', transferMode(usb.protocol, flash)),
    row('Power requested', usb.maxPowerMa && `${usb.maxPowerMa} mA`),
    row('Write protection', writeProtection(usb.writeProtected)),
    row('Port', portText(usb)),
    row('Computer’s USB controller', usb.controller, usb.rootHub),
  );
  return rows;
}

export function usbCard(drive) {
  const usb = drive.usb;
  const advice = usb.advice ?? [];
  return el(
    'section',
    { className: 'card usb-card', 'aria-label': 'USB connection & controller' },
    el(
      'div',
      { className: 'card-head' },
      el('h3', {}, 'USB connection & controller'),
      el(
        'span',
        { className: 'usb-verdict' },
        usbVerdictChips(usb).map((chip) =>
          el('span', { className: `chip ${chip.tone}` }, chip.text),
        ),
      ),
    ),
    el(
      'div',
      { className: 'usb-bars' },
      usbSpeedBars(usb).map((bar) =>
        el(
          'div',
          { className: 'usb-bar' },
          el('span', { className: 'usb-bar-label' }, bar.label),
          progressBar(bar.percent, 'bar usb-speed'),
          el('span', { className: 'usb-bar-text' }, bar.text),
        ),
      ),
    ),
    advice.length > 0 &&
      el(
        'ul',
        { className: 'usb-advice' },
        advice.map((line) => el('li', {}, line)),
      ),
    el(
      'dl',
      { className: 'facts usb-facts' },
      usbCardRows(drive).flatMap((row) => [
        el('dt', {}, row.label),
        el('dd', {}, row.value, row.note && el('span', { className: 'fact-note' }, ` ${row.note}`)),
      ]),
    ),
    usb.error &&
      el('p', { className: 'fact-warning' }, `Some details couldn’t be read: ${usb.error}`),
  );
}
