import assert from 'node:assert/strict';
import { test } from 'node:test';

import { usbCardRows, usbSpeedBars, usbVerdictChips } from '../../src/ui/page/usb_card.js';

// An ASMedia dock at 5 Gbps on a 10 Gbps port behind one hub.
const dockUsb = {
  vid: '174C',
  pid: '55AA',
  deviceRev: '1.00',
  usbVersion: '3.10',
  manufacturer: 'ASMedia',
  product: 'ASM1153E',
  serial: '20230517000A3C',
  speedNow: 'USB 3.2 Gen 1 – 5 Gbps',
  speedNowMbps: 5000,
  devMax: 'USB 3.2 Gen 1 – 5 Gbps',
  devMaxMbps: 5000,
  portMax: 'USB 3.2 Gen 2 – 10 Gbps',
  portMaxMbps: 10000,
  portTypeC: true,
  port: 3,
  hubs: ['Generic USB Hub'],
  rootHub: 'USB Root Hub (USB 3.0)',
  controller: 'Intel(R) USB 3.20 eXtensible Host Controller',
  protocol: 'UAS',
  maxPowerMa: 896,
  chip: 'ASMedia ASM1153E',
  flashType: 'Not reported – USB flash drives don’t tell the computer what memory they use.',
  verdict: 'ok',
  advice: [],
};

test('the verdict chip, after a write-protection chip', () => {
  const cases = [
    [{ verdict: 'ok' }, [['Full speed', 'good']]],
    [{ verdict: 'slow' }, [['Running slower than it could', 'warn']]],
    [{ verdict: 'limited' }, [['Port limits the speed', 'warn']]],
    [{ verdict: 'unknown' }, [['Speed unknown', 'plain']]],
    [{ verdict: '' }, [['Speed unknown', 'plain']]],
    [
      { verdict: 'ok', writeProtected: true },
      [
        ['Write-protected', 'bad'],
        ['Full speed', 'good'],
      ],
    ],
    [{ verdict: 'ok', writeProtected: false }, [['Full speed', 'good']]],
  ];
  for (const [usb, chips] of cases) {
    assert.deepEqual(
      usbVerdictChips(usb).map((chip) => [chip.text, chip.tone]),
      chips,
      JSON.stringify(usb),
    );
  }
});

test('speed bars grow with the logarithm of the speed', () => {
  const percents = (usb) => usbSpeedBars(usb).map((bar) => Math.round(bar.percent));
  assert.deepEqual(percents(dockUsb), [92, 92, 100]);
  assert.deepEqual(
    usbSpeedBars(dockUsb).map((bar) => [bar.label, bar.text]),
    [
      ['Running now', 'USB 3.2 Gen 1 – 5 Gbps'],
      ['Drive supports', 'USB 3.2 Gen 1 – 5 Gbps'],
      ['This USB port supports', 'USB 3.2 Gen 2 – 10 Gbps'],
    ],
  );
  // Slow values are measured against USB 2.0 at least.
  assert.deepEqual(percents({ speedNowMbps: 12, devMaxMbps: 12, portMaxMbps: 0 }), [40, 40, 0]);
  assert.equal(usbSpeedBars({ speedNowMbps: 0 })[0].text, 'not reported');
  // A reported value is never drawn as nothing.
  assert.equal(usbSpeedBars({ speedNowMbps: 1, speedNow: 'Low', devMaxMbps: 480 })[0].percent, 4);
});

test('the rows of the card', () => {
  const rows = (drive) => usbCardRows(drive).map((row) => [row.label, row.value, row.note]);
  assert.deepEqual(rows({ busType: 'SATA', usb: dockUsb }), [
    ['Controller chip', 'ASMedia ASM1153E', ''],
    ['USB ID', '174C:55AA · revision 1.00', ''],
    ['Reports itself as', 'ASMedia · ASM1153E', 'serial 20230517000A3C'],
    ['USB version (as built)', 'USB 3.10', ''],
    ['Transfer mode', 'UAS – modern, faster mode', ''],
    ['Power requested', '896 mA', ''],
    ['Write protection', 'not reported', ''],
    ['Port', 'Port 3 · USB-C connector · via Generic USB Hub', ''],
    [
      'Computer’s USB controller',
      'Intel(R) USB 3.20 eXtensible Host Controller',
      'USB Root Hub (USB 3.0)',
    ],
  ]);

  const stick = {
    deviceKind: 'USB flash drive',
    usb: {
      vid: '058F',
      pid: '6387',
      protocol: 'BOT',
      portTypeC: false,
      port: 1,
      hubs: [],
      writeProtected: false,
      flashType: dockUsb.flashType,
    },
  };
  const byLabel = Object.fromEntries(usbCardRows(stick).map((row) => [row.label, row.value]));
  assert.equal(byLabel['Flash memory'], dockUsb.flashType);
  assert.equal(byLabel['Transfer mode'], 'BOT (Bulk-Only) – classic mode, normal for flash drives');
  assert.equal(byLabel.Port, 'Port 1 · USB-A connector · straight into the computer');
  assert.equal(byLabel['Write protection'], 'Writable');
  assert.equal(byLabel['Controller chip'], 'not reported');

  const docked = Object.fromEntries(
    usbCardRows({
      busType: 'SATA',
      usb: { protocol: 'BOT', writeProtected: true, hubs: ['Hub A', 'Hub B'] },
    }).map((row) => [row.label, row.value]),
  );
  assert.equal(docked['Flash memory'], undefined);
  assert.equal(
    docked['Transfer mode'],
    'BOT (Bulk-Only) – older, slower mode; a UAS dock/port is faster',
  );
  assert.equal(docked['Write protection'], 'Write-protected (read-only)');
  assert.equal(docked.Port, 'via Hub A → Hub B');
});
