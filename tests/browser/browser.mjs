// Shared pieces of the browser tests: Chromium from the system driven by
// playwright-core, and the engine under test. scripts/browser-tests.sh starts
// the engine and hands its address over in the environment:
//   KEL_URL    the address the program printed (with its token)
//   KEL_BASE   the same without path and query
//   KEL_TOKEN  the token, sent by scripts in the X-Kelvarnite-Token header

import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { chromium } from 'playwright-core';

export const kUrl = requireEnv('KEL_URL');
export const kBase = requireEnv('KEL_BASE');
export const kToken = process.env.KEL_TOKEN ?? '';

function requireEnv(name) {
  const value = process.env[name];
  if (!value)
    throw new Error(`${name} is not set: run the browser tests through scripts/browser-tests.sh`);
  return value;
}

const kChromiumFlags = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// A browser with a profile of its own (no cookie of an earlier test), closed
// and removed by close().
export async function launch({ viewport = { width: 1280, height: 860 } } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'kel-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.KEL_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: kChromiumFlags,
    viewport,
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A new tab opened the way the program opens it, with the drive list drawn.
// `prepare` runs before the page loads (to route requests, for example).
export async function openPage(context, prepare = async () => {}) {
  const page = await context.newPage();
  await prepare(page);
  await page.goto(kUrl);
  await page.locator('.drive-row[data-number]').first().waitFor();
  return page;
}

// Talks to the engine as a script does: with the token header, JSON bodies.
export async function engine(path, body = undefined) {
  const response = await fetch(kBase + path, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { 'X-Kelvarnite-Token': kToken, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${path}: ${response.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

export function row(page, number) {
  return page.locator(`.drive-row[data-number="${number}"]`);
}

export function selectedRow(page) {
  return page.locator('.drive-row.selected');
}

export function toast(page, text) {
  return page.locator('.toast', { hasText: text });
}
