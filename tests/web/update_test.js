// A rebuild of the page reaching a returning player whole, in headless Chromium through
// puppeteer-core, with the page's own server on a site swapped in as scripts/web swaps it:
//
// 1. Build A (finish_site.js's publish, from the emscripten build's files) is served; a first
//    visit closes the rules and plays a level, so the purse holds coins; its service worker
//    takes build A's copy.
// 2. Build B: the same build with one text the menu shows changed in the wasm ("Reset progress"
//    becomes "Reset PROGRESS"), finished and swapped in by the same publish.
// 3. The first launch after it runs one build whole (the old worker's copy); build B's worker
//    installs meanwhile and waits: no page is handed to it, build A's copy stays while A's page
//    runs, and a level played then is played to its end on A. (A Chromium started less than a
//    minute before puts its check for a new worker off until that minute is over, and this
//    test's browser has just started: the test waits for it.)
// 4. The second launch shows the new text, runs build B whole, and the old copy is gone.
// Every launch finds the purse as the last one left it (the save in IndexedDB is never touched
// by any of this), and every launch's files (the page's own script and preloads, and every file
// it fetched: performance's resource entries) are one build's list, never two builds'.
//
//   node tests/web/update_test.js GAME_FILES NODE_MODULES WORK_DIR
//
// GAME_FILES is what the emscripten build made (scripts/web --build-only --out DIR leaves it in
// DIR/build/game-files), NODE_MODULES holds puppeteer-core, WORK_DIR receives both builds, the
// browser profile and a screenshot of each launch.
'use strict';

const fs = require('fs');
const path = require('path');
const { serve } = require('../../src/app/web/tools/serve');
const { publish } = require('../../src/app/web/tools/finish_site');
const browser = require('../../src/app/web/tools/browser');

const [builtArg, modulesArg, workArg] = process.argv.slice(2);
if (!builtArg || !modulesArg || !workArg) {
  console.error('usage: update_test.js GAME_FILES NODE_MODULES WORK_DIR');
  process.exit(2);
}
const built = path.resolve(builtArg);
const modules = path.resolve(modulesArg);
const work = path.resolve(workArg);
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
const puppeteer = browser.loadPuppeteer(modules);
const { sleep, until } = browser;
const started = Date.now();
const kRunLimitMs = 480000;

let lines = [];
function step(text) {
  console.log(`[${((Date.now() - started) / 1000).toFixed(1)} s] ${text}`);
}
function check(ok, what) {
  if (!ok) {
    throw new Error(`check failed: ${what}`);
  }
  step(`ok: ${what}`);
}

const probe = (page, operation, arg) => page.evaluate((o, a) => window.quietroom.probe(o, a), operation, arg || '');
const object = (page, name) => page.evaluate((n) => window.quietroom.object(n), name);
const sceneOf = (page) => page.evaluate(() => window.quietroom.scene());

async function tapButton(page, operation, arg) {
  const b = await until(`${operation} ${arg || ''} to show`, async () => {
    const p = await probe(page, operation, arg);
    return p && p.shown && p.pressable ? p : null;
  });
  await page.touchscreen.tap(b.x, b.y);
  return b;
}

function purseOf(text) {
  const n = Number(text);
  if (!Number.isInteger(n)) {
    throw new Error(`not a purse: ${JSON.stringify(text)}`);
  }
  return n;
}

// A launch: a new tab at the game's address, as a player opens it from the home screen. The page
// counts the times its controlling worker changes (there must be none under a running page).
async function launch(b, url, name) {
  const page = await b.newPage();
  await page.setViewport(browser.kPhone);
  lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
  await page.evaluateOnNewDocument(() => {
    window.qrControllerChanges = 0;
    if (navigator.serviceWorker) {
      navigator.serviceWorker.addEventListener('controllerchange', () => { window.qrControllerChanges++; });
    }
  });
  await page.goto(url, { waitUntil: 'load' });
  await until('the menu', async () => {
    const notice = lines.find((l) => /^web: notice: /.test(l));
    if (notice) {
      throw new Error(`${name}: the page shows a notice instead of the game (${notice})`);
    }
    return (await page.evaluate(() => !!window.quietroom && window.quietroom.scene())) === 'Menu';
  }, 30000);
  await sleep(300);
  await page.screenshot({ path: path.join(work, `${name}.png`) });
  return page;
}

// Whether the saves made since the flush count was `since` have reached IndexedDB.
async function flushed(page, since) {
  const state = await page.evaluate(() => ({ n: window.quietroom.flushes(), busy: window.quietroom.flushing() }));
  return state.n > since && !state.busy;
}

// A level played by touch: the first disturbance answered when `answer`, then none, until the
// level ends; back to the menu. Returns the purse there.
const kResponses = ['OnClickLightN1', 'OnClickLightN2', 'OnClickShtora', 'OnClickVentilator', 'OnClickTelefon',
                    'OnClickKreslo', 'OnClickTV', 'OnClickFood', 'OnClickMed'];
async function playLevel(page, answer, whileRunning) {
  const flushesBefore = await page.evaluate(() => window.quietroom.flushes());
  lines = lines.filter((l) => !/^level ended by /.test(l));
  await tapButton(page, 'Play');
  await until('the level', async () => (await sceneOf(page)) === 'Main', 10000);
  if (answer) {
    const shown = await until('a disturbance', async () => {
      const all = await page.evaluate((ops) => ops.map((o) => window.quietroom.probe(o)), kResponses);
      return all.find((p) => p && p.shown && p.pressable);
    }, 15000, 50);
    await page.touchscreen.tap(shown.x, shown.y);
  }
  if (whileRunning) {
    await whileRunning();
  }
  await until('the level to end', () => lines.find((l) => /^level ended by /.test(l)), 30000);
  await tapButton(page, 'GoToMenu');
  await until('the menu', async () => (await sceneOf(page)) === 'Menu', 10000);
  await until('the level\'s save to reach IndexedDB', () => flushed(page, flushesBefore), 10000, 20);
  return purseOf((await object(page, 'Coins')).text);
}

// Which build a launch ran: the page's own names (its script and preloads) and every file it
// fetched, each hashed name looked up in the builds' lists. Exactly one build must hold them all.
async function buildOfLaunch(page, builds, when) {
  const loaded = await page.evaluate(() => [
    ...[...document.scripts].map((s) => s.src).filter(Boolean),
    ...[...document.querySelectorAll('link[rel=preload]')].map((l) => l.href),
    ...performance.getEntriesByType('resource').map((e) => e.name),
  ].filter((u) => new URL(u).origin === location.origin).map((u) => new URL(u).pathname.split('/').pop()));
  const hashed = [...new Set(loaded.filter((n) => /^quietroom\.[0-9a-f]{12}\./.test(n)))];
  const holding = Object.entries(builds).filter(([, b]) => hashed.every((n) => b.cached.includes(n))).map(([k]) => k);
  check(holding.length === 1, `${when}: the page's files are one build's (${hashed.join(', ')}: ${holding.join(', ') || 'no one build'})`);
  const b = builds[holding[0]];
  const own = Object.values(b.names);
  check(own.every((n) => hashed.includes(n)), `${when}: the page ran on build ${holding[0]}'s script, wasm and data`);
  return holding[0];
}

const cacheNames = (page) => page.evaluate(() => caches.keys());
const registration = (page) => page.evaluate(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  const state = (w) => (w ? w.state : null);
  return r ? { installing: state(r.installing), waiting: state(r.waiting), active: state(r.active) } : null;
});

// Build B: build A's files with one text the menu shows changed, same length, in the wasm.
const kOldText = 'Reset progress';
const kNewText = 'Reset PROGRESS';
function changedBuild(into) {
  fs.mkdirSync(into);
  for (const f of ['quietroom.js', 'quietroom.wasm', 'quietroom.data']) {
    fs.copyFileSync(path.join(built, f), path.join(into, f));
  }
  const wasm = fs.readFileSync(path.join(into, 'quietroom.wasm'));
  const at = wasm.indexOf(kOldText);
  if (at < 0 || wasm.indexOf(kOldText, at + 1) >= 0) {
    throw new Error(`the wasm holds "${kOldText}" ${at < 0 ? 'nowhere' : 'more than once'}: choose another text`);
  }
  wasm.write(kNewText, at, 'latin1');
  fs.writeFileSync(path.join(into, 'quietroom.wasm'), wasm);
}

async function main() {
  const site = path.join(work, 'site');
  const builds = { A: await publish(built, site, modules) };
  step(`build A: ${Object.values(builds.A.names).join(', ')} (cache ${builds.A.version})`);
  const server = await serve(site, '127.0.0.1', 0);
  const url = `http://127.0.0.1:${server.address().port}/?seed=4`;
  const profile = path.join(work, 'profile');
  const b = await browser.launch(puppeteer, profile);
  try {
    // ---- 1. A first visit: the rules closed, a level played for coins; build A's copy taken.
    let page = await launch(b, url, 'a-first-visit');
    await tapButton(page, 'ExitRulesPan');
    await until('the rules to close', async () => !(await probe(page, 'ExitRulesPan')).shown);
    const purse = await playLevel(page, true);
    check(purse > 0, `the first visit's level left coins in the purse (${purse})`);
    check((await object(page, 'ResetButton')).text === kOldText, `the first visit shows "${kOldText}"`);
    check((await buildOfLaunch(page, builds, 'the first visit')) === 'A', 'the first visit ran build A');
    await until('build A\'s worker to be active', async () => { const r = await registration(page); return r && r.active === 'activated'; }, 20000, 100);
    check((await cacheNames(page)).includes(`quietroom-${builds.A.version}`), "build A's worker holds build A's copy");
    await page.close();

    // ---- 2. The rebuild, swapped in under the running server.
    const builtB = path.join(work, 'game-files-b');
    changedBuild(builtB);
    builds.B = await publish(builtB, site, modules);
    step(`build B: ${Object.values(builds.B.names).join(', ')} (cache ${builds.B.version})`);
    check(builds.B.names['quietroom.wasm'] !== builds.A.names['quietroom.wasm'] && builds.B.version !== builds.A.version,
          'build B has a wasm and a copy of its own');
    check(!fs.existsSync(builds.A.folder) && fs.realpathSync(site) === builds.B.folder, "build B swapped in, build A's folder gone");

    // ---- 3. The first launch after it: one build whole, build B's worker waiting.
    page = await launch(b, url, 'b-first-launch');
    const firstRan = await buildOfLaunch(page, builds, 'the first launch after the rebuild');
    check((await object(page, 'Coins')).text === String(purse), `the first launch after the rebuild finds the purse (${purse})`);
    const shownFirst = (await object(page, 'ResetButton')).text;
    check(shownFirst === (firstRan === 'A' ? kOldText : kNewText), `the first launch after the rebuild shows build ${firstRan}'s text ("${shownFirst}")`);
    let purseAfter = purse;
    if (firstRan === 'A') {
      await until("build B's worker to install", async () => {
        const r = await registration(page);
        return (await cacheNames(page)).includes(`quietroom-${builds.B.version}`) && r && r.installing === null;
      }, 120000, 2000);
      step("build B's worker installed in the background");
      const waitingNow = async (when) => {
        const r = await registration(page);
        check(r.waiting === 'installed' && (await page.evaluate(() => window.qrControllerChanges)) === 0 &&
              (await cacheNames(page)).includes(`quietroom-${builds.A.version}`),
              `${when}: build B's worker waits; the page keeps build A's worker and copy (${JSON.stringify(r)})`);
      };
      await waitingNow('build B installed');
      // A level played meanwhile runs to its end on build A.
      purseAfter = await playLevel(page, false, () => waitingNow('during a level'));
      await waitingNow('after the level');
      check((await buildOfLaunch(page, builds, 'after a level under the waiting worker')) === 'A', 'the page ran build A throughout');
      check(purseAfter > purse, `the level played meanwhile was saved (${purse} -> ${purseAfter})`);
    }
    await page.close();

    // ---- 4. The second launch: build B whole, the new text, the purse, build A's copy gone.
    page = await launch(b, url, 'b-second-launch');
    check((await buildOfLaunch(page, builds, 'the second launch after the rebuild')) === 'B', 'the second launch after the rebuild runs build B');
    const shownSecond = (await object(page, 'ResetButton')).text;
    check(shownSecond === kNewText, `the second launch shows the new text ("${shownSecond}")`);
    check((await object(page, 'Coins')).text === String(purseAfter), `the second launch finds the purse (${purseAfter})`);
    check(!lines.some((l) => /^pageerror/.test(l)), 'no script errors');
    await until('only build B\'s copy to be kept', async () => {
      const names = (await cacheNames(page)).filter((n) => n.startsWith('quietroom-'));
      return names.length === 1 && names[0] === `quietroom-${builds.B.version}`;
    }, 10000, 100);
    check(true, "build A's copy was removed once build B's was whole");
    step('web update test: ok');
  } finally {
    await b.close().catch(() => null);
    server.close();
  }
}

const limit = setTimeout(() => {
  console.error(`web update test: still running after ${kRunLimitMs / 1000} s; the page said:\n${lines.join('\n')}`);
  process.exit(1);
}, kRunLimitMs);
main().then(() => {
  clearTimeout(limit);
  process.exit(0);
}, (e) => {
  console.error(`web update test: ${e.message}\nthe page said (last 40 lines):\n${lines.slice(-40).join('\n')}`);
  process.exit(1);
});
