// Finishes the page in SITE (where the build put quietroom.js, .wasm and .data): copies the page,
// its manifest and the service worker in, makes the icons from the game's own drawing, and names
// the service worker's cache after the files' contents, so every new build is a new offline copy.
//
//   node src/app/web/tools/finish_site.js SITE [NODE_MODULES]
//
// The icons: the page itself, in headless Chromium (puppeteer-core from NODE_MODULES), on a
// fresh profile; once the first visit's rules are closed, a square of the room around the
// sleeping boss is taken at 512 and 192 pixels. Without puppeteer-core or Chromium the icons are
// left out (the page still works; it only installs without a picture) and a line says so.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('./serve');
const browser = require('./browser');

const site = path.resolve(process.argv[2] || '');
const modules = process.argv[3] || '';
const pageDir = path.join(__dirname, '..', 'page');

for (const f of ['quietroom.js', 'quietroom.wasm', 'quietroom.data']) {
  if (!fs.existsSync(path.join(site, f))) {
    console.error(`finish_site: ${f} missing in ${site}: build the web host first`);
    process.exit(1);
  }
}
for (const f of ['index.html', 'manifest.webmanifest']) {
  fs.copyFileSync(path.join(pageDir, f), path.join(site, f));
}

async function makeIcons() {
  let puppeteer;
  try {
    puppeteer = browser.loadPuppeteer(modules);
    browser.chromiumPath();
  } catch (e) {
    console.warn(`finish_site: no icons (${e.message})`);
    return false;
  }
  const server = await serve(site, '127.0.0.1', 0);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qr-icons-'));
  const b = await browser.launch(puppeteer, profile);
  try {
    const page = await b.newPage();
    await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
    await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.quietroom && window.quietroom.scene() === 'Menu', { timeout: 30000 });
    // The first visit's rules cover the room: closed as a player closes them.
    await page.waitForFunction(() => { const b = window.quietroom.probe('ExitRulesPan'); return b && b.shown; }, { timeout: 10000 });
    const close = await page.evaluate(() => window.quietroom.probe('ExitRulesPan'));
    await page.mouse.click(close.x, close.y);
    await page.waitForFunction(() => !window.quietroom.probe('ExitRulesPan').shown, { timeout: 10000 });
    await new Promise((r) => setTimeout(r, 300));
    // The desk with the boss at it, the clock above: the middle of the room.
    const square = { x: 110, y: 260, width: 320, height: 320 };
    for (const size of [512, 192]) {
      await page.screenshot({ path: path.join(site, `icon-${size}.png`), clip: { ...square, scale: size / square.width } });
    }
    return true;
  } finally {
    await b.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

function writeServiceWorker(withIcons) {
  const files = ['index.html', 'manifest.webmanifest', 'quietroom.js', 'quietroom.wasm', 'quietroom.data'];
  if (withIcons) {
    files.push('icon-192.png', 'icon-512.png');
  }
  const hash = crypto.createHash('sha256');
  for (const f of files) {
    hash.update(f);
    hash.update(fs.readFileSync(path.join(site, f)));
  }
  const version = hash.digest('hex').slice(0, 16);
  const list = JSON.stringify(['./', ...files]);
  const text = fs.readFileSync(path.join(pageDir, 'sw.js.in'), 'utf8').replace('@VERSION@', version).replace('@FILES@', list);
  fs.writeFileSync(path.join(site, 'sw.js'), text);
  return version;
}

makeIcons().then((icons) => {
  const version = writeServiceWorker(icons);
  console.log(`finish_site: ${site} ready (offline copy ${version}${icons ? ', icons made' : ', no icons'})`);
}, (e) => {
  console.error(`finish_site: the icons could not be made: ${e.stack || e}`);
  writeServiceWorker(false);
  process.exit(1);
});
