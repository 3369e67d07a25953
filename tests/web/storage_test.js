// The page keeps every save, tried as a returning phone player meets the browser's storage failing
// in each way it can, in headless Chromium with the page's own server. Each failure is planted from
// outside the page (an init script that wraps IndexedDB before the page runs, the DevTools protocol,
// the browser killed), on a profile of its own that holds a stored save of 5000 coins in the layout
// every earlier version of the page wrote (the database '/save', store 'FILE_DATA', the file under
// its path as { timestamp, mode, contents }). After each, the browser is started again on the same
// profile and the purse on the screen must be what the player last saw saved; where saves failed
// the page must have said so on screen.
//
//   node tests/web/storage_test.js SITE NODE_MODULES WORK_DIR [CASE...]
//
// SITE is the finished page (scripts/web --build-only --out DIR puts it in DIR/build/site),
// NODE_MODULES holds puppeteer-core, WORK_DIR receives the profiles, the site copies and two
// screenshots of the saves notice. CASE names some of the cases below to run only those.
//
// The cases: the first indexedDB.open fails once (the stored save still loads, nothing written
// over it; the purchase after it asks to keep the storage); an open never answered; writes refused for space (the notice,
// the stored save left whole, the save landing once space is back without another save); an
// unsaved save written at once when the tab is hidden and on pagehide; the
// site's storage cleared while the game runs (the save written again at once); IndexedDB refused
// on every open (the game plays, nothing is written, and once the storage answers again the
// stored save is offered by a reload, or, with none stored, the game's is kept); the browser
// killed right after a purchase; a damaged save moved aside and kept so in the store; two tabs opened at once with no Web Locks (only one plays, the
// other says why); and a start that fails (no IndexedDB, a wasm of another build, a damaged wasm,
// the GL context lost) says so with a Try again that loads past the service worker's copy.
'use strict';

const fs = require('fs');
const path = require('path');
const { serve } = require('../../src/app/web/tools/serve');
const browser = require('../../src/app/web/tools/browser');

const [siteArg, modulesArg, workArg, ...only] = process.argv.slice(2);
if (!siteArg || !modulesArg || !workArg) {
  console.error('usage: storage_test.js SITE NODE_MODULES WORK_DIR [CASE...]');
  process.exit(2);
}
// The site is a link to the build folder swapped in last: copies of it (a row below) are of the
// folder itself, never of the link, so nothing written into a copy reaches the site.
const site = fs.realpathSync(path.resolve(siteArg));
const work = path.resolve(workArg);
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });

const puppeteer = browser.loadPuppeteer(modulesArg);
const { sleep, until } = browser;
const started = Date.now();
const kRunLimitMs = 360000;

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
const logged = (re, from = 0) => lines.slice(from).find((l) => re.test(l));
const waitLog = (re, timeoutMs, from = 0) => until(`the page to log ${re}`, () => logged(re, from), timeoutMs);

// ---- The save file: the record's JSON text as one string of a small binary stream.
function saveText(bytes) {
  let at = 22;
  let n = 0;
  for (let shift = 0; ; shift += 7) {
    const b = bytes[at++];
    n |= (b & 0x7f) << shift;
    if (!(b & 0x80)) break;
  }
  return Buffer.from(bytes.slice(at, at + n)).toString('utf8');
}
function saveBytes(text) {
  const body = Buffer.from(text, 'utf8');
  const len = [];
  for (let n = body.length; ; n >>>= 7) {
    if (n < 0x80) { len.push(n); break; }
    len.push((n & 0x7f) | 0x80);
  }
  const head = [0x00, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0, 0x06, 1, 0, 0, 0];
  return [...head, ...len, ...body, 0x0b];
}
const coinsOf = (text) => Number(/"coins":(-?\d+)/.exec(text)[1]);
const withCoins = (text, coins) => text.replace(/"coins":-?\d+/, `"coins":${coins}`);

// ---- The store, read and written from a page of the site that is not the game (its manifest).
const kOpenStore = `
  function qrTestStore() {
    return new Promise((resolve, reject) => {
      const r = (window.qrRealOpen || indexedDB.open).call(indexedDB, '/save', 21);
      r.onupgradeneeded = () => {
        const s = r.result.createObjectStore('FILE_DATA');
        s.createIndex('timestamp', 'timestamp', { unique: false });
      };
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }`;
async function storedSave(b, url, key = '/save/progress.sav') {
  const page = await b.newPage();
  try {
    await page.goto(`${url}manifest.webmanifest`);
    return await page.evaluate(`(async () => { ${kOpenStore}
      const db = await qrTestStore();
      const v = await new Promise((ok, no) => {
        const q = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').get(${JSON.stringify(key)});
        q.onsuccess = () => ok(q.result);
        q.onerror = () => no(q.error);
      });
      db.close();
      return v && v.contents ? Array.from(new Uint8Array(v.contents.buffer, v.contents.byteOffset, v.contents.byteLength)) : null;
    })()`);
  } finally {
    await page.close();
  }
}
// As IDBFS wrote it: a Date, the file's mode, the bytes as an Int8Array.
async function storeSave(b, url, bytes) {
  const page = await b.newPage();
  try {
    await page.goto(`${url}manifest.webmanifest`);
    await page.evaluate(`(async () => { ${kOpenStore}
      const db = await qrTestStore();
      await new Promise((ok, no) => {
        const tx = db.transaction(['FILE_DATA'], 'readwrite');
        tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33188, contents: new Int8Array(${JSON.stringify(bytes)}) }, '/save/progress.sav');
        tx.oncomplete = ok;
        tx.onabort = () => no(tx.error);
      });
      db.close();
    })()`);
  } finally {
    await page.close();
  }
}

// ---- The game.
const probe = (page, operation, arg) => page.evaluate((o, a) => window.quietroom.probe(o, a), operation, arg || '');
// A panel's button shown and taking presses: a panel still fading in drops them.
const seen = (p) => Boolean(p && p.shown && p.pressable);
const object = (page, name) => page.evaluate((n) => window.quietroom.object(n), name);
const sceneOf = (page) => page.evaluate(() => window.quietroom.scene());
async function tapButton(page, operation, arg) {
  const b = await until(`${operation} ${arg || ''} to show`, async () => {
    const p = await probe(page, operation, arg);
    return p && p.shown && p.pressable ? p : null;
  });
  await page.touchscreen.tap(b.x, b.y);
}
async function purse(page) {
  const n = Number((await object(page, 'Coins')).text);
  if (!Number.isInteger(n)) {
    throw new Error('no purse on the screen');
  }
  return n;
}
const savesNotice = (page) => page.evaluate(() => {
  const n = document.getElementById('saves');
  return n && !n.hidden ? document.getElementById('saves-text').textContent : null;
});
const flushedSince = (from) => lines.slice(from).filter((l) => /^web: save flushed/.test(l)).length;

// Opens the game in a new tab of `b`, with `init` run before the page's own scripts.
async function openGame(b, url, init) {
  const page = await b.newPage();
  await page.setViewport(browser.kPhone);
  lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
  if (init) {
    await page.evaluateOnNewDocument(init);
  }
  await page.goto(url, { waitUntil: 'load' });
  await waitLog(/^web: first frame \d+ ms after navigation$/, 20000);
  await until('the menu', async () => (await sceneOf(page)) === 'Menu', 20000);
  return page;
}
async function closeRules(page) {
  const rules = await probe(page, 'ExitRulesPan');
  if (rules && rules.shown) {
    await tapButton(page, 'ExitRulesPan');
    await until('the rules to close', async () => !(await probe(page, 'ExitRulesPan')).shown);
  }
}
// Buys the walls' colour SLOT in the shop, and shows the menu again; returns the purse after it.
async function buyWalls(page, slot, leaveOpen) {
  await tapButton(page, 'Shop');
  await until('the shop', async () => seen(await probe(page, 'CloseShop')));
  await tapButton(page, 'Walls', String(slot));
  await until(`walls colour ${slot} to be bought`, async () => !(await object(page, `WallsSlot${slot}Price`)).shown, 3000);
  const after = Number((await object(page, 'ShopCoins')).text);
  if (!leaveOpen) {
    await tapButton(page, 'CloseShop');
    await until('the shop to close', async () => !(await probe(page, 'CloseShop')).shown);
  }
  return after;
}
const settled = (page) => until('the saves to settle', async () => !(await page.evaluate(() => window.quietroom.flushing())), 10000, 20);

async function restart(ctx) {
  await ctx.b.close().catch(() => null);
  ctx.b = await browser.launch(puppeteer, ctx.profile);
}

// ---- The cases. Each gets a profile whose store holds the returning player's save (5000 coins).

// Wraps IndexedDB before the page runs: indexedDB.open fails (as Chromium does on a busy or
// damaged profile, with an UnknownError) the first `failFirst` times, and every time while
// sessionStorage says qrRefuseOpen; readwrite transactions abort as on a full disk while
// window.qrRefuseWrites is set.
function plantStorageFaults(failFirst, hangFirst) {
  const realOpen = IDBFactory.prototype.open;
  window.qrRealOpen = realOpen;
  let failed = 0;
  IDBFactory.prototype.open = function (...args) {
    if (hangFirst && failed++ === 0) {
      return { onsuccess: null, onerror: null, onupgradeneeded: null, onblocked: null };  // never answers
    }
    if (failed < failFirst || sessionStorage.getItem('qrRefuseOpen') === '1') {
      failed++;
      const req = { onsuccess: null, onerror: null, onupgradeneeded: null, onblocked: null, result: undefined,
                    error: new DOMException('Internal error opening backing store for indexedDB.open.', 'UnknownError') };
      setTimeout(() => { if (req.onerror) req.onerror({ type: 'error', target: req, preventDefault() {} }); }, 5);
      return req;
    }
    return realOpen.apply(this, args);
  };
  const realTransaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
    const tx = realTransaction.call(this, stores, mode, ...rest);
    if (mode === 'readwrite' && window.qrRefuseWrites) {
      Object.defineProperty(tx, 'error', { get: () => new DOMException('The quota has been exceeded.', 'QuotaExceededError') });
      queueMicrotask(() => { try { tx.abort(); } catch (e) { /* over already */ } });
    }
    return tx;
  };
}

const cases = {
  // Row 1: the first open fails once, later ones work.
  async 'open-fails-once'(ctx) {
    const page = await openGame(ctx.b, ctx.url, `(${plantStorageFaults})(1)`);
    check(logged(/^web: the saves could not be read .*trying again.*UnknownError/), 'the failed first read was logged and tried again');
    check(logged(/^web: saves loaded$/), 'the second read loaded the saves');
    check((await purse(page)) === 5000, `the stored purse shows: ${await purse(page)} coins`);
    check(coinsOf(saveText(await storedSave(ctx.b, ctx.origin))) === 5000, 'the launch stored the same 5000 coins, no fresh record');
    check(!logged(/^web: storage persisted/), 'nothing asked to keep the storage before a purchase');
    const from = lines.length;
    const after = await buyWalls(page, 1);
    check(after === 4980, `the purchase took 20 coins (${after})`);
    await waitLog(/^web: storage persisted: (true|false)/, 5000, from);
    check(true, `the first purchase asked to keep the storage (${logged(/^web: storage persisted/)})`);
    await settled(page);
    check((await savesNotice(page)) === null && !logged(/^web: saves notice: /), 'no notice: every save was kept');
    await restart(ctx);
    const again = await openGame(ctx.b, ctx.url);
    check((await purse(again)) === 4980, `after a restart the purse is the one last saved (${await purse(again)})`);
  },

  // Row 2: writes refused for space; the notice, and the save lands once space is back.
  async 'write-refused-for-space'(ctx) {
    const page = await openGame(ctx.b, ctx.url, `(${plantStorageFaults})(0)`);
    check((await purse(page)) === 5000, 'the stored purse shows');
    await page.evaluate(() => { window.qrRefuseWrites = true; });
    const from = lines.length;
    const after = await buyWalls(page, 1);
    await waitLog(/^web: the save could not be stored in the browser: .*QuotaExceededError/, 5000, from);
    const notice = await until('the saves notice', () => savesNotice(page), 3000);
    check(/cannot be kept/.test(notice), `the page says so on screen ("${notice}")`);
    await page.screenshot({ path: path.join(work, 'saves-notice.png') });
    const second = await buyWalls(page, 2);
    check(second === after - 30, `the game plays on: a second purchase (${after} -> ${second})`);
    await sleep(1500);
    check(coinsOf(saveText(await storedSave(ctx.b, ctx.origin))) === 5000, 'the stored save is still the whole one from before');
    check((await savesNotice(page)) !== null, 'the notice stays while saves fail');
    // Space again: the retry lands the last save without the player saving again. The retries
    // back off up to 30 s apart, so the next one may be that far off on a slow machine.
    const freed = lines.length;
    await page.evaluate(() => { window.qrRefuseWrites = false; });
    await waitLog(/^web: save flushed/, 40000, freed);
    await until('the notice to go', async () => (await savesNotice(page)) === null, 3000);
    check(logged(/^web: saves notice hidden$/, freed), 'once a save landed the notice went');
    check(coinsOf(saveText(await storedSave(ctx.b, ctx.origin))) === second, `the store holds the last save (${second})`);
    await restart(ctx);
    const again = await openGame(ctx.b, ctx.url);
    check((await purse(again)) === second, `after a restart the purse is the one last saved (${await purse(again)})`);
  },

  // Closing the tab: on the tab hidden and on pagehide an unsaved save is written at once, in the
  // event's own task. Writes are refused but for the moment of the event itself, so no retry
  // after it could land it.
  async 'hidden-writes-unsaved'(ctx) {
    const page = await openGame(ctx.b, ctx.url, `(${plantStorageFaults})(0)`);
    const events = [
      { what: 'the tab hidden', fire: () => {
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
      } },
      { what: 'pagehide', fire: () => window.dispatchEvent(new Event('pagehide')) },
    ];
    let slot = 1;
    for (const e of events) {
      await page.evaluate(() => { window.qrRefuseWrites = true; });
      const from = lines.length;
      const after = await buyWalls(page, slot++);
      await waitLog(/^web: the save could not be stored in the browser/, 5000, from);
      check(coinsOf(saveText(await storedSave(ctx.b, ctx.origin))) !== after, `${e.what}: the purchase is unsaved (${after})`);
      await page.evaluate(`window.qrRefuseWrites = false; (${e.fire})(); window.qrRefuseWrites = true;`);
      await until(`${e.what}: the write to land`, () => logged(/^web: save flushed/, from), 5000);
      check(coinsOf(saveText(await storedSave(ctx.b, ctx.origin))) === after, `${e.what}: the unsaved purchase was written at once (${after})`);
      await page.evaluate(() => {
        delete document.visibilityState;
        document.dispatchEvent(new Event('visibilitychange'));
      });
    }
  },

  // Row 3: the site's storage cleared while the game runs.
  async 'storage-cleared'(ctx) {
    const page = await openGame(ctx.b, ctx.url);
    const after = await buyWalls(page, 1);
    await settled(page);
    const from = lines.length;
    const cdp = await page.target().createCDPSession();
    await cdp.send('Storage.clearDataForOrigin', { origin: ctx.origin.replace(/\/$/, ''), storageTypes: 'indexeddb' });
    await cdp.detach();
    await waitLog(/^web: the browser closed the save storage$/, 10000, from);
    await waitLog(/^web: save flushed/, 10000, from);
    check(true, 'the page heard the storage go and wrote the save again at once');
    await settled(page);
    const second = await buyWalls(page, 2);
    await until('the next save to land', () => flushedSince(from) >= 2, 5000);
    await settled(page);
    await restart(ctx);
    const again = await openGame(ctx.b, ctx.url);
    check((await purse(again)) === second && second === after - 30,
          `after a restart the purse is the one last saved (${await purse(again)}, saved ${second})`);
  },

  // Row 9: every open refused; then the storage answers again and holds the stored save.
  async 'open-refused'(ctx) {
    const page = await openGame(ctx.b, ctx.url, `sessionStorage.setItem('qrRefuseOpen', sessionStorage.getItem('qrRefuseOpen') || '1'); (${plantStorageFaults})(0)`);
    const notice = await until('the saves notice', () => savesNotice(page), 3000);
    check(/cannot be kept/.test(notice), `the page says progress cannot be kept ("${notice}")`);
    check((await page.evaluate(() => window.quietroom.savesState())) === 'held', 'the page holds its writes');
    await closeRules(page);  // a first launch's values: the rules, a save
    await tapButton(page, 'Settings');
    await until('the settings', async () => seen(await probe(page, 'CloseSettings')));
    await tapButton(page, 'CloseSettings');
    await sleep(500);
    check(coinsOf(saveText(await storedSave(ctx.b, ctx.origin))) === 5000, 'the stored save was not written over');
    // The storage answers again: the stored save is found, kept, and offered.
    await page.evaluate(() => sessionStorage.setItem('qrRefuseOpen', '0'));
    await tapButton(page, 'Settings');  // a save: the page tries to read the saves again at once
    await until('the settings', async () => seen(await probe(page, 'CloseSettings')));
    await tapButton(page, 'CloseSettings');
    await waitLog(/^web: saves readable again: the stored save is kept/, 20000);
    const offer = await until('the offer to read it', async () => {
      const t = await savesNotice(page);
      return t && /can be read again/.test(t) ? t : null;
    }, 3000);
    check(await page.evaluate(() => !document.getElementById('saves-action').hidden), `the notice offers a reload ("${offer}")`);
    await page.screenshot({ path: path.join(work, 'saves-readable-again.png') });
    await tapButton(page, 'Settings');
    await until('the settings', async () => seen(await probe(page, 'CloseSettings')));
    await tapButton(page, 'CloseSettings');
    await sleep(500);
    check(coinsOf(saveText(await storedSave(ctx.b, ctx.origin))) === 5000, 'a save after that still wrote nothing over it');
    lines = [];
    await page.click('#saves-action');
    await waitLog(/^web: first frame/, 20000);
    await until('the menu', async () => (await sceneOf(page)) === 'Menu', 20000);
    check((await purse(page)) === 5000, 'the reload loaded the stored save');
  },

  // An open the browser never answers (held up behind another connection): the launch goes on
  // without the saves, and the next save reads them and finds the stored one.
  async 'open-never-answers'(ctx) {
    const page = await openGame(ctx.b, ctx.url, `(${plantStorageFaults})(0, true)`);
    check(logged(/^web: the saves could not be read .*playing on without storing.*did not answer/), 'the launch went on without the saves');
    await until('the saves notice', () => savesNotice(page), 3000);
    await closeRules(page);
    await waitLog(/^web: saves readable again: the stored save is kept/, 10000);
    check(coinsOf(saveText(await storedSave(ctx.b, ctx.origin))) === 5000, 'the next save read the stored one and wrote nothing over it');
  },

  // Row 9 with nothing stored: once the storage answers, the game's own save is kept.
  async 'open-refused-none-stored'(ctx) {
    const page = await openGame(ctx.b, ctx.url, `sessionStorage.setItem('qrRefuseOpen', sessionStorage.getItem('qrRefuseOpen') || '1'); (${plantStorageFaults})(0)`);
    await until('the saves notice', () => savesNotice(page), 3000);
    await closeRules(page);
    check((await storedSave(ctx.b, ctx.origin)) === null, 'nothing was stored while the saves were not read');
    const from = lines.length;
    await page.evaluate(() => sessionStorage.setItem('qrRefuseOpen', '0'));
    await tapButton(page, 'Settings');
    await until('the settings', async () => seen(await probe(page, 'CloseSettings')));
    await tapButton(page, 'CloseSettings');
    await waitLog(/^web: saves readable again: none stored/, 20000, from);
    await waitLog(/^web: save flushed/, 5000, from);
    await until('the notice to go', async () => (await savesNotice(page)) === null, 3000);
    check(true, 'with none stored, the game\'s save was stored and the notice went');
    await restart(ctx);
    const again = await openGame(ctx.b, ctx.url);
    const rules = await probe(again, 'ExitRulesPan');
    check(!rules.shown, 'after a restart the rules are not shown again: the save played in memory was kept');
  },

  // A damaged save is moved aside by the game, and the store keeps it aside too, byte for byte.
  async 'damaged-save-kept-aside'(ctx) {
    const damaged = [...Buffer.from('not a save at all, but the player may want it back')];
    await storeSave(ctx.b, ctx.origin, damaged);
    const page = await openGame(ctx.b, ctx.url);
    await settled(page);
    const aside = await storedSave(ctx.b, ctx.origin, '/save/progress.sav.corrupt');
    check(aside && Buffer.from(aside).equals(Buffer.from(damaged)), 'the store holds the damaged save as progress.sav.corrupt, as it was');
    const fresh = await storedSave(ctx.b, ctx.origin);
    check(fresh && coinsOf(saveText(fresh)) === 0, 'and a new save of the game beside it');
    await restart(ctx);
    await openGame(ctx.b, ctx.url);
    const still = await storedSave(ctx.b, ctx.origin, '/save/progress.sav.corrupt');
    check(still && Buffer.from(still).equals(Buffer.from(damaged)), 'after a restart the damaged save is still kept aside');
  },

  // Row 4: the browser killed right after a purchase.
  async 'killed-after-purchase'(ctx) {
    const page = await openGame(ctx.b, ctx.url);
    await settled(page);
    const after = await buyWalls(page, 1, true);
    ctx.b.process().kill('SIGKILL');
    await until('the browser to be gone', () => ctx.b.process().exitCode !== null || ctx.b.process().signalCode !== null, 10000);
    ctx.b = await browser.launch(puppeteer, ctx.profile);
    const again = await openGame(ctx.b, ctx.url);
    check((await purse(again)) === after && after === 4980, `after the kill the purchase is there (${await purse(again)})`);
    await tapButton(again, 'Shop');
    await until('the shop', async () => seen(await probe(again, 'CloseShop')));
    check(!(await object(again, 'WallsSlot1Price')).shown, 'and the walls colour is still bought');
  },

  // Row 5: two tabs opened at once where Web Locks are missing.
  async 'two-tabs-no-locks'(ctx) {
    const noLocks = () => Object.defineProperty(Navigator.prototype, 'locks', { configurable: true, get: () => undefined });
    for (let round = 1; round <= 3; round++) {
      const tabs = await Promise.all([0, 1].map(async () => {
        const page = await ctx.b.newPage();
        await page.setViewport(browser.kPhone);
        const said = [];
        page.on('console', (m) => said.push(m.text()));
        await page.evaluateOnNewDocument(noLocks);
        return { page, said };
      }));
      await Promise.all(tabs.map((t) => t.page.goto(ctx.url, { waitUntil: 'load' })));
      const outcome = (t) => (t.said.some((l) => /^web: notice: .*already open in another tab/.test(l)) ? 'refused'
        : t.said.some((l) => /^web: saves loaded$/.test(l)) ? 'plays' : null);
      await until('each tab to play or be refused', () => tabs.every(outcome), 20000).catch((e) => {
        throw new Error(`${e.message}: ${tabs.map((t) => t.said.filter((l) => /^web: /.test(l)).join(' | ')).join(' || ')}`);
      });
      await sleep(600);  // a tab that played late would show here
      const got = tabs.map(outcome);
      check(got.filter((o) => o === 'plays').length === 1 && got.includes('refused'), `round ${round}: one tab plays, the other is refused (${got})`);
      const refused = tabs[got.indexOf('refused')];
      check(await refused.page.evaluate(() => !document.getElementById('notice').hidden &&
                                        /already open/.test(document.getElementById('notice-text').textContent)),
            `round ${round}: the refused tab says why`);
      if (round < 3) {
        await Promise.all(tabs.map((t) => t.page.close()));
        continue;
      }
      const player = tabs[got.indexOf('plays')].page;
      await player.bringToFront();  // a tab behind another draws no frames
      lines = tabs[got.indexOf('plays')].said;
      await until('the menu', async () => (await sceneOf(player)) === 'Menu', 20000);
      const after = await buyWalls(player, 1);
      await settled(player);
      await restart(ctx);
      const again = await openGame(ctx.b, ctx.url);
      check((await purse(again)) === after, `after a restart the purse is the one the playing tab saved (${await purse(again)})`);
    }
  },

  // Row 8 and a lost context: a start that fails says so, with a Try again.
  async 'start-fails'(ctx) {
    const wasm = fs.readdirSync(site).find((f) => /^quietroom(\.[0-9a-f]+)?\.wasm$/.test(f));
    const bytes = fs.readFileSync(path.join(site, wasm));
    const loseContext = () => {
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (...args) {
        const gl = real.apply(this, args);
        if (gl && args[0] === 'webgl2' && sessionStorage.getItem('qrLoseOnce') !== 'done') {
          sessionStorage.setItem('qrLoseOnce', 'done');
          gl.getExtension('WEBGL_lose_context').loseContext();
        }
        return gl;
      };
    };
    const table = [
      { what: 'no IndexedDB', init: () => Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => undefined }) },
      { what: 'a wasm of another build', wasm: Buffer.from([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]) },
      { what: 'a damaged wasm', wasm: bytes.subarray(0, bytes.length >> 1) },
      { what: 'the GL context lost', init: loseContext },
    ];
    for (const row of table) {
      let url = ctx.url;
      let server = null;
      if (row.wasm) {
        const copy = path.join(work, `site-${row.what.replace(/\W+/g, '-')}`);
        fs.cpSync(site, copy, { recursive: true });
        fs.writeFileSync(path.join(copy, wasm), row.wasm);
        for (const z of ['.br', '.gz']) {
          fs.rmSync(path.join(copy, wasm + z), { force: true });
        }
        server = await serve(copy, '127.0.0.1', 0);
        url = `http://127.0.0.1:${server.address().port}/`;
      }
      const page = await ctx.b.newPage();
      lines = [];
      page.on('console', (m) => lines.push(m.text()));
      if (row.init) {
        await page.evaluateOnNewDocument(row.init);
      }
      await page.goto(url, { waitUntil: 'load' });
      await waitLog(/^web: notice: The game cannot start/, 20000);
      const shown = await page.evaluate(() => ({
        notice: !document.getElementById('notice').hidden,
        loading: !document.getElementById('loading').hidden,
        retry: !document.getElementById('notice-retry').hidden,
        text: document.getElementById('notice-text').textContent,
      }));
      check(shown.notice && !shown.loading && shown.retry, `${row.what}: the loading bar gave way to a message with Try again ("${shown.text}")`);
      await page.close();
      if (server) {
        server.close();
      }
    }
    // Try again goes past the service worker's copy: on a profile the worker controls, a start
    // that fails once, then Try again, and the page that comes is the network's and plays.
    // The worker takes no page over that started without it: once it is active, the next launch
    // of the page is its.
    const page = await openGame(ctx.b, ctx.url);
    await until('the service worker to be active',
                () => page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active))), 30000, 200);
    await page.reload({ waitUntil: 'load' });
    await until('the page to be under its service worker',
                () => page.evaluate(() => !!(navigator.serviceWorker && navigator.serviceWorker.controller)), 15000, 200);
    await page.evaluateOnNewDocument(loseContext);
    lines = [];
    await page.reload({ waitUntil: 'load' });
    await waitLog(/^web: notice: The game cannot start/, 20000);
    const byWorker = () => page.evaluate(() => performance.getEntriesByType('navigation')[0].workerStart > 0);
    check(await byWorker(), 'the failed start came from the service worker\'s copy');
    lines = [];
    await page.click('#notice-retry');
    await waitLog(/^web: first frame/, 20000);
    await until('the menu', async () => (await sceneOf(page)) === 'Menu', 20000);
    check(!(await byWorker()), 'Try again loaded the page from the network, not the worker\'s copy, and it plays');
  },
};

async function main() {
  const server = await serve(site, '127.0.0.1', 0);
  const url = `http://127.0.0.1:${server.address().port}/?seed=4`;
  const origin = `http://127.0.0.1:${server.address().port}/`;
  try {
    // The returning player's save: the game's own first save, with 5000 coins.
    let fixture;
    await browser.withFreshBrowser(puppeteer, 'qr-storage-', async (b) => {
      const page = await openGame(b, url);
      await closeRules(page);
      await settled(page);
      fixture = withCoins(saveText(await storedSave(b, origin)), 5000);
    });
    const names = only.length > 0 ? only : Object.keys(cases);
    for (const name of names) {
      if (!cases[name]) {
        throw new Error(`no case ${name}`);
      }
      step(`---- ${name}`);
      const profile = path.join(work, name);
      const ctx = { url, origin, profile, b: await browser.launch(puppeteer, profile) };
      try {
        if (name !== 'open-refused-none-stored') {
          await storeSave(ctx.b, origin, saveBytes(fixture));
        }
        await cases[name](ctx);
      } finally {
        await ctx.b.close().catch(() => null);
      }
    }
    step('web storage test: ok');
  } finally {
    server.close();
  }
}

const limit = setTimeout(() => {
  console.error(`web storage test: still running after ${kRunLimitMs / 1000} s; the page said:\n${lines.join('\n')}`);
  process.exit(1);
}, kRunLimitMs);
main().then(() => {
  clearTimeout(limit);
  process.exit(0);
}, (e) => {
  console.error(`web storage test: ${e.message}\nthe page said (last 60 lines):\n${lines.slice(-60).join('\n')}`);
  process.exit(1);
});
