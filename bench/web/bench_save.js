// How long a save of the web page takes to reach IndexedDB: from the save's own log line
// ("exists", which the game writes just before it writes the record) to the page's
// "web: save flushed" line, both timed by the browser itself (the DevTools protocol's timestamp of
// each console call, so the figure holds no round trip to this script). The saves are the
// settings panel closed N times (default 30) in a fresh profile, one at a time: each waits for
// the one before to land. Median and worst, beside the floor: a bare IndexedDB transaction of the
// same size (strict durability) in the same page with the game at rest.
//
//   node bench/web/bench_save.js SITE NODE_MODULES [--saves N]
//
// (SITE: scripts/web's build-web/build/site; NODE_MODULES: build-web/node_modules.)
'use strict';

const { serve } = require('../../src/app/web/tools/serve');
const browser = require('../../src/app/web/tools/browser');

const args = process.argv.slice(2);
const site = args[0];
const modules = args[1];
let saves = 30;
for (let i = 2; i < args.length; i++) {
  if (args[i] === '--saves') saves = Number(args[++i]);
}
if (!site || !modules || !(saves > 0)) {
  console.error('usage: bench_save.js SITE NODE_MODULES [--saves N]');
  process.exit(2);
}
const puppeteer = browser.loadPuppeteer(modules);
const { sleep, until } = browser;

async function main() {
  const server = await serve(site, '127.0.0.1', 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  try {
    const times = await browser.withFreshBrowser(puppeteer, 'qr-bench-save-', async (b) => {
      const page = await b.newPage();
      await page.setViewport(browser.kPhone);
      // Every console line with the browser's own time of it, in ms.
      const lines = [];
      const cdp = await page.target().createCDPSession();
      cdp.on('Runtime.consoleAPICalled', (e) => {
        lines.push({ at: e.timestamp, text: e.args.map((a) => (a.value !== undefined ? String(a.value) : '')).join(' ') });
      });
      await cdp.send('Runtime.enable');
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.quietroom && window.quietroom.scene() === 'Menu', { timeout: 20000 });
      const tap = async (op) => {
        await page.waitForFunction((o) => { const p = window.quietroom.probe(o); return p && p.shown && p.pressable; }, { timeout: 10000 }, op);
        const p = await page.evaluate((o) => window.quietroom.probe(o), op);
        await page.touchscreen.tap(p.x, p.y);
      };
      const flushedCount = () => lines.filter((l) => /^web: save flushed/.test(l.text)).length;
      await tap('ExitRulesPan');
      await until('the rules to close', async () => !(await page.evaluate(() => window.quietroom.probe('ExitRulesPan').shown)));
      await until('the launch saves to land', async () => flushedCount() >= 1 && !(await page.evaluate(() => window.quietroom.flushing())), 10000);
      await sleep(500);
      const ms = [];
      for (let i = 0; i < saves; i++) {
        await tap('Settings');
        await until('the settings', async () => (await page.evaluate(() => window.quietroom.probe('CloseSettings').shown)));
        await sleep(150);
        const from = lines.length;
        await tap('CloseSettings');
        const pair = await until('the save and its landing', () => {
          const saved = lines.slice(from).find((l) => l.text === 'exists');
          if (!saved) return null;
          const landed = lines.slice(lines.indexOf(saved)).find((l) => /^web: save flushed/.test(l.text));
          return landed ? landed.at - saved.at : null;
        }, 10000, 10);
        ms.push(pair);
        await until('nothing left to store', async () => !(await page.evaluate(() => window.quietroom.flushing())), 10000, 10);
        await sleep(100);
      }
      await cdp.detach();
      // The floor: a bare transaction of the same size in the same page at rest, timed in the page.
      const floor = await page.evaluate((n) => new Promise((resolve) => {
        const r = indexedDB.open('qr-bench-floor', 1);
        r.onupgradeneeded = () => r.result.createObjectStore('s');
        r.onsuccess = async () => {
          const db = r.result;
          const out = [];
          for (let i = 0; i < n; i++) {
            const t0 = performance.now();
            await new Promise((ok) => {
              const tx = db.transaction(['s'], 'readwrite', { durability: 'strict' });
              tx.objectStore('s').put(new Uint8Array(2745), 'k');
              tx.oncomplete = ok;
            });
            out.push(performance.now() - t0);
            await new Promise((ok) => setTimeout(ok, 50));
          }
          resolve(out);
        };
      }), saves);
      return { ms, floor };
    });
    const summary = (xs) => {
      const sorted = xs.slice().sort((a, b) => a - b);
      return `median ${sorted[Math.floor(sorted.length / 2)].toFixed(1)} ms, worst ${sorted[sorted.length - 1].toFixed(1)} ms`;
    };
    console.log(`bench: save to IndexedDB, ${times.ms.length} settings closes: ${summary(times.ms)}`);
    console.log(`bench: floor, a bare transaction of the same size with the page at rest: ${summary(times.floor)}`);
  } finally {
    server.close();
  }
}

main().catch((e) => {
  console.error(`bench_save: ${e.stack || e}`);
  process.exit(1);
});
