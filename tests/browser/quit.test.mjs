// Quit ends the program, so this runs after every other browser test;
// scripts/browser-tests.sh then checks that the process has ended.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launch, openPage } from './browser.mjs';

test('Quit shows the closed message', { timeout: 60_000 }, async () => {
  const browser = await launch();
  try {
    const page = await openPage(browser.context);
    await page.getByRole('button', { name: 'Quit' }).click();
    await page
      .locator('.message-text', { hasText: 'Kelvarnite has closed. You can close this tab.' })
      .waitFor();
    assert.equal(await page.locator('#drive-list').count(), 0, 'the page was replaced');
  } finally {
    await browser.close();
  }
});
