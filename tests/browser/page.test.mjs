// The page against the real engine on the lab's demo machine.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { engine, kBase, launch, openPage, row, selectedRow, toast } from './browser.mjs';

const kTimeout = 60_000;
// The watcher reads every 2 seconds and needs two equal readings; a scan of
// the demo machine takes a few seconds more.
const kSettle = { timeout: 20_000 };

// A drive the tests plug into a free slot of the demo machine.
function plugDrive(number, fields) {
  return { number, bus: 'NVMe', mediaType: 'SSD', firmware: '731030WD', ...fields };
}

let browser;
let demoDisks;

before(async () => {
  browser = await launch();
  demoDisks = (await engine('/api/disks')).disks;
});

after(async () => {
  await browser?.close();
});

test(
  'lists the demo machine in demo mode and leaves disk 0 alone',
  { timeout: kTimeout },
  async () => {
    const page = await openPage(browser.context);

    await page.locator('#version-line', { hasText: 'DEMO MODE (fake drives)' }).waitFor();
    assert.equal(await page.locator('.drive-row[data-number]').count(), demoDisks.length);
    for (const drive of demoDisks) {
      const text = await row(page, drive.number).innerText();
      assert.match(text, new RegExp(`Disk ${drive.number} · `), `row of disk ${drive.number}`);
      assert.ok(text.includes(drive.model), `row of disk ${drive.number} names ${drive.model}`);
    }
    assert.ok(!page.url().includes('token='), `the token left the address bar: ${page.url()}`);

    // Disk 0 is the system drive; the first safe SSD after it is chosen instead.
    const expected = demoDisks.find(
      (drive) => drive.number !== 0 && drive.mediaType === 'SSD' && !drive.isBoot,
    );
    assert.equal(await selectedRow(page).getAttribute('data-number'), String(expected.number));
    assert.equal(await row(page, 0).getAttribute('aria-selected'), 'false');

    // Clicking disk 0 is the user's explicit choice.
    await row(page, 0).click();
    await page.locator('.detail-title', { hasText: demoDisks[0].model }).waitFor();
    assert.equal(await selectedRow(page).getAttribute('data-number'), '0');
    await page.close();
  },
);

test(
  'a drive plugged in appears after two equal readings, with its toast',
  { timeout: kTimeout },
  async () => {
    const page = await openPage(browser.context);
    const log = [];
    page.on('response', async (response) => {
      const path = new URL(response.url()).pathname;
      if (path === '/api/presence') log.push({ path, sig: (await response.json()).sig });
      if (path === '/api/disks') log.push({ path });
    });

    const drive = plugDrive(7, {
      model: 'WD_BLACK SN770 1TB',
      serial: '22173T800457',
      size: 1000204886016,
    });
    const oldSig = (await engine('/api/presence')).sig;
    await engine('/lab/plug', drive);
    try {
      const newSig = (await engine('/api/presence')).sig;
      assert.notEqual(newSig, oldSig);

      await row(page, 7).waitFor(kSettle);
      await toast(page, 'Drive change detected – drive list updated').waitFor();
      assert.equal(
        await selectedRow(page).getAttribute('data-number'),
        '7',
        'the new drive is selected',
      );

      // Two readings of the watcher with the new signature, then the scan's own
      // reading, and only then the drive list.
      const firstScan = log.findIndex((entry) => entry.path === '/api/disks');
      const readingsBefore = log.slice(0, firstScan).filter((entry) => entry.sig === newSig).length;
      assert.equal(
        readingsBefore,
        3,
        `readings of the new signature before the scan: ${JSON.stringify(log)}`,
      );
    } finally {
      await engine('/lab/unplug', { number: 7 });
    }
    await row(page, 7).waitFor({ state: 'detached', ...kSettle });
    await page.close();
  },
);

test(
  'a drive change during a job waits until the job has ended',
  { timeout: kTimeout },
  async () => {
    // The engine cannot run a job yet: the status answer carries one for disk 2
    // until the test ends it.
    let jobRunning = true;
    const page = await openPage(browser.context, (tab) =>
      tab.route('**/api/status', async (route) => {
        const response = await route.fetch();
        const status = await response.json();
        if (jobRunning) {
          status.jobs[2] = {
            disk: 2,
            mode: 'quick',
            phase: 'Reading',
            progress: 12,
            detail: '',
            error: '',
            started: '2026-11-11T09:00:00Z',
            live: null,
          };
        }
        await route.fulfill({ response, json: status });
      }),
    );
    await row(page, 2).locator('.row-job', { hasText: 'Quick test · 12%' }).waitFor();
    const scans = [];
    page.on('request', (request) => {
      if (new URL(request.url()).pathname === '/api/disks') scans.push(request);
    });
    const isPresence = (response) => new URL(response.url()).pathname === '/api/presence';
    // Toasts vanish after a few seconds; the page's own record of them stays.
    await page.evaluate(() => {
      window.shownToasts = [];
      new MutationObserver((changes) =>
        changes.forEach((change) =>
          change.addedNodes.forEach((node) => window.shownToasts.push(node.textContent)),
        ),
      ).observe(document.getElementById('toasts'), { childList: true });
    });

    await engine(
      '/lab/plug',
      plugDrive(7, { model: 'WD_BLACK SN770 1TB', serial: '22173T800457', size: 1000204886016 }),
    );
    try {
      await toast(
        page,
        'Drive change detected – the list will refresh when the running tests finish',
      ).waitFor(kSettle);
      await page.waitForResponse(isPresence);
      await page.waitForResponse(isPresence);
      assert.equal(scans.length, 0, 'no scan while the job runs');
      assert.deepEqual(
        await page.evaluate(() => window.shownToasts),
        ['Drive change detected – the list will refresh when the running tests finish'],
        'one notice',
      );

      jobRunning = false;
      await row(page, 7).waitFor(kSettle);
    } finally {
      await engine('/lab/unplug', { number: 7 });
    }
    await page.close();
  },
);

test(
  'a drive swapped into the same slot is selected without the old results',
  { timeout: kTimeout },
  async () => {
    const first = plugDrive(9, {
      model: 'Samsung SSD 970 EVO Plus 500GB',
      serial: 'S4EVNF0M123456',
      size: 500107862016,
    });
    const second = plugDrive(9, {
      model: 'KINGSTON SNV2S1000G',
      serial: '50026B7686A1B2C3',
      size: 1000204886016,
    });
    await engine('/lab/plug', first);
    try {
      const firstRecord = (await engine('/api/disks')).disks.find((drive) => drive.number === 9);
      // No test can run on the engine yet: the status answer carries a stored
      // read-test result for the first drive, as the engine keeps results, by
      // disk number with a copy of the drive record.
      const page = await openPage(browser.context, (tab) =>
        tab.route('**/api/status', async (route) => {
          const response = await route.fetch();
          const status = await response.json();
          status.results[9] = {
            disk: firstRecord,
            mode: 'quick',
            verdict: 'PASS',
            reasons: [],
            started: '2026-11-11T09:00:00Z',
            finished: '2026-11-11T09:05:00Z',
          };
          await route.fulfill({ response, json: status });
        }),
      );

      await row(page, 9).click();
      await page.locator('.result-list', { hasText: 'Read test' }).waitFor();
      assert.match(await row(page, 9).innerText(), /PASS/);

      // A different size, as the presence signature tells slots by number and size.
      await engine('/lab/unplug', { number: 9 });
      await engine('/lab/plug', second);
      await row(page, 9).filter({ hasText: second.model }).waitFor(kSettle);

      assert.equal(
        await selectedRow(page).getAttribute('data-number'),
        '9',
        'the new drive is selected',
      );
      await page.locator('.detail-title', { hasText: second.model }).waitFor();
      assert.match(
        await page.locator('#details .results').innerText(),
        /No tests have been run on this drive yet/,
      );
      assert.doesNotMatch(await row(page, 9).innerText(), /PASS/);
      await page.close();
    } finally {
      await engine('/lab/unplug', { number: 9 });
    }
  },
);

test(
  'refresh clears old results and reads the drives again, posting JSON',
  { timeout: kTimeout },
  async () => {
    const page = await openPage(browser.context);
    const posts = [];
    page.on('request', (request) => {
      if (request.method() !== 'POST') return;
      posts.push({
        path: new URL(request.url()).pathname,
        type: request.headers()['content-type'],
        body: request.postData(),
      });
    });

    const scanned = page.waitForResponse(
      (response) => new URL(response.url()).pathname === '/api/disks',
    );
    await page.getByRole('button', { name: '⟳ Refresh drives' }).click();
    await scanned;
    await page.getByRole('button', { name: '⟳ Refresh drives' }).waitFor();
    assert.deepEqual(posts, [{ path: '/api/clear', type: 'application/json', body: '{}' }]);
    await page.close();
  },
);

test(
  'a failed scan says why in place of the list; the next one recovers',
  { timeout: kTimeout },
  async () => {
    const page = await openPage(browser.context);
    await engine('/lab/faults', {
      name: 'no-drive-list',
      tool: 'powershell',
      script: 'drive-list',
      nth: 1,
      action: 'fail',
      error: 2,
    });

    await page.getByRole('button', { name: '⟳ Refresh drives' }).click();
    await page.locator('.list-error', { hasText: 'Could not list drives: ' }).waitFor();
    assert.equal(await page.locator('.drive-row').count(), 0);

    await page.getByRole('button', { name: '⟳ Refresh drives' }).click();
    await row(page, 0).waitFor();
    assert.equal(await page.locator('.list-error').count(), 0);
    await page.close();
  },
);

test('settings survive a reload', { timeout: kTimeout }, async () => {
  const page = await openPage(browser.context);
  const posts = [];
  page.on('request', (request) => {
    if (request.method() === 'POST') posts.push(request.headers()['content-type']);
  });
  const checkbox = page.locator('#auto-detect');
  assert.equal(await checkbox.isChecked(), true);
  await page.locator('#watch-state', { hasText: 'Watching for drive changes' }).waitFor();

  await checkbox.uncheck();
  await page.locator('#watch-state', { hasText: 'Auto-refresh off' }).waitFor();
  await page.locator('#save-notice', { hasText: '✓ Saved' }).waitFor();
  assert.equal((await engine('/api/settings')).autoDetect, false);

  await page.reload();
  await page.locator('.drive-row[data-number]').first().waitFor();
  await page.locator('#watch-state', { hasText: 'Auto-refresh off' }).waitFor();
  assert.equal(await checkbox.isChecked(), false);

  await checkbox.check();
  await page.locator('#save-notice', { hasText: '✓ Saved' }).waitFor();
  assert.equal((await engine('/api/settings')).autoDetect, true);
  assert.ok(
    posts.length > 0 && posts.every((type) => type === 'application/json'),
    JSON.stringify(posts),
  );
  await page.close();
});

test(
  'a page opened without the token asks to open Kelvarnite from its icon',
  { timeout: kTimeout },
  async () => {
    const stranger = await launch();
    try {
      const page = await stranger.context.newPage();
      await page.goto(`${kBase}/`);
      await page
        .locator('.message-text', { hasText: 'Open Kelvarnite from its icon or start it again' })
        .waitFor();
      assert.equal(await page.locator('.drive-row').count(), 0);
    } finally {
      await stranger.close();
    }
  },
);
