// The Test column against the real engine: a read test from its first step
// to its verdict, a cancelled scan, a drive that stops answering, and the
// boot-drive lock.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';

import { readReasons, readTiles, readVerdictWords } from '../../src/ui/page/read_result.js';
import { engine, launch, openPage, row } from './browser.mjs';

const kTimeout = 50_000;
const kVerdictWait = { timeout: 40_000 };

// A small flash drive in a free slot of the demo machine, fast enough for a
// quick test in seconds and slow enough that a full scan can be cancelled.
const kStick = {
  number: 14,
  bus: 'USB',
  model: 'Generic Flash Disk USB Device',
  serial: '5C0E7A19',
  firmware: '1.00',
  size: 1073741824,
  removable: true,
  medium: { speed: { outerMBps: 600, accessMs: 0.1 } },
  partitionStyle: 'MBR',
  partitions: [
    {
      type: 'FAT32 XINT13',
      offset: 1048576,
      size: 1072693248,
      letter: 'K',
      fs: 'FAT32',
      label: 'STICK',
      free: 1071644672,
    },
  ],
  descriptor: { vendor: 'Generic', product: 'Flash Disk', revision: '1.00', serial: '5C0E7A19' },
  parents: [
    {
      instanceId: 'USB\\VID_058F&PID_6387\\5C0E7A19',
      description: 'USB Mass Storage Device',
      service: 'USBSTOR',
      busReportedDesc: 'Mass Storage',
      address: 6,
    },
    { instanceId: 'USB\\ROOT_HUB30\\4&1C3A3B0&0&0', hub: true },
  ],
};

// The program under test runs from a folder it may write to, so its data
// folder is its own folder; a copy of it serves the stall scenario.
async function programFile() {
  if (process.env.KEL_PROGRAM) return process.env.KEL_PROGRAM;
  const { dataDir } = await engine('/api/disks');
  const name = readdirSync(dataDir).find((file) => /^kelvarnite(\.exe)?$/i.test(file));
  if (!name) throw new Error(`no program in ${dataDir}; set KEL_PROGRAM`);
  return join(dataDir, name);
}

let browser;
let programCopySource;

before(async () => {
  [browser, programCopySource] = await Promise.all([launch(), programFile()]);
  await engine('/lab/plug', kStick);
});

after(async () => {
  await browser?.close();
  await engine('/lab/unplug', { number: kStick.number });
});

async function testColumnOf(page, number) {
  await row(page, number).click();
  const column = page.locator('.test-column');
  await page.locator(`.drive-row.selected[data-number="${number}"]`).waitFor();
  return column;
}

// The result box as the user reads it, and as the engine's record says it
// should read.
async function shownResult(column) {
  return {
    verdict: await column.locator('.read-verdict').textContent(),
    reasons: await column.locator('.read-reasons li').allTextContents(),
    tiles: await column
      .locator('.read-tile')
      .evaluateAll((tiles) =>
        tiles.map((tile) => [
          tile.querySelector('dt').textContent,
          tile.querySelector('dd').textContent,
        ]),
      ),
  };
}

function expectedResult(record) {
  return {
    verdict: readVerdictWords(record.verdict).text,
    reasons: readReasons(record),
    tiles: readTiles(record),
  };
}

function barValue(job) {
  return job.locator('.bar').getAttribute('aria-valuenow').then(Number);
}

test(
  'a quick test walks through its steps to the verdict and its figures',
  { timeout: kTimeout },
  async () => {
    const page = await openPage(browser.context);
    const column = await testColumnOf(page, kStick.number);
    const posts = [];
    page.on('request', (request) => {
      if (new URL(request.url()).pathname === '/api/test') posts.push(request.postDataJSON());
    });

    await column.getByRole('button', { name: 'Quick test' }).click();
    const job = column.locator('.job');
    await job.waitFor();
    assert.deepEqual(posts, [
      { disk: 14, mode: 'quick', fp: '14|5C0E7A19|1073741824|Generic Flash Disk USB Device' },
    ]);
    assert.ok(await column.getByRole('button', { name: 'Quick test' }).isDisabled());
    const badgeLine = /^Quick test · Disk 14 · \d+% · \d+:\d\d$/;
    await page.locator('#jobs-badge .jobs-badge-line', { hasText: badgeLine }).waitFor();

    const firstValue = await barValue(job);
    // One look at the box once the scan step is current: the job may end
    // right after it.
    const scanning = await page.waitForFunction(() => {
      const box = document.querySelector('.test-column .job');
      const active = box?.querySelector('.job-step.active')?.textContent ?? '';
      if (!active.includes('Surface scan (sampled)')) return null;
      return {
        done: [...box.querySelectorAll('.job-step.done')].map((step) => step.textContent),
        phase: box.querySelector('.job-phase').textContent,
        bar: Number(box.querySelector('.bar').getAttribute('aria-valuenow')),
      };
    });
    const seen = await scanning.jsonValue();
    assert.deepEqual(seen.done, ['✓Sequential read', '✓Random 4K']);
    assert.match(seen.phase, /^Surface sample scan — /);
    // The scan starts at 40 %.
    assert.ok(seen.bar >= 40 && seen.bar > firstValue, `the bar moved: ${firstValue}, ${seen.bar}`);

    await column.locator('.read-result').waitFor(kVerdictWait);
    const record = (await engine('/api/status')).results[kStick.number];
    assert.equal(record.mode, 'quick');
    assert.deepEqual(await shownResult(column), expectedResult(record));
    await page.locator('#jobs-badge').waitFor({ state: 'hidden' });
    assert.ok(await column.getByRole('button', { name: 'Quick test' }).isEnabled());
    await page.close();
  },
);

test(
  'a full scan asks first; cancelled, it reads "Test incomplete"',
  { timeout: kTimeout },
  async () => {
    const page = await openPage(browser.context);
    const column = await testColumnOf(page, kStick.number);
    const questions = [];
    page.on('dialog', (dialog) => {
      questions.push(dialog.message());
      dialog.accept();
    });

    await column.getByRole('button', { name: 'Full surface scan' }).click();
    const job = column.locator('.job');
    await job.waitFor();
    assert.deepEqual(questions, [
      'A full surface scan reads every sector of 1 GB. This can take a long time. Start it?',
    ]);
    assert.equal(await column.locator('.read-result').count(), 0, 'no old result while it runs');

    // Another drive selected, the badge leads back to the job.
    await row(page, 1).click();
    await page.locator('.drive-row.selected[data-number="1"]').waitFor();
    await job.waitFor({ state: 'detached' });
    await page
      .locator('#jobs-badge .jobs-badge-line', { hasText: 'Full scan · Disk 14' })
      .click();
    await page.locator(`.drive-row.selected[data-number="${kStick.number}"]`).waitFor();
    await job.getByRole('button', { name: 'Cancel' }).click();

    await column.locator('.read-verdict', { hasText: 'Test incomplete' }).waitFor(kVerdictWait);
    const record = (await engine('/api/status')).results[kStick.number];
    assert.equal(record.mode, 'full');
    assert.deepEqual(await shownResult(column), expectedResult(record));
    assert.ok((await shownResult(column)).reasons.includes('Test was cancelled'));
    await page.close();
  },
);

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A second copy of the program on a lab scenario of its own, with data and
// temporary folders of its own; stop() quits it and removes them.
async function startOwnCopy(scenario) {
  const work = mkdtempSync(join(tmpdir(), 'kel-own-'));
  for (const folder of ['tmp', 'data', 'Kelvarnite']) mkdirSync(join(work, folder));
  const program = join(work, 'Kelvarnite', 'kelvarnite');
  copyFileSync(programCopySource, program);
  const child = spawn(
    program,
    ['--lab', scenario, '--no-browser', '--port', String(await freePort())],
    {
      env: { ...process.env, TMPDIR: join(work, 'tmp'), XDG_DATA_HOME: join(work, 'data') },
      stdio: ['ignore', 'pipe', 'inherit'],
    },
  );
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const url = await new Promise((resolve, reject) => {
    let output = '';
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const served = /^Kelvarnite is serving (\S+)/.exec(output);
      if (served) resolve(served[1]);
    });
    child.once('exit', (code) => reject(new Error(`the copy ended (${code}) before serving`)));
  });
  const base = url.replace(/\/?\?.*$/, '');
  const token = new URL(url).searchParams.get('token') ?? '';
  const call = async (path, body) => {
    const response = await fetch(base + path, {
      method: 'POST',
      headers: { 'X-Kelvarnite-Token': token, 'Content-Type': 'application/json' },
      body: JSON.stringify(body ?? {}),
    });
    if (!response.ok) throw new Error(`${path}: ${response.status} ${await response.text()}`);
  };
  return {
    url,
    call,
    async stop() {
      try {
        await call('/lab/release');
        await call('/api/quit');
      } catch {
        child.kill();
      }
      await exited;
      rmSync(work, { recursive: true, force: true });
    },
  };
}

test(
  'a drive that stops answering turns the display amber and ends with the watchdog failure',
  { timeout: kTimeout },
  async () => {
    // The watchdog gives up after 45 s of the engine's clock: the copy's lab
    // runs twenty times faster than real time.
    const copy = await startOwnCopy(fileURLToPath(new URL('stall-scenario.json', import.meta.url)));
    // A browser of its own: the copy's session cookie would replace the
    // main program's, as cookies do not tell ports apart.
    const ownBrowser = await launch();
    try {
      const page = await ownBrowser.context.newPage();
      await page.goto(copy.url);
      const column = await testColumnOf(page, 1);
      await copy.call('/lab/faults', {
        name: 'stuck',
        disk: 1,
        on: 'read',
        fromNth: 5,
        action: 'hang',
      });

      await column.getByRole('button', { name: 'Quick test' }).click();
      const stalledPhase = await page.waitForFunction(
        () => document.querySelector('.test-column .job.stalled .job-phase')?.textContent,
      );
      assert.match(await stalledPhase.jsonValue(), /Waiting for the drive/);

      await column.locator('.read-verdict', { hasText: '✖ Failed' }).waitFor(kVerdictWait);
      assert.deepEqual(await column.locator('.read-reasons li').allTextContents(), [
        'Drive stopped responding during the read test (no reply for 45 seconds) – do not resell',
      ]);
      assert.equal(await column.locator('.job').count(), 0);
    } finally {
      await ownBrowser.close();
      await copy.stop();
    }
  },
);

test(
  'the boot drive is locked until the user types UNLOCK, and can be locked again',
  { timeout: kTimeout },
  async () => {
    const page = await openPage(browser.context);
    const column = await testColumnOf(page, 0);
    const readButtons = [
      column.getByRole('button', { name: 'Quick test' }),
      column.getByRole('button', { name: 'Full surface scan' }),
    ];
    const lockPosts = [];
    page.on('request', (request) => {
      if (new URL(request.url()).pathname === '/api/lock') lockPosts.push(request.postDataJSON());
    });
    const disk0 = (await engine('/api/disks')).disks.find((drive) => drive.number === 0);
    const fp = `0|${disk0.serial}|${disk0.size}|${disk0.model}`;

    await column.locator('.lock-box', { hasText: '🔒 Boot drive – protected' }).waitFor();
    for (const button of readButtons) assert.ok(await button.isDisabled());

    const prompts = [];
    page.once('dialog', (dialog) => {
      prompts.push(dialog.type());
      dialog.accept('unlock');
    });
    await column.getByRole('button', { name: 'Unlock for this session…' }).click();
    await column
      .locator('.lock-box', { hasText: '🔓 Boot drive – unlocked for this session' })
      .waitFor();
    assert.deepEqual(prompts, ['prompt']);
    for (const button of readButtons) assert.ok(await button.isEnabled());
    assert.match(await row(page, 0).innerText(), /🔓 BOOT DRIVE · UNLOCKED/);

    await column.getByRole('button', { name: 'Lock it again' }).click();
    await column.locator('.lock-box', { hasText: '🔒 Boot drive – protected' }).waitFor();
    for (const button of readButtons) assert.ok(await button.isDisabled());
    assert.deepEqual(lockPosts, [
      { disk: 0, unlock: true, confirm: 'UNLOCK', fp },
      { disk: 0, unlock: false, confirm: '', fp },
    ]);
    await page.close();
  },
);
