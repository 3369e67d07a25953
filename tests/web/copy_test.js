// A copy of the room between the page and the native game, in headless Chromium, every step by a
// touch where the game draws its button: the page's Save a copy is caught as a download (the
// DevTools protocol's Browser.setDownloadBehavior, into a folder of this test) and loaded by the
// native game headless (--load-copy), whose save then holds exactly those bytes; a save the native
// game wrote is handed to the page's Load a copy through the file chooser, the question answered
// yes, the purse shown, and downloaded again byte for byte; a 2 MiB file and one that is no save
// are refused with their reason on screen and nothing changed (the purse, and the next copy's
// bytes); and after a reload the page still holds the loaded copy.
//
//   node tests/web/copy_test.js SITE NODE_MODULES WORK_DIR QUIETROOM
//
// SITE is the finished page (scripts/web --build-only --out DIR puts it in DIR/build/site),
// NODE_MODULES holds puppeteer-core, WORK_DIR receives the profile, the downloads and the native
// game's folders, QUIETROOM is the native game.
'use strict';

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { serve } = require('../../src/app/web/tools/serve');
const browser = require('../../src/app/web/tools/browser');

const [siteArg, modulesArg, workArg, quietroomArg] = process.argv.slice(2);
if (!siteArg || !modulesArg || !workArg || !quietroomArg) {
  console.error('usage: copy_test.js SITE NODE_MODULES WORK_DIR QUIETROOM');
  process.exit(2);
}
const site = path.resolve(siteArg);
const work = path.resolve(workArg);
const quietroom = path.resolve(quietroomArg);
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });

const puppeteer = browser.loadPuppeteer(modulesArg);
const started = Date.now();
const kRunLimitMs = 180000;
const { until } = browser;

function step(text) {
  console.log(`[${((Date.now() - started) / 1000).toFixed(1)} s] ${text}`);
}
function check(ok, what) {
  if (!ok) {
    throw new Error(`check failed: ${what}`);
  }
  step(`ok: ${what}`);
}

let lines = [];
const probe = (page, operation) => page.evaluate((o) => window.quietroom.probe(o, ''), operation);
const object = (page, name) => page.evaluate((n) => window.quietroom.object(n), name);
const sceneOf = (page) => page.evaluate(() => (window.quietroom ? window.quietroom.scene() : ''));

async function tapButton(page, operation) {
  const b = await until(`${operation} to show`, async () => {
    const p = await probe(page, operation);
    return p && p.shown && p.pressable ? p : null;
  });
  await page.touchscreen.tap(b.x, b.y);
}

async function openPage(b, url) {
  const page = await b.newPage();
  await page.setViewport(browser.kPhone);
  lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
  await page.goto(url, { waitUntil: 'load' });
  await until('the menu', async () => (await sceneOf(page)) === 'Menu', 30000);
  return page;
}

async function purse(page) {
  return (await object(page, 'Coins')).text;
}

async function shownText(page, name) {
  const o = await object(page, name);
  return o && o.shown ? o.text : null;
}

// Save a copy, caught as a download in a folder of its own; its bytes.
let downloads = 0;
async function saveACopy(page) {
  const folder = path.join(work, `download-${++downloads}`);
  fs.mkdirSync(folder);
  const cdp = await page.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
  await tapButton(page, 'Settings');
  await tapButton(page, 'SaveACopy');
  const file = await until('the copy to be downloaded', () => {
    const names = fs.readdirSync(folder).filter((n) => !n.endsWith('.crdownload'));
    return names.length === 1 ? path.join(folder, names[0]) : null;
  });
  await cdp.detach();
  const note = await until('the copy\'s note', () => shownText(page, 'CopyNoteText'));
  check(/^quietroom-\d{4}-\d{2}-\d{2}\.sav$/.test(path.basename(file)), `the copy is named after the day: ${path.basename(file)}`);
  check(note.replace(/\n/g, '').includes(path.basename(file)), `the note names it: "${note}"`);
  await tapButton(page, 'CloseCopyNote');
  await tapButton(page, 'CloseSettings');
  return fs.readFileSync(file);
}

// Load a copy with `file` picked in the chooser; the note or the question that follows.
async function loadACopy(page, file) {
  await tapButton(page, 'Settings');
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), tapButton(page, 'LoadACopy')]);
  await chooser.accept([file]);
  return until('the copy to be taken up', async () => {
    const ask = await object(page, 'CopyAskPan');
    if (ask.shown) {
      return 'asked';
    }
    return shownText(page, 'CopyNoteText');
  });
}

function native(args) {
  return execFileSync(quietroom, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

async function main() {
  const server = await serve(site, '127.0.0.1', 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = path.join(work, 'profile');
  let b = await browser.launch(puppeteer, profile);
  try {
    let page = await openPage(b, url);
    await tapButton(page, 'ExitRulesPan');

    // The page's copy, loaded by the native game.
    const pageCopy = await saveACopy(page);
    const pageCopyFile = path.join(work, 'from-the-page.sav');
    fs.writeFileSync(pageCopyFile, pageCopy);
    const onPage = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/save/progress.sav'))));
    check(pageCopy.equals(onPage), `the page's copy is its save file as it is (${pageCopy.length} bytes)`);
    const nativeDir = path.join(work, 'native');
    native(['--headless', '--data-dir', nativeDir, '--load-copy', pageCopyFile]);
    check(fs.readFileSync(path.join(nativeDir, 'progress.sav')).equals(pageCopy),
          'the native game loaded the page\'s copy: its save holds the same bytes');
    check(fs.existsSync(path.join(nativeDir, 'progress.sav.before-load')), 'the native game kept its old save beside it');

    // A save the native game wrote, loaded on the page.
    const text = native(['--print-save', path.join(nativeDir, 'progress.sav')]).trim();
    fs.writeFileSync(path.join(work, 'rich.json'), text.replace(/"coins":\d+/, '"coins":5000'));
    const nativeSave = path.join(work, 'from-the-window.sav');
    native(['--write-save', path.join(work, 'rich.json'), nativeSave]);
    check(await loadACopy(page, nativeSave) === 'asked', 'a good copy brings up the question');
    const question = await object(page, 'CopyAskTitle');
    check(question.text === 'Replace this room\'s progress with the copy?', `the question: "${question.text}"`);
    await tapButton(page, 'ConfirmLoadCopy');
    await until('the copy\'s purse on the menu', async () => (await purse(page)) === '5000');
    check(true, 'the menu shows the copy\'s purse, 5000');
    const again = await saveACopy(page);
    check(again.equals(fs.readFileSync(nativeSave)), 'downloaded again, the copy is the native save byte for byte');
    const before = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/save/progress.sav.before-load'))));
    check(before.equals(onPage), 'the page kept its old save as progress.sav.before-load');

    // Files that are no copy: refused, and nothing changes.
    const huge = path.join(work, 'huge.sav');
    fs.writeFileSync(huge, Buffer.alloc(2 * 1024 * 1024, 0x20));
    const junk = path.join(work, 'junk.sav');
    fs.writeFileSync(junk, 'this is not a save of the game');
    for (const [file, reason] of [[huge, /larger than 1 MiB/], [junk, /not a Quiet Room save/]]) {
      const note = await loadACopy(page, file);
      check(note !== 'asked' && reason.test(note.replace(/\n/g, ' ')) && /Nothing was changed/.test(note.replace(/\n/g, ' ')),
            `${path.basename(file)} is refused: "${note.replace(/\n/g, ' ')}"`);
      await tapButton(page, 'CloseCopyNote');
      await tapButton(page, 'CloseSettings');
      check((await purse(page)) === '5000', `after ${path.basename(file)} the purse is as it was`);
    }
    const after = await saveACopy(page);
    check(after.equals(again), 'the save after the refusals is the one before them, byte for byte');

    // The loaded copy is the page's record from now on.
    await until('the save to reach the browser\'s storage', () => page.evaluate(() => !window.quietroom.flushing()));
    await page.reload({ waitUntil: 'load' });
    await until('the menu after the reload', async () => (await sceneOf(page)) === 'Menu', 30000);
    await until('the purse after the reload', async () => (await purse(page)) === '5000');
    check(true, 'after a reload the page still holds the copy\'s purse');
    const problems = lines.filter((l) => /pageerror/.test(l));
    check(problems.length === 0, `no page errors (${problems.join('; ')})`);
  } finally {
    await b.close();
    server.close();
  }
}

const limit = setTimeout(() => {
  console.error(`copy test: over ${kRunLimitMs / 1000} s; the page's log so far:\n${lines.join('\n')}`);
  process.exit(1);
}, kRunLimitMs);
main().then(() => {
  clearTimeout(limit);
  console.log('copy test: ok');
  process.exit(0);
}, (e) => {
  clearTimeout(limit);
  console.error(`copy test: ${e.stack || e}\nthe page's log:\n${lines.join('\n')}`);
  process.exit(1);
});
