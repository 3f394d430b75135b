// The README's picture of the page: the bench of a dozen drives
// (bench-scenario.json) as a user sees it after the start.
//   node tests/browser/screenshot.mjs OUTPUT.png   (run by scripts/browser-tests.sh --screenshot)

import { launch, openPage } from './browser.mjs';

const output = process.argv[2];
if (!output) throw new Error('usage: screenshot.mjs OUTPUT.png');

const browser = await launch({ viewport: { width: 1440, height: 900 } });
try {
  const page = await openPage(browser.context);
  await page.locator('.drive-row[data-number="11"]').waitFor();
  await page.locator('.drive-row.selected').waitFor();
  // Chromium renders before the web fonts of the system settle; wait for them.
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: output });
  console.log(`wrote ${output}`);
} finally {
  await browser.close();
}
