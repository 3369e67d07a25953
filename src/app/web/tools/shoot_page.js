// The README's picture of the page (docs/web.png): the menu as a phone shows it on a first visit
// once the rules are closed, in headless Chromium with touch, 360x800 CSS pixels (9:20) at two
// device pixels each (a 720x1600 picture; at the phone's own 3 the file would be twice as big
// for no more that a reader sees).
//
//   scripts/web --build-only && node src/app/web/tools/shoot_page.js build-web/build/site build-web/node_modules docs/web.png
'use strict';

const path = require('path');
const { serve } = require('./serve');
const browser = require('./browser');

const [site, modules, out] = process.argv.slice(2);
if (!site || !modules || !out) {
  console.error('usage: shoot_page.js SITE NODE_MODULES OUT.png');
  process.exit(2);
}
const puppeteer = browser.loadPuppeteer(modules);
const { sleep } = browser;
const until = (what, fn) => browser.until(what, fn, 20000);

async function main() {
  const server = await serve(site, '127.0.0.1', 0);
  try {
    await browser.withFreshBrowser(puppeteer, 'qr-shot-', async (b) => {
      const page = await b.newPage();
      await page.setViewport({ ...browser.kPhone, deviceScaleFactor: 2 });
      // The same seed every time: the menu's room as the shot has it.
      await page.goto(`http://127.0.0.1:${server.address().port}/?seed=4`, { waitUntil: 'load' });
      const rules = await until('the rules', () => page.evaluate(() => {
        const p = window.quietroom && window.quietroom.probe('ExitRulesPan');
        return p && p.shown && p.pressable ? p : null;
      }));
      await page.touchscreen.tap(rules.x, rules.y);
      await until('the rules to close', () => page.evaluate(() => !window.quietroom.probe('ExitRulesPan').shown));
      await sleep(600);  // the panel's fade
      await page.screenshot({ type: 'png', path: path.resolve(out) });
    });
  } finally {
    server.close();
  }
  console.log(`shoot_page: ${out}`);
}

main().catch((e) => {
  console.error(`shoot_page: ${e.stack || e}`);
  process.exit(1);
});
