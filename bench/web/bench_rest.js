// What the page costs where a player rests: CPU per second of the whole browser (every Chromium
// process: the page, the GPU process drawing in software, the browser) while the game sits on
// each resting screen -- the menu, the rules, the settings, the end panel, the shop -- beside the
// same browser showing bench/web/floor.html, a page that only clears its canvas at 60 Hz, in one
// run; also the frames the game put on screen and those it let rest (drew nothing new).
//
//   node bench/web/bench_rest.js SITE NODE_MODULES [--seconds S]
//
// (SITE: scripts/web's build-web/build/site; NODE_MODULES: build-web/node_modules.) Each screen
// is held S seconds (default 5) of real time, in a 360x800 viewport at a device pixel ratio of 3,
// nothing touched; CPU is read from /proc/PID/stat of each process, from outside the browser.
//
// --whole opens the game with ?frames=whole: every frame drawn whole into a buffer the browser
// drops after each frame (to measure what keeping the buffer and drawing only the moved part
// saves). The floor is measured twice: as it is, and with its buffer kept
// (floor.html?preserve: what keeping it costs the browser by itself).
'use strict';

const fs = require('fs');
const { serve } = require('../../src/app/web/tools/serve');
const browser = require('../../src/app/web/tools/browser');

const args = process.argv.slice(2);
const site = args[0];
const modules = args[1];
let seconds = 5;
let whole = false;
for (let i = 2; i < args.length; i++) {
  if (args[i] === '--seconds') seconds = Number(args[++i]);
  else if (args[i] === '--whole') whole = true;
}
if (!site || !modules || !(seconds > 0)) {
  console.error('usage: bench_rest.js SITE NODE_MODULES [--seconds S] [--whole]');
  process.exit(2);
}
const puppeteer = browser.loadPuppeteer(modules);
const { sleep } = browser;
const kTicks = 100;  // USER_HZ: /proc's clock ticks a second on Linux

// A Chromium process's part in drawing the page, from its command line: the renderer runs the
// page's wasm and WebGL calls, the GPU process runs GL (SwiftShader without a GPU) and the
// compositor's copies, the browser process the rest (input, the compositor's frames).
function processKind(pid) {
  let cmd = '';
  try {
    cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
  } catch (e) {
    return 'gone';
  }
  const type = /--type=([a-z-]+)/.exec(cmd);
  if (!type) return 'browser';
  return type[1] === 'gpu-process' ? 'gpu' : type[1];
}

// CPU seconds used so far by the process `root` and all its descendants, in all and by kind.
function treeCpuSeconds(root) {
  const parents = new Map();
  const used = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch (e) {
      continue;  // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parents.set(Number(name), Number(fields[1]));
    used.set(Number(name), (Number(fields[11]) + Number(fields[12])) / kTicks);
  }
  const result = { total: 0, kinds: {} };
  for (const [pid, cpu] of used) {
    for (let p = pid; p > 1; p = parents.get(p)) {
      if (p === root) {
        result.total += cpu;
        const kind = processKind(pid);
        result.kinds[kind] = (result.kinds[kind] || 0) + cpu;
        break;
      }
      if (!parents.has(p)) break;
    }
  }
  return result;
}

async function measure(b, page, what) {
  await sleep(1000);  // fades and the first frames of the screen are over
  const pid = b.process().pid;
  const frames0 = await page.evaluate(() => (window.quietroom && window.quietroom.presented ? window.quietroom.presented() : null));
  const cpu0 = treeCpuSeconds(pid);
  const t0 = Date.now();
  await sleep(seconds * 1000);
  const cpu1 = treeCpuSeconds(pid);
  const elapsed = (Date.now() - t0) / 1000;
  const cpu = (cpu1.total - cpu0.total) / elapsed;
  const kinds = {};
  for (const kind of Object.keys(cpu1.kinds)) {
    kinds[kind] = (cpu1.kinds[kind] - (cpu0.kinds[kind] || 0)) / elapsed;
  }
  const frames1 = await page.evaluate(() => (window.quietroom && window.quietroom.presented ? window.quietroom.presented() : null));
  const frames = frames0 && frames1
    ? { presented: frames1.presented - frames0.presented, resting: frames1.resting - frames0.resting,
        partial: frames1.partial - frames0.partial }
    : null;
  return { what, cpu, kinds, frames };
}

const withBrowser = (fn) => browser.withFreshBrowser(puppeteer, 'qr-rest-', fn);

async function tap(page, operation, arg) {
  await page.waitForFunction((o, a) => { const p = window.quietroom.probe(o, a); return p && p.shown && p.pressable; },
                             { timeout: 20000 }, operation, arg || '');
  const p = await page.evaluate((o, a) => window.quietroom.probe(o, a), operation, arg || '');
  await page.touchscreen.tap(p.x, p.y);
  await sleep(300);
}

async function main() {
  const game = await serve(site, '127.0.0.1', 0);
  const floor = await serve(__dirname, '127.0.0.1', 0);
  const rows = [];
  try {
    rows.push(await withBrowser(async (b) => {
      const page = await b.newPage();
      await page.setViewport(browser.kPhone);
      await page.goto(`http://127.0.0.1:${floor.address().port}/floor.html`, { waitUntil: 'load' });
      return measure(b, page, 'floor page (clears its canvas at 60 Hz)');
    }));
    rows.push(await withBrowser(async (b) => {
      const page = await b.newPage();
      await page.setViewport(browser.kPhone);
      await page.goto(`http://127.0.0.1:${floor.address().port}/floor.html?preserve`, { waitUntil: 'load' });
      return measure(b, page, 'floor page, its buffer kept');
    }));
    await withBrowser(async (b) => {
      const page = await b.newPage();
      await page.setViewport(browser.kPhone);
      await page.goto(`http://127.0.0.1:${game.address().port}/?seed=4${whole ? '&frames=whole' : ''}`, { waitUntil: 'load' });
      await page.waitForFunction(() => window.quietroom && window.quietroom.scene() === 'Menu', { timeout: 30000 });
      rows.push(await measure(b, page, 'rules (first visit)'));
      await tap(page, 'ExitRulesPan');
      rows.push(await measure(b, page, 'menu'));
      await tap(page, 'Settings');
      rows.push(await measure(b, page, 'settings'));
      await tap(page, 'CloseSettings');
      await tap(page, 'Shop');
      rows.push(await measure(b, page, 'shop'));
      await tap(page, 'CloseShop');
      await tap(page, 'Play');
      await page.waitForFunction(() => window.quietroom.scene() === 'Main', { timeout: 10000 });
      await tap(page, 'PauseGame', 'true');
      rows.push(await measure(b, page, 'paused level'));
      await tap(page, 'FinishLevel');
      rows.push(await measure(b, page, 'end panel'));
      await page.evaluate(() => {
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
      });
      rows.push(await measure(b, page, 'end panel, tab hidden'));
    });
  } finally {
    game.close();
    floor.close();
  }
  const floorCpu = rows[0].cpu;
  console.log(`bench: resting screens, ${seconds} s each, CPU of the whole browser in % of one core:`);
  for (const r of rows) {
    const f = r.frames
      ? `, ${r.frames.presented} frames put on screen (${r.frames.partial} in part), ${r.frames.resting} resting` : '';
    console.log(`bench:   ${r.what.padEnd(42)} ${(r.cpu * 100).toFixed(1).padStart(6)} %  x${(r.cpu / floorCpu).toFixed(2)} the floor${f}`);
    const parts = Object.entries(r.kinds).filter(([, c]) => c >= 0.005).sort((a, b) => b[1] - a[1])
      .map(([k, c]) => `${k} ${(c * 100).toFixed(1)}`).join(', ');
    console.log(`bench:   ${''.padEnd(42)} (by process, %: ${parts})`);
  }
}

main().catch((e) => {
  console.error(`bench_rest: ${e.stack || e}`);
  process.exit(1);
});
