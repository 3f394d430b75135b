// The partitions panel and the complete drive information against the real
// engine on the lab's demo machine. The engine does not read partition maps
// yet: the drive list answer gets hand-made maps for two drives, the way the
// engine will send them, and none for the others.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { brandModel, formatPartitionSize } from '../../src/ui/page/format.js';
import { engine, kBase, launch, openPage, row, selectedRow, toast } from './browser.mjs';

const kTimeout = 60_000;
const MiB = 2 ** 20;
const GiB = 2 ** 30;

let browser;
let demoDisks;

before(async () => {
  browser = await launch();
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: kBase });
  demoDisks = (await engine('/api/disks')).disks;
});

after(async () => {
  await browser?.close();
});

function gptMap(size, gap) {
  const firstEnd = MiB + 100 * GiB;
  const secondStart = firstEnd + gap;
  return {
    scheme: 'GPT',
    diskId: '3F2A6C1E-0B7D-4E55-9C1A-2B3C4D5E6F70',
    origin: 'Windows',
    originWhy: ['NTFS partition – Windows data drive'],
    freeBytes: 0,
    parts: [
      {
        index: 1,
        start: MiB,
        size: 100 * GiB,
        typeId: 'EBD0A0A2-B9E5-4433-87C0-68B6B72699C7',
        typeName: 'Basic data',
        fs: 'NTFS',
        winFs: 'NTFS',
        label: 'Photos',
        letter: 'P',
        os: 'Windows',
        readable: true,
        free: 40 * GiB,
      },
      {
        index: 2,
        start: secondStart,
        size: size - secondStart,
        typeId: '0FC63DAF-8483-4772-8E79-3D69D8477DE4',
        typeName: 'Linux filesystem',
        fs: 'ext4',
        os: 'Linux',
        readable: false,
      },
    ],
    installed: [],
    bootEntries: [],
  };
}

// Drive 1 gets two partitions exactly 8 MiB apart, drive 2 two that are one
// byte further apart; the other drives come without a map.
function withMaps(disks) {
  return disks.map((drive) => {
    const { partMap, ...rest } = drive;
    if (drive.number === 1) return { ...rest, partMap: gptMap(drive.size, 8 * MiB) };
    if (drive.number === 2) return { ...rest, partMap: gptMap(drive.size, 8 * MiB + 1) };
    return rest;
  });
}

async function openWithMaps(verify) {
  return openPage(browser.context, async (tab) => {
    await tab.route('**/api/disks', async (route) => {
      const response = await route.fetch();
      const list = await response.json();
      await route.fulfill({ response, json: { ...list, disks: withMaps(list.disks) } });
    });
    await tab.route((url) => url.pathname === '/api/verify', verify);
  });
}

function diskLine(page, number) {
  return page.locator(`.partitions .disk-line[data-number="${number}"]`);
}

test(
  'all disks are drawn, gaps above 8 MiB are unallocated, and a click selects a disk',
  { timeout: kTimeout },
  async () => {
    const page = await openWithMaps((route) =>
      route.fulfill({ status: 404, json: { error: 'not found' } }),
    );
    const panel = page.locator('.partitions');
    await panel.locator('.identity-state.bad').waitFor();
    assert.equal(
      await panel.locator('.identity-state').innerText(),
      '✖ Identity check FAILED – refresh before changing anything',
    );

    assert.equal(await page.locator('.partitions .disk-line').count(), demoDisks.length);
    for (const drive of demoDisks) {
      const line = diskLine(page, drive.number);
      assert.match(
        await line.locator('.disk-box').innerText(),
        new RegExp(`^Disk ${drive.number}\\n`),
      );
      const blocks = line.locator('.disk-block');
      if (drive.number === 1) {
        assert.deepEqual(await blocks.locator('.block-name').allInnerTexts(), [
          'Photos (P:)',
          '(Disk 1 partition 2) · Linux',
        ]);
      } else if (drive.number === 2) {
        assert.deepEqual(await blocks.locator('.block-name').allInnerTexts(), [
          'Photos (P:)',
          'Unallocated',
          '(Disk 2 partition 2) · Linux',
        ]);
      } else {
        assert.deepEqual(await blocks.allInnerTexts(), [await blocks.first().innerText()]);
        assert.match(await blocks.first().innerText(), /^Unknown\n/);
      }
    }

    await diskLine(page, 2).click();
    await page.locator('.partitions .disk-line.selected[data-number="2"]').waitFor();
    assert.equal(await selectedRow(page).getAttribute('data-number'), '2');
    assert.match(await diskLine(page, 2).innerText(), /SELECTED/);
    const table = page.locator('.partitions .volume-table tbody tr');
    assert.equal(await table.count(), 3);
    assert.match(await table.nth(1).innerText(), /^Unallocated/);
    assert.match(await table.nth(2).innerText(), /Windows can't read it/);
    assert.equal(
      await page.locator('.partitions .scheme-line').innerText(),
      'GPT partition table · partition table ID 3F2A6C1E-0B7D-4E55-9C1A-2B3C4D5E6F70',
    );

    // A drive without a map says so instead of the volume table.
    await diskLine(page, 3).click();
    await page
      .locator('.partitions .no-layout', { hasText: 'Partition information not available.' })
      .waitFor();
    assert.equal(await page.locator('.partitions .volume-table').count(), 0);
    await page.close();
  },
);

test(
  'the identity is verified once per drive and shown with what the hardware reported',
  { timeout: kTimeout },
  async () => {
    const asked = [];
    const page = await openWithMaps((route) => {
      const url = new URL(route.request().url());
      asked.push(url.searchParams.get('fp'));
      const number = Number(url.searchParams.get('disk'));
      const drive = demoDisks.find((candidate) => candidate.number === number);
      return route.fulfill({
        json: {
          ok: true,
          disk: number,
          checks: [
            { name: 'Serial (device)', expected: drive.serial, found: drive.serial, ok: true },
            { name: 'Capacity', expected: String(drive.size), found: String(drive.size), ok: true },
          ],
        },
      });
    });
    const state = page.locator('.partitions .identity-state');
    const verified = page.locator('.partitions .identity-state.good');
    await verified.waitFor();
    assert.match(
      await state.innerText(),
      /^✔ Identity verified on the hardware \d{1,2}:\d{2}:\d{2}\s(AM|PM)$/,
    );
    const number = Number(await selectedRow(page).getAttribute('data-number'));
    const drive = demoDisks.find((candidate) => candidate.number === number);
    assert.equal(
      await state.getAttribute('title'),
      `Serial (device): ${drive.serial}\nCapacity: ${drive.size}`,
    );
    assert.deepEqual(asked, [`${drive.number}|${drive.serial}|${drive.size}|${drive.model}`]);

    // Back on a drive checked less than a minute ago: no new request. Only
    // drives with a partition map are checked, so the other one has one too.
    const other = withMaps(demoDisks).find(
      (candidate) => candidate.number !== number && candidate.partMap,
    );
    await row(page, other.number).click();
    await page.locator(`.partitions .disk-line.selected[data-number="${other.number}"]`).waitFor();
    await verified.waitFor();
    await row(page, number).click();
    await page.locator(`.partitions .disk-line.selected[data-number="${number}"]`).waitFor();
    await verified.waitFor();
    assert.equal(asked.length, 2, JSON.stringify(asked));
    await page.close();
  },
);

test(
  'copy all as text puts the drive information on the clipboard',
  { timeout: kTimeout },
  async () => {
    const page = await openWithMaps((route) => route.fulfill({ status: 404, json: {} }));
    await diskLine(page, 2).click();
    const panel = page.locator('.drive-info');
    await page.locator('.partitions .disk-line.selected[data-number="2"]').waitFor();
    const drive = demoDisks.find((candidate) => candidate.number === 2);
    const secondSize = drive.size - (MiB + 100 * GiB + 8 * MiB + 1);
    assert.equal(await panel.locator('svg.form-drawing').count(), 1);
    assert.equal(
      await panel.locator('figcaption a').getAttribute('href'),
      `https://www.google.com/search?tbm=isch&q=${encodeURIComponent(brandModel(drive, {}))}`,
    );

    await panel.getByRole('button', { name: 'Copy all as text' }).click();
    await toast(page, 'Drive information copied').waitFor();
    const text = await page.evaluate(() => navigator.clipboard.readText());
    const lines = text.split('\n');
    assert.equal(lines[0], `${brandModel(drive, {})} – 2 TB`);
    assert.equal(lines[1], '');
    assert.equal(lines[2], 'IDENTITY');
    assert.ok(lines.includes(`  Serial number: ${drive.serial}`), text);
    assert.deepEqual(lines.slice(lines.indexOf('PARTITIONS')), [
      'PARTITIONS',
      '  1. Basic data · NTFS · Photos · 100.00 GB · P:',
      `  2. Linux filesystem · ext4 · ${formatPartitionSize(secondSize)}`,
    ]);

    // A browser that refuses the clipboard is named as the reason.
    await page.evaluate(() => {
      navigator.clipboard.writeText = () => Promise.reject(new DOMException('denied'));
    });
    await panel.getByRole('button', { name: 'Copy all as text' }).click();
    await toast(page, 'Could not copy – your browser blocked it').waitFor();
    await page.close();
  },
);
