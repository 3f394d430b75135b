// The drive detail views against the real engine on the lab's demo machine:
// the connection card, the details table, the S.M.A.R.T. table and the
// diagnostic file. Health-log faults and USB facts the demo drives do not
// have are added to the drive list answer, the way the engine sends them.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, test } from 'node:test';

import { engine, launch, openPage, row, toast } from './browser.mjs';

const kTimeout = 60_000;

let browser;
let demoDisks;
let sataSsd;
let nvmeSsd;
let hiddenByDock;

before(async () => {
  browser = await launch();
  demoDisks = (await engine('/api/disks')).disks;
  sataSsd = demoDisks.find((drive) => drive.busType === 'SATA' && drive.mediaType === 'SSD');
  nvmeSsd = demoDisks.find((drive) => drive.busType === 'NVMe');
  hiddenByDock = demoDisks.find((drive) => drive.busType === 'USB' && !drive.removable);
});

after(async () => {
  await browser?.close();
});

async function select(page, drive) {
  await row(page, drive.number).click();
  await page.locator('.detail-title', { hasText: drive.model }).waitFor();
}

// A page whose drive list answer is changed by edit(disks) before it is drawn.
function openWithDisks(edit) {
  return openPage(browser.context, (tab) =>
    tab.route('**/api/disks', async (route) => {
      const response = await route.fetch();
      const answer = await response.json();
      edit(answer.disks);
      await route.fulfill({ response, json: answer });
    }),
  );
}

test(
  'a SATA SSD shows full access, its attributes and its warning',
  { timeout: kTimeout },
  async () => {
    const page = await openPage(browser.context);
    await select(page, sataSsd);

    const card = page.locator('.connection-card');
    await card.locator('.grade-banner', { hasText: '✔ FULL S.M.A.R.T. ACCESS' }).waitFor();
    assert.match(await card.innerText(), /Connected to the motherboard/);
    assert.equal(await page.locator('.drive-warning').count(), 0, 'no warning box');

    const smart = page.locator('.smart-card');
    assert.match(
      await smart.locator('.smart-summary').innerText(),
      /S\.M\.A\.R\.T\. ⚠ WARNING\s+Reallocated sectors: 12/,
    );
    const reallocated = smart.locator('tr[data-id="5"]');
    assert.ok((await reallocated.getAttribute('class')).split(' ').includes('warn'));
    assert.deepEqual(
      (await reallocated.locator('td').allInnerTexts()).map((text) => text.replace(/\s+/g, ' ')),
      ['5 05', 'Reallocated sectors', '100', '100', '10', '12', 'Watch'],
    );
    assert.deepEqual(await smart.locator('tr[data-id="196"] td').allInnerTexts(), [
      '196 C4',
      'Reallocation events',
      '100',
      '100',
      '—',
      '12',
      'OK',
    ]);
    assert.match(
      await smart.locator('tr[data-id="5"] td').nth(1).getAttribute('title'),
      /swapped for spare/,
      'the attribute’s help is its tooltip',
    );

    const facts = page.locator('.drive-details');
    assert.match(
      await facts.locator('dd[data-fact="Capacity"]').innerText(),
      /500 GB 500,107,862,016 bytes/,
    );
    assert.match(await facts.locator('dd[data-fact="Life remaining"]').innerText(), /9% 91% used/);
    await page.close();
  },
);

test(
  'a docked drive that passes nothing through is shown as the dock’s',
  { timeout: kTimeout },
  async () => {
    const page = await openPage(browser.context);
    await select(page, hiddenByDock);

    await page
      .locator('.grade-banner[data-grade="NONE"]', { hasText: '✖ NO ACCESS TO THE DRIVE' })
      .waitFor();
    assert.match(
      await page.locator('.drive-warning').innerText(),
      /^This USB dock \(.+\) is not passing the drive’s own information through/,
    );
    for (const fact of ['Model', 'Firmware']) {
      assert.match(
        await page.locator(`dd[data-fact="${fact}"]`).innerText(),
        /dock’s, not the drive’s/,
        fact,
      );
    }
    assert.match(await page.locator('.smart-summary').innerText(), /Not available/);
    assert.match(
      await page.locator('.drive-history').innerText(),
      /Not available without S\.M\.A\.R\.T\. access\./,
    );
    await page.close();
  },
);

test(
  'an NVMe drive with critical warnings lists all 17 health-log fields',
  { timeout: kTimeout },
  async () => {
    const page = await openWithDisks((disks) => {
      const drive = disks.find((candidate) => candidate.number === nvmeSsd.number);
      Object.assign(drive.smart, {
        status: 'FAILED',
        reasons: ['Spare capacity below threshold', 'Drive reports reliability degraded'],
      });
      Object.assign(drive.smart.nvme, { criticalWarning: 5, availSpare: 8 });
    });
    await select(page, nvmeSsd);

    const rows = page.locator('.smart-table.nvme tbody tr');
    assert.equal(await rows.count(), 17);
    assert.deepEqual(await rows.first().locator('td').allInnerTexts(), [
      '01',
      'Critical warning',
      '0x05 (spare below threshold, reliability degraded)',
      'Failing',
    ]);
    assert.equal(await rows.last().locator('td').first().innerText(), '11');
    assert.match(await page.locator('.smart-summary').innerText(), /✖ FAILED/);
    assert.equal(
      await page.locator('.grade-banner').getAttribute('data-grade'),
      'FULL',
      'a failing drive that reports its health is still fully reachable',
    );
    await page.close();
  },
);

test(
  'the diagnostic file holds the drive and is named after its serial',
  { timeout: kTimeout },
  async () => {
    const page = await openPage(browser.context);
    await select(page, sataSsd);

    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.locator('.smart-card').getByRole('button', { name: 'Save diagnostic file' }).click(),
    ]);
    assert.equal(download.suggestedFilename(), `Kelvarnite-diagnostic-${sataSsd.serial}.json`);
    const text = await readFile(await download.path(), 'utf8');
    const content = JSON.parse(text);
    assert.equal(content.app, 'Kelvarnite');
    assert.equal(content.drive.serial, sataSsd.serial);
    assert.equal(content.readTest, null);
    assert.ok(Array.isArray(content.history));
    assert.ok(text.startsWith('{\n  "app": "Kelvarnite",\n'), 'two-space indent');
    await toast(page, 'Diagnostic file saved to your Downloads folder').waitFor();
    await page.close();
  },
);

test(
  'a form factor correction is saved as the drive’s override',
  { timeout: kTimeout },
  async () => {
    const page = await openPage(browser.context);
    await select(page, sataSsd);
    const form = page.locator('dd[data-fact="Form factor"]');
    const isSettings = (response) =>
      new URL(response.url()).pathname === '/api/settings' &&
      response.request().method() === 'POST';

    const saved = page.waitForResponse(isSettings);
    await form.getByRole('button', { name: 'M.2 2280 SATA (B+M key)' }).click();
    await saved;
    assert.match(await form.innerText(), /^M\.2 2280 SATA \(B\+M key\) set by you/);
    assert.equal(
      (await engine('/api/settings')).drives[sataSsd.serial].form,
      'M.2 2280 SATA (B+M key)',
    );

    const restored = page.waitForResponse(isSettings);
    await form.getByRole('button', { name: 'use automatic: 2.5" SATA' }).click();
    await restored;
    assert.match(await form.innerText(), /^2\.5" SATA \(reported by drive\)/);
    assert.equal((await engine('/api/settings')).drives[sataSsd.serial].form, undefined);
    await page.close();
  },
);

test('a drive with USB facts gets the USB card', { timeout: kTimeout }, async () => {
  const page = await openWithDisks((disks) => {
    const drive = disks.find((candidate) => candidate.number === hiddenByDock.number);
    drive.usb = {
      vid: '174C',
      pid: '55AA',
      speedNow: 'USB 2.0 High-Speed – 480 Mbps',
      speedNowMbps: 480,
      devMax: 'USB 3.2 Gen 1 – 5 Gbps',
      devMaxMbps: 5000,
      portMax: 'USB 3.2 Gen 1 – 5 Gbps',
      portMaxMbps: 5000,
      hubs: [],
      protocol: 'UAS',
      flashType: '',
      verdict: 'slow',
      advice: ['Plug the dock into a blue USB 3 port or use its own cable.'],
    };
  });
  await select(page, hiddenByDock);

  const card = page.locator('.usb-card');
  await card.locator('.usb-verdict', { hasText: 'Running slower than it could' }).waitFor();
  assert.deepEqual(await card.locator('.usb-bar-label').allInnerTexts(), [
    'Running now',
    'Drive supports',
    'This USB port supports',
  ]);
  assert.match(await card.locator('.usb-advice').innerText(), /blue USB 3 port/);
  assert.match(await card.innerText(), /Port\s+straight into the computer/);
  await page.close();
});
