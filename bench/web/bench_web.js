// First frame and frame work of the web page in headless Chromium, beside the same figures for
// bench/web/floor.html, a page that only clears its canvas (the floor).
//
//   node bench/web/bench_web.js SITE NODE_MODULES [--runs N] [--seconds S]
//
// (SITE: scripts/web's build-web/build/site; NODE_MODULES: build-web/node_modules.)
// First frame: from navigation to the end of the first frame's work, on a fresh profile every
// time (a first visit, nothing cached), N runs (default 7): median and worst. Frame work: the
// time each animation frame spends in the page's own work (for the game: input, one engine
// frame, sound, save check, the room and the UI drawn, GL calls issued), over S seconds (default
// 15) of a level kept running by touch (every disturbance answered as it shows), in a 360x640
// viewport at a device pixel ratio of 3: median and 99th percentile.
'use strict';

const { serve } = require('../../src/app/web/tools/serve');
const browser = require('../../src/app/web/tools/browser');

const args = process.argv.slice(2);
const site = args[0];
const modules = args[1];
let runs = 7;
let seconds = 15;
for (let i = 2; i < args.length; i++) {
  if (args[i] === '--runs') runs = Number(args[++i]);
  else if (args[i] === '--seconds') seconds = Number(args[++i]);
}
if (!site || !modules || !(runs > 0) || !(seconds > 0)) {
  console.error('usage: bench_web.js SITE NODE_MODULES [--runs N] [--seconds S]');
  process.exit(2);
}
const puppeteer = browser.loadPuppeteer(modules);
const { sleep } = browser;
const kResponses = ['OnClickLightN1', 'OnClickLightN2', 'OnClickShtora', 'OnClickVentilator', 'OnClickTelefon',
                    'OnClickKreslo', 'OnClickTV', 'OnClickFood', 'OnClickMed'];

const withBrowser = (fn) => browser.withFreshBrowser(puppeteer, 'qr-bench-', fn);

async function open(b, url) {
  const page = await b.newPage();
  await page.setViewport(browser.kShortPhone);  // 360x640, as the README's figures were taken
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.quietroom && window.quietroom.firstFrameMs !== null, { timeout: 20000 });
  return page;
}

async function firstFrames(url) {
  const ms = [];
  for (let i = 0; i < runs; i++) {
    ms.push(await withBrowser(async (b) => (await open(b, url)).evaluate(() => window.quietroom.firstFrameMs)));
  }
  ms.sort((a, b) => a - b);
  return { median: ms[Math.floor(ms.length / 2)], worst: ms[ms.length - 1] };
}

async function frameWork(url, inLevel) {
  return withBrowser(async (b) => {
    const page = await open(b, url);
    if (inLevel) {
      await page.waitForFunction(() => window.quietroom.scene() === 'Menu', { timeout: 20000 });
      const tapWhenShown = async (op) => {
        await page.waitForFunction((o) => { const p = window.quietroom.probe(o); return p && p.shown && p.pressable; }, { timeout: 10000 }, op);
        const p = await page.evaluate((o) => window.quietroom.probe(o), op);
        await page.touchscreen.tap(p.x, p.y);
      };
      await tapWhenShown('ExitRulesPan');
      await sleep(200);
      await tapWhenShown('Play');
      await page.waitForFunction(() => window.quietroom.scene() === 'Main', { timeout: 10000 });
    }
    await sleep(1000);
    await page.evaluate(() => window.quietroom.resetFrameStats());
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      if (inLevel) {
        const shown = await page.evaluate((ops) => ops.map((o) => window.quietroom.probe(o)), kResponses);
        const p = shown.find((s) => s && s.shown && s.pressable);
        if (p) {
          await page.touchscreen.tap(p.x, p.y);
        }
        if (await page.evaluate(() => window.quietroom.scene()) !== 'Main') {
          throw new Error('the level ended while being measured');
        }
      }
      await sleep(100);
    }
    return page.evaluate(() => window.quietroom.frameStats());
  });
}

async function main() {
  const game = await serve(site, '127.0.0.1', 0);
  const floor = await serve(__dirname, '127.0.0.1', 0);
  const gameUrl = `http://127.0.0.1:${game.address().port}/`;
  const floorUrl = `http://127.0.0.1:${floor.address().port}/floor.html`;
  try {
    const gameFirst = await firstFrames(gameUrl);
    const floorFirst = await firstFrames(floorUrl);
    const gameWork = await frameWork(gameUrl, true);
    const floorWork = await frameWork(floorUrl, false);
    const f = (x) => `${x.toFixed(0)} ms`;
    console.log(`bench: first frame, ${runs} fresh visits: game median ${f(gameFirst.median)}, worst ${f(gameFirst.worst)}; floor median ${f(floorFirst.median)}, worst ${f(floorFirst.worst)}`);
    console.log(`bench: frame work over ${seconds} s, game in a level: ${gameWork}`);
    console.log(`bench: frame work over ${seconds} s, floor:          ${floorWork}`);
  } finally {
    game.close();
    floor.close();
  }
}

main().catch((e) => {
  console.error(`bench_web: ${e.stack || e}`);
  process.exit(1);
});
