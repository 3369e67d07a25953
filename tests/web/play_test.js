// The web page played in headless Chromium the way a player plays it on a phone: every tap is a
// touch event at the place the game draws the button, every check is made on what the page
// shows (a screenshot, the scene's objects) or on its log. The phone is a tall one (360x800 at
// 3 device pixels, 9:20), with a look at a wider one (412x915 at 2.625) and at the narrowest
// shape (360x640) where the pointer's rules are tried.
//
//   node tests/web/play_test.js SITE NODE_MODULES WORK_DIR
//
// SITE is the finished page (scripts/web --build-only --out DIR puts it in DIR/build/site),
// NODE_MODULES holds puppeteer-core, WORK_DIR receives the browser profile and the screenshots.
// The seed 4 (the page's ?seed=) makes the level's first two disturbances the food and then the
// telephone, as in tests/scripts/level_timeout.script.
//
// In order: the first launch shows the rules, filling the tall screen with no bars, every target
// 48 CSS px or more; at rest on the rules, the menu and the shop, the canvas that frames drawn
// only where the fan moved left is the frame drawn whole; on the 16:9 phone, a quick second touch where the settings' Close was starts
// no level and a slide off Play presses nothing; the back gesture closing the settings and Enter
// closing them again; Play by a second finger while the first rests on the screen; a level where
// the food is answered
// by touch, a decoy tapped (a buzz of the phone) and the telephone left to ring out (a longer buzz); the level-end panel; the rewarded video's
// stand-in screen watched (the sound suspended meanwhile, the video standing still while the tab
// is hidden) and closed with Escape; back from the end panel to the menu, where back stays in the
// game; a second level played until the purse can pay for a floor colour; the shop, a drag on it
// that scrolls and buys nothing, and that purchase flushed to IndexedDB at once; the settings and
// a drag of the sound slider, then on to the sound off; on the 16:9 phone two taps that reach the
// page in one frame, timed by their own touches (100 ms apart the second is a double tap's, 350 ms
// apart both count and the second starts the level); in that level a decoy tapped at
// sound 0 (a heart lost, no buzz); the back gesture closing a panel; the tab being hidden pausing a
// level, silencing it and drawing nothing, the paused level resting once shown again; then a
// reload and a browser restart on the same profile, both finding the purse, the colour and the
// volume as they were left, also once turned to landscape (the turn-the-phone screen, over a
// level paused) and back
// and once the page's GPU context has been lost and given back; the wider phone filled too; a
// second tab refused while the first plays; and, with the network gone, the page started again
// from its service worker's copy, the game telling the player it is offline.
'use strict';

const fs = require('fs');
const path = require('path');
const { serve } = require('../../src/app/web/tools/serve');
const browser = require('../../src/app/web/tools/browser');

const [siteArg, modulesArg, workArg] = process.argv.slice(2);
if (!siteArg || !modulesArg || !workArg) {
  console.error('usage: play_test.js SITE NODE_MODULES WORK_DIR');
  process.exit(2);
}
const site = path.resolve(siteArg);
const work = path.resolve(workArg);
const profile = path.join(work, 'profile');
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });

const puppeteer = browser.loadPuppeteer(modulesArg);
const started = Date.now();
// The whole run is bounded: a hang anywhere ends it with the log so far.
const kRunLimitMs = 240000;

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
const { sleep, until } = browser;
const logged = (re) => lines.find((l) => re.test(l));
const waitLog = (re, timeoutMs) => until(`the page to log ${re}`, () => logged(re), timeoutMs);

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
  return b;
}

// The mean colour of a box of a screenshot (CSS pixels; the shot is at the device pixel ratio).
async function meanColour(page, png, box) {
  return page.evaluate(async (b64, bx) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const k = img.width / window.innerWidth;
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(Math.round(bx.x * k), Math.round(bx.y * k), Math.round(bx.w * k), Math.round(bx.h * k)).data;
    const sum = [0, 0, 0];
    for (let i = 0; i < d.length; i += 4) {
      sum[0] += d[i]; sum[1] += d[i + 1]; sum[2] += d[i + 2];
    }
    const n = d.length / 4;
    return sum.map((s) => s / n);
  }, Buffer.from(png).toString('base64'), box);
}
const colourDistance = (a, b) => Math.max(...a.map((v, i) => Math.abs(v - b[i])));

// A finger put down at `from` and moved to `to` in `steps` even steps, `stepMs` apart; it stays
// down until the caller lifts it (touchEnd).
async function slideFinger(page, from, to, steps, stepMs) {
  await page.touchscreen.touchStart(from.x, from.y);
  for (let i = 1; i <= steps; i++) {
    await sleep(stepMs);
    await page.touchscreen.touchMove(from.x + (to.x - from.x) * (i / steps), from.y + (to.y - from.y) * (i / steps));
  }
}

async function shot(page, name) {
  const png = await page.screenshot({ type: 'png', path: path.join(work, `${name}.png`) });
  return png;
}

async function openPage(b, url) {
  const page = await b.newPage();
  await page.setViewport(browser.kPhone);
  lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
  // The phone's buzzes, as the page asks for them (headless Chromium has no motor to ask).
  await page.evaluateOnNewDocument(() => {
    window.qrBuzzes = [];
    Object.defineProperty(navigator, 'vibrate', { configurable: true, value: (ms) => { window.qrBuzzes.push(ms); return true; } });
  });
  await page.goto(url, { waitUntil: 'load' });
  await waitLog(/^web: first frame \d+ ms after navigation$/, 20000);
  await until('the menu', async () => (await sceneOf(page)) === 'Menu', 20000);
  return page;
}

function purseOf(text) {
  const n = Number(text);
  if (!Number.isInteger(n)) {
    throw new Error(`not a purse: ${JSON.stringify(text)}`);
  }
  return n;
}

const flushCount = (page) => page.evaluate(() => window.quietroom.flushes());

// Whether the saves made since the flush count was `since` have reached IndexedDB: a flush done
// since then, and none running or waiting. Never true when nothing was flushed.
async function flushed(page, since) {
  const state = await page.evaluate(() => ({ n: window.quietroom.flushes(), busy: window.quietroom.flushing() }));
  return state.n > since && !state.busy;
}

// Every target of the scene as it shows now is a finger's size.
async function checkTargets(page, where) {
  const targets = await page.evaluate(() => window.quietroom.targets());
  const small = targets.filter((t) => t.width < 47.95 || t.height < 47.95);
  check(targets.length > 0 && small.length === 0,
        `${where}: all ${targets.length} targets are 48 CSS px or more` +
        (small.length > 0 ? ` (not: ${small.map((t) => `${t.name} ${t.width}x${t.height}`).join(', ')})` : ''));
}

// No empty bars: the screen's top and bottom rows show the game, not the page's black, and the
// top bar starts at the screen's top edge.
async function checkFilled(page, png, where, barName) {
  const vp = page.viewport();
  const black = [10, 10, 13];
  const top = await meanColour(page, png, { x: 0, y: 1, w: vp.width, h: 6 });
  const bottom = await meanColour(page, png, { x: 0, y: vp.height - 7, w: vp.width, h: 6 });
  check(colourDistance(top, black) > 12 && colourDistance(bottom, black) > 12,
        `${where}: the game reaches the top and the bottom edge (${top.map(Math.round)} / ${bottom.map(Math.round)})`);
  const bar = await object(page, barName);
  check(Math.abs(bar.y) < 1.5, `${where}: ${barName} starts at the screen's top edge (${bar.y})`);
}

// Chromium would offer the page for the home screen: it finds the manifest (which the page links
// only once the game shows) with its icons, and names no reason against installing it.
async function checkInstallable(page) {
  const cdp = await page.target().createCDPSession();
  let errors = null;
  try {
    await until('Chromium to find the page installable', async () => {
      errors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors;
      return errors.length === 0;
    }, 10000, 200);
  } catch (e) {
    check(false, `the page is installable (Chromium says: ${errors.map((x) => x.errorId).join(', ')})`);
  }
  const manifest = await cdp.send('Page.getAppManifest');
  await cdp.detach();
  check(/\/manifest\.webmanifest$/.test(manifest.url) && manifest.errors.length === 0,
        `the page is installable, from its manifest ${manifest.url}`);
}

// A second finger taps `at` while a first one rests on `rest`; returns the session to lift the
// resting finger with (liftResting).
async function secondFingerTap(page, rest, at) {
  const cdp = await page.target().createCDPSession();
  const f1 = { x: rest.x, y: rest.y, id: 1 };
  const f2 = { x: at.x, y: at.y, id: 2 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [f1] });
  await sleep(200);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [f1, f2] });
  await sleep(80);
  // CDP names the points that lift in a touchEnd: the second one.
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [f2] });
  return { cdp, f1 };
}
// Two taps at one place as quickly as a finger makes them: the four touch events are sent
// at once (one by one, each waiting for the page, they come slower than any double tap here).
async function quickDoubleTap(page, at) {
  const cdp = await page.target().createCDPSession();
  const finger = [{ x: at.x, y: at.y, id: 1 }];
  await Promise.all([
    cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: finger }),
    cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: finger }),
    cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
  ]);
  await cdp.detach();
}
// Two taps at one place whose touches reach the page between the same two frames, `gapMs` apart
// on the page's clock: the page's main thread is held (as a slow frame or a busy page holds it) from
// the first tap to the second, so no frame runs between them, and each tap's time can only come
// from its own events. The touches are the page's own TouchEvents, sent to the canvas at once.
async function tapsInOneFrame(page, at, gapMs) {
  await page.evaluate((p, gap) => {
    const canvas = document.getElementById('canvas');
    const send = (type, id) => {
      const t = new Touch({ identifier: id, target: canvas, clientX: p.x, clientY: p.y, pageX: p.x, pageY: p.y,
                            screenX: p.x, screenY: p.y, radiusX: 5, radiusY: 5, force: 1 });
      const down = type === 'touchstart';
      canvas.dispatchEvent(new TouchEvent(type, { bubbles: true, cancelable: true, touches: down ? [t] : [],
                                                  targetTouches: down ? [t] : [], changedTouches: [t] }));
    };
    send('touchstart', 101);
    send('touchend', 101);
    const until = performance.now() + gap;
    while (performance.now() < until) {
      // held: the frame waits
    }
    send('touchstart', 102);
    send('touchend', 102);
  }, at, gapMs);
}
const liftResting = (r) => r.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [r.f1] });

const audioState = (page) => page.evaluate(() => window.quietroom.audioState());
const presentedNow = (page) => page.evaluate(() => window.quietroom.presented().presented);

async function setViewportAndWait(page, viewport) {
  await page.setViewport(viewport);
  const w = Math.round(viewport.width * viewport.deviceScaleFactor);
  await until(`the canvas to be ${w} pixels wide`, () => page.evaluate((x) => document.getElementById('canvas').width === x, w), 5000);
  await sleep(200);
}

async function checkKept(page, expect, when) {
  const purse = purseOf((await object(page, 'Coins')).text);
  check(purse === expect.purse, `${when}: the purse is ${expect.purse} (${purse})`);
  const rules = await probe(page, 'ExitRulesPan');
  check(!rules.shown, `${when}: no rules on a second visit`);
  check(!logged(/^pageerror/), `${when}: no script errors`);
  await tapButton(page, 'Shop');
  await until('the shop', async () => seen(await probe(page, 'CloseShop')));
  const tag = await object(page, 'FloorSlot1Price');
  check(!tag.shown, `${when}: floor colour 1 is still bought (no price tag)`);
  await tapButton(page, 'CloseShop');
  await until('the shop to close', async () => !(await probe(page, 'CloseShop')).shown);
  await tapButton(page, 'Settings');
  await until('the settings', async () => seen(await probe(page, 'CloseSettings')));
  const slider = await object(page, 'SoundSlider');
  check(Math.abs(slider.value - expect.sound) < 0.01, `${when}: the sound volume is still ${expect.sound.toFixed(3)} (${slider.value})`);
  await tapButton(page, 'CloseSettings');
  await until('the settings to close', async () => !(await probe(page, 'CloseSettings')).shown);
}

// Plays a level by touch: answers the disturbances as they show until `answers` are answered,
// then answers none and waits for the level to end. Returns the names of the answered objects.
const kResponses = ['OnClickLightN1', 'OnClickLightN2', 'OnClickShtora', 'OnClickVentilator', 'OnClickTelefon',
                    'OnClickKreslo', 'OnClickTV', 'OnClickFood', 'OnClickMed'];
async function playLevel(page, answers) {
  const answered = [];
  const end = Date.now() + 120000;
  while (answered.length < answers) {
    if (Date.now() > end) {
      throw new Error(`only ${answered.length} disturbances answered`);
    }
    const shown = await page.evaluate((ops) => ops.map((o) => window.quietroom.probe(o)), kResponses);
    const i = shown.findIndex((p) => p && p.shown && p.pressable);
    if (i < 0) {
      await sleep(50);
      continue;
    }
    await page.touchscreen.tap(shown[i].x, shown[i].y);
    await until(`${kResponses[i]} answered`, async () => !(await probe(page, kResponses[i])).shown, 3000);
    answered.push(kResponses[i]);
  }
  return answered;
}

// Frames drawn in part (only where the room's fan moved, over what the canvas kept) leave on
// the canvas exactly what drawing the frame whole does: after a run of such frames the canvas is
// read, the same frame drawn whole at once, and read again.
async function checkPartFramesAddUp(page, where) {
  const counts = () => page.evaluate(() => window.quietroom.presented());
  let since = await counts();
  await until(`frames drawn in part ${where}`, async () => (await counts()).partial >= since.partial + 10, 15000);
  since = await counts();  // the screen settled: from here on every frame drawn should be in part
  await until(`more frames drawn in part ${where}`, async () => (await counts()).partial >= since.partial + 5, 15000);
  const found = await page.evaluate(() => {
    const now = window.quietroom.presented();
    const gl = document.getElementById('canvas').getContext('webgl2');
    const w = gl.drawingBufferWidth;
    const h = gl.drawingBufferHeight;
    const read = () => {
      const px = new Uint8Array(w * h * 4);
      gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
      return px;
    };
    const kept = read();
    window.quietroom.redrawWhole();
    const whole = read();
    let differ = 0;
    let box = null;
    for (let i = 0; i < kept.length; i += 4) {
      if (kept[i] !== whole[i] || kept[i + 1] !== whole[i + 1] || kept[i + 2] !== whole[i + 2]) {
        ++differ;
        const x = (i / 4) % w;
        const y = h - 1 - Math.floor(i / 4 / w);
        box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)] : [x, y, x, y];
      }
    }
    return { now, differ, box };
  });
  const wholeFrames = (c) => c.presented - c.partial;
  check(wholeFrames(found.now) === wholeFrames(since) && found.now.partial > since.partial,
        `${where}: the frames since the screen settled were all drawn in part (${found.now.partial - since.partial})`);
  check(found.differ === 0, `${where}: the canvas after frames drawn in part is the frame drawn whole` +
        (found.box ? ` (${found.differ} pixels differ, within ${found.box.join(',')})` : ''));
}

async function main() {
  const server = await serve(site, '127.0.0.1', 0);
  const url = `http://127.0.0.1:${server.address().port}/?seed=4`;
  let b = await browser.launch(puppeteer, profile);
  try {
    // ---- First launch: the rules.
    let page = await openPage(b, url);
    check(logged(/^web: saves loaded$/), 'the save folder was read from the browser before the launch');
    const first = Number(logged(/^web: first frame/).match(/(\d+) ms/)[1]);
    step(`first frame ${first} ms after navigation`);
    await checkInstallable(page);
    const rules = await until('the rules', async () => { const p = await probe(page, 'ExitRulesPan'); return p && p.shown ? p : null; });
    check(rules.shown, 'the first launch shows the rules');
    await checkPartFramesAddUp(page, 'the rules at rest');
    const box = { x: 40, y: 220, w: 280, h: 200 };
    const withRules = await meanColour(page, await shot(page, 'first-launch'), box);
    await tapButton(page, 'ExitRulesPan');
    await until('the rules to close', async () => !(await probe(page, 'ExitRulesPan')).shown);
    await sleep(500);  // the panel fades out over 0.15 s
    const menuShot = await shot(page, 'menu');
    const withoutRules = await meanColour(page, menuShot, box);
    check(colourDistance(withRules, withoutRules) > 12,
          `the rules panel was on the screen and is gone (${withRules.map(Math.round)} -> ${withoutRules.map(Math.round)})`);
    await checkFilled(page, menuShot, 'the menu at 360x800', 'TopBar');
    await checkTargets(page, 'the menu at 360x800');
    await checkPartFramesAddUp(page, 'the menu at rest');

    // ---- The pointer's rules, on the 16:9 phone where the settings' Close lies over Play: a quick
    // second touch where Close was is the second half of a double tap and starts no level; a
    // slide off Play presses nothing.
    await setViewportAndWait(page, browser.kShortPhone);
    await tapButton(page, 'Settings');
    await until('the settings', async () => seen(await probe(page, 'CloseSettings')));
    await checkTargets(page, 'the settings at 360x640');
    const closeAt = await probe(page, 'CloseSettings');
    const playBox = await object(page, 'PlayButton');
    check(closeAt.x > playBox.x && closeAt.x < playBox.x + playBox.width && closeAt.y > playBox.y &&
          closeAt.y < playBox.y + playBox.height, 'at 360x640 Play lies beneath the settings\' Close');
    await quickDoubleTap(page, closeAt);
    await sleep(800);
    check((await sceneOf(page)) === 'Menu' && !logged(/^web: scene Main$/) && !(await probe(page, 'CloseSettings')).shown,
          'a quick second touch where Close was closed the settings once and started no level');
    const playAt = await probe(page, 'Play');
    await slideFinger(page, playAt, { x: playAt.x, y: playAt.y - 270 }, 6, 30);
    await page.touchscreen.touchEnd();
    await sleep(800);
    check((await sceneOf(page)) === 'Menu' && !logged(/^web: scene Main$/), 'a slide off Play pressed nothing');
    await setViewportAndWait(page, browser.kPhone);

    // ---- The back gesture is Escape: it closes the open panel.
    await tapButton(page, 'Settings');
    await until('the settings', async () => seen(await probe(page, 'CloseSettings')));
    await page.goBack({ timeout: 2000 }).catch(() => null);
    await until('the back gesture to close the settings', async () => !(await probe(page, 'CloseSettings')).shown, 3000);
    check(page.url() === url, 'the back gesture closed the settings and stayed on the page');

    // ---- Enter presses the open panel's main button: the settings' Close.
    await tapButton(page, 'Settings');
    await until('the settings', async () => seen(await probe(page, 'CloseSettings')));
    await page.keyboard.press('Enter');
    await until('Enter to close the settings', async () => !(await probe(page, 'CloseSettings')).shown, 3000);
    check((await sceneOf(page)) === 'Menu', 'Enter closed the settings and started no level');

    // ---- A level, started by a second finger while the first rests on the room: the food
    // answered by touch, the telephone left to ring out.
    const playNow = await until('Play to show', async () => { const p = await probe(page, 'Play'); return p && p.shown ? p : null; });
    const resting = await secondFingerTap(page, { x: 180, y: 330 }, playNow);
    await until('the level', async () => (await sceneOf(page)) === 'Main', 10000);
    check(logged(/^web: scene Main$/), 'a second finger\'s touch on Play started a level while the first rested');
    await liftResting(resting);
    await sleep(100);
    await checkFilled(page, await shot(page, 'level-start'), 'the level at 360x800', 'ScoreBar');
    await checkTargets(page, 'the level at 360x800');
    const answered = await playLevel(page, 1);
    check(answered[0] === 'OnClickFood', 'the food was disturbed first and answered by touch');
    // A slip (the first light's decoy: a heart lost) buzzes the phone briefly; the level's end
    // buzzes it longer.
    const buzzes = () => page.evaluate(() => window.qrBuzzes.slice());
    check((await buzzes()).length === 0, 'no buzz for an answer');
    await tapButton(page, 'fakeButClick', '0');
    await until('a buzz for the slip', async () => (await buzzes()).length === 1, 3000);
    check(true, `a tap on a decoy buzzed the phone (${await buzzes()})`);
    const inLevel = await meanColour(page, await shot(page, 'level'), { x: 60, y: 200, w: 240, h: 240 });
    const ended = await waitLog(/^level ended by /, 15000);
    check(/Telephone/.test(ended) && logged(/^earned \d+ coins$/), `the telephone was left to ring out (${ended})`);
    const earned1 = Number(logged(/^earned (\d+) coins$/).match(/\d+/)[0]);
    await until('a buzz for the level\'s end', async () => (await buzzes()).length === 2, 3000);
    const [slipBuzz, endBuzz] = await buzzes();
    check(endBuzz > slipBuzz, `the level's end buzzed the phone, longer than a slip (${slipBuzz} then ${endBuzz} ms)`);
    check(earned1 >= 1, `the answered disturbance earned coins (${earned1})`);

    // ---- The level-end panel.
    await until('the end panel', async () => { const p = await probe(page, 'RestartLevel'); return p && p.shown; }, 5000);
    // Taps where its Menu lies while it still waits and fades in press nothing, then or later:
    // the player has not seen it yet. (The taps after this show it working once it is in view.)
    const unseenMenu = await probe(page, 'GoToMenu');
    check(!unseenMenu.pressable, 'the end panel takes no press before it is seen');
    await page.touchscreen.tap(unseenMenu.x, unseenMenu.y);
    await sleep(150);
    await page.touchscreen.tap(unseenMenu.x, unseenMenu.y);
    await sleep(1500);  // it comes up over the boss getting up, in about a second
    check((await sceneOf(page)) === 'Main', 'taps on the end panel before it showed pressed nothing');
    const endShot = await shot(page, 'level-end');
    const endPanel = await meanColour(page, endShot, { x: 60, y: 200, w: 240, h: 240 });
    check(colourDistance(inLevel, endPanel) > 12, `the level-end panel covers the room (${inLevel.map(Math.round)} -> ${endPanel.map(Math.round)})`);
    const dimTop = await meanColour(page, endShot, { x: 0, y: 1, w: 360, h: 6 });
    const dimBottom = await meanColour(page, endShot, { x: 0, y: 793, w: 360, h: 6 });
    check(colourDistance(dimTop, dimBottom) < 40 && colourDistance(dimBottom, [10, 10, 13]) > 6,
          `the end panel's dimming reaches both edges (${dimTop.map(Math.round)} / ${dimBottom.map(Math.round)})`);
    await checkTargets(page, 'the end panel at 360x800');
    const soundBefore = await audioState(page);
    check(soundBefore === 'running', `the sound plays after the first touches (${soundBefore})`);

    // ---- The rewarded video's stand-in: watched to its end, closed with the Escape key.
    await tapButton(page, 'ViewX3Ad');
    await waitLog(/^HandleRewardedAdOpening event received$/, 5000);
    const video = await meanColour(page, await shot(page, 'video'), { x: 0, y: 0, w: 360, h: 800 });
    check(colourDistance(video, endPanel) > 12, 'the video covers the game');
    await until('the sound to be suspended under the video', async () => (await audioState(page)) === 'suspended', 3000);
    check(true, 'the AudioContext is suspended while the video shows');
    // Nobody watches a hidden tab: there the video stands still and pays nothing; shown again, it
    // goes on.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await sleep(6500);
    check(!logged(/^coins after ad \d+$/), 'the video paid nothing while the tab was hidden');
    await page.evaluate(() => {
      delete document.visibilityState;
      document.dispatchEvent(new Event('visibilitychange'));
    });
    // The video runs 5 s of the game's real time (slower than the clock on a busy machine); Escape
    // closes it once it has ended and does nothing before.
    await sleep(4000);
    await until('the video to end and close on Escape', async () => {
      await page.keyboard.press('Escape');
      return logged(/^HandleRewardedAdClosed event received$/);
    }, 30000, 250);
    check(logged(/^coins after ad \d+$/), `the video paid the level's coins three times (${logged(/^coins after ad/)})`);
    await until('the sound to run again after the video', async () => (await audioState(page)) === 'running', 3000);
    check(true, 'the AudioContext runs again once the video is gone');

    // ---- Back to the menu with the purse; a second level for a floor colour's 20 coins.
    await sleep(300);
    const earnedPanel = await probe(page, 'CloseYouEarnedX3');
    if (earnedPanel && earnedPanel.shown) {
      await tapButton(page, 'CloseYouEarnedX3');
      await until('the tripled-coins notice to close', async () => !(await probe(page, 'CloseYouEarnedX3')).shown, 3000);
    }
    // Back on the end panel is one step back: the menu. Back on the bare menu stays in the game.
    await until('the end panel again', async () => { const p = await probe(page, 'GoToMenu'); return p && p.shown && p.pressable; }, 5000);
    await page.goBack({ timeout: 2000 }).catch(() => null);
    await until('back on the end panel to land in the menu', async () => (await sceneOf(page)) === 'Menu', 10000);
    check(page.url() === url, 'back on the end panel went to the menu and stayed on the page');
    await sleep(300);
    await page.goBack({ timeout: 2000 }).catch(() => null);
    await until('the leaving notice', () => page.evaluate(() => !document.getElementById('toast').hidden), 3000);
    check(page.url() === url && (await sceneOf(page)) === 'Menu', 'back on the bare menu stays in the game and says how to leave');
    let purse = purseOf((await object(page, 'Coins')).text);
    check(purse >= earned1, `the purse holds the level's coins (${purse})`);
    if (purse < 20) {
      await tapButton(page, 'Play');
      await until('the level', async () => (await sceneOf(page)) === 'Main', 10000);
      lines = lines.filter((l) => !/^level ended by |^earned /.test(l));
      await playLevel(page, 20 - purse);
      await waitLog(/^level ended by /, 20000);
      await tapButton(page, 'GoToMenu');
      await until('the menu', async () => (await sceneOf(page)) === 'Menu', 10000);
      purse = purseOf((await object(page, 'Coins')).text);
    }
    check(purse >= 20, `the purse can pay 20 coins (${purse})`);

    // ---- The shop: floor colour 1 for 20 coins.
    await tapButton(page, 'Shop');
    await until('the shop', async () => seen(await probe(page, 'CloseShop')));
    check((await object(page, 'FloorSlot1Price')).shown, 'floor colour 1 shows its price before');
    await checkFilled(page, await shot(page, 'shop-open'), 'the shop at 360x800', 'TopBar');
    const shopPanel = await object(page, 'ShopPan');
    check(Math.abs(shopPanel.y + shopPanel.height - 800) < 1.5, `the shop reaches the screen's bottom edge (${shopPanel.y + shopPanel.height})`);
    await checkTargets(page, 'the shop at 360x800');
    await checkPartFramesAddUp(page, 'the open shop at rest');
    // A drag on the goods scrolls them and buys nothing, though it starts and ends on a swatch (the
    // goods follow the finger, a few pixels behind it: it starts near the swatch's lower edge).
    const swatch = await object(page, 'WallsSlot3');
    const savesBefore = lines.filter((l) => l === 'Data saved').length;
    const dragX = swatch.x + swatch.width / 2;
    const dragY = swatch.y + swatch.height * 0.85;
    await slideFinger(page, { x: dragX, y: dragY }, { x: dragX, y: dragY - 120 }, 4, 30);
    await sleep(300);
    const under = await object(page, 'WallsSlot3');
    const endY = dragY - 120;
    check(under.height > 0 && endY >= under.y && endY <= under.y + under.height,
          `the drag ends on the swatch it started on (finger at ${endY}, swatch ${under.y}..${under.y + under.height})`);
    await page.touchscreen.touchEnd();
    await sleep(600);
    const dragged = await object(page, 'WallsSlot3');
    check(dragged.height > 0 && dragged.y < swatch.y - 60, `the drag scrolled the shop (${swatch.y} -> ${dragged.y})`);
    check(lines.filter((l) => l === 'Data saved').length === savesBefore && !(await object(page, 'CantBuyItem')).shown &&
          purseOf((await object(page, 'ShopCoins')).text) === purse, 'the drag on the shop bought nothing');
    await slideFinger(page, { x: dragX, y: dragY - 120 }, { x: dragX, y: dragY + 40 }, 4, 30);
    await page.touchscreen.touchEnd();
    await sleep(400);
    // The purchase reaches IndexedDB at once, before any hide or close of the tab.
    const flushesBeforeBuying = await flushCount(page);
    await tapButton(page, 'Floor', '1');
    await until('the purchase', async () => !(await object(page, 'FloorSlot1Price')).shown, 3000);
    await until('the purchase to be flushed', () => flushed(page, flushesBeforeBuying), 3000);
    check(true, 'the purchase was flushed to IndexedDB without the tab being hidden');
    const shopPurse = purseOf((await object(page, 'ShopCoins')).text);
    check(shopPurse === purse - 20, `the purchase took 20 coins (${purse} -> ${shopPurse})`);
    await shot(page, 'shop');
    purse = shopPurse;
    await tapButton(page, 'CloseShop');
    await until('the shop to close', async () => !(await probe(page, 'CloseShop')).shown);

    // ---- The settings: the sound slider dragged from its right end to a third.
    await tapButton(page, 'Settings');
    await until('the settings', async () => seen(await probe(page, 'CloseSettings')));
    const slider = await object(page, 'SoundSlider');
    check(Math.abs(slider.value - 1) < 0.01, 'the sound starts at full volume');
    const y = slider.y + slider.height / 2;
    const from = slider.x + slider.width * 0.97;
    const to = slider.x + slider.width * 0.3;
    await slideFinger(page, { x: from, y }, { x: to, y }, 8, 40);
    await sleep(100);
    await page.touchscreen.touchEnd();
    const sound = await until('the slider to move', async () => {
      const s = await object(page, 'SoundSlider');
      return s.value < 0.9 ? s.value : null;
    }, 3000);
    check(sound > 0.05 && sound < 0.6, `the drag set the sound volume (${sound.toFixed(3)})`);
    await shot(page, 'settings');
    // And on past its left end: the sound off, which the next level's slip must not buzz.
    const knob = slider.x + slider.width * sound;
    await slideFinger(page, { x: knob, y }, { x: slider.x - 20, y }, 6, 40);
    await sleep(100);
    await page.touchscreen.touchEnd();
    const silent = (await until('the slider at its left end', async () => {
      const s = await object(page, 'SoundSlider');
      return s.value < 0.001 ? { value: s.value } : null;
    }, 3000)).value;
    check(silent === 0, `a drag past the left end turned the sound off (${silent})`);

    // ---- A tap's time is its touches' own, not the frame's that takes them: on the 16:9 phone,
    // two taps where the settings' Close lies over Play reach the page in one frame. 100 ms apart,
    // the second is the second half of a double tap: the settings close and no level starts.
    // 350 ms apart, both count: the settings close and Play starts the level.
    await setViewportAndWait(page, browser.kShortPhone);
    const closeOverPlay = await probe(page, 'CloseSettings');
    const playUnder = await object(page, 'PlayButton');
    check(closeOverPlay.shown && closeOverPlay.x > playUnder.x && closeOverPlay.x < playUnder.x + playUnder.width &&
          closeOverPlay.y > playUnder.y && closeOverPlay.y < playUnder.y + playUnder.height,
          'at 360x640 Play still lies beneath the settings\' Close');
    await tapsInOneFrame(page, closeOverPlay, 100);
    await until('the settings to close', async () => { const c = await probe(page, 'CloseSettings'); return !(c && c.shown); }, 3000);
    await sleep(800);
    const afterQuickPair = await sceneOf(page);
    check(afterQuickPair === 'Menu', 'two taps 100 ms apart that reached the page in one frame: the settings closed and ' +
          `the second started no level (the scene is ${afterQuickPair})`);
    await tapButton(page, 'Settings');
    await until('the settings', async () => seen(await probe(page, 'CloseSettings')));
    await tapsInOneFrame(page, closeOverPlay, 350);
    const bothCounted = await until('the level', async () => (await sceneOf(page)) === 'Main', 5000).then(() => true, () => false);
    check(bothCounted, 'two taps 350 ms apart that reached the page in one frame both counted: ' +
          `the settings closed and Play started the level (the scene is ${await sceneOf(page)})`);
    await setViewportAndWait(page, browser.kPhone);

    // ---- The tab hidden in the level: the level waits on its pause panel.
    await sleep(500);
    check(await page.evaluate(() => window.quietroom.wakeLocked()) || !(await page.evaluate(() => !!navigator.wakeLock)),
          'the screen is kept awake while the level runs');
    // With the sound off a slip costs its heart as ever, and the phone stays still.
    const hearts = async () => {
      const first = await object(page, 'Heart0');
      const last = await object(page, 'Heart2');
      const box = { x: first.x, y: first.y, w: last.x + last.width - first.x, h: first.height };
      return meanColour(page, await shot(page, 'hearts'), box);
    };
    const heartsFull = await hearts();
    const buzzesBefore = (await buzzes()).length;
    await tapButton(page, 'fakeButClick', '0');
    await until('the slip to cost a heart', async () => colourDistance(heartsFull, await hearts()) > 8, 3000);
    await sleep(300);
    check((await buzzes()).length === buzzesBefore, `with the sound off a slip buzzed nothing (${await buzzes()})`);
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await waitLog(/^web: the tab was hidden: level paused$/, 3000);
    check((await probe(page, 'PauseGame', 'false')).shown, 'hiding the tab paused the level');
    await until('the sound to be suspended while hidden', async () => (await audioState(page)) === 'suspended', 3000);
    check(true, 'the AudioContext is suspended while the tab is hidden');
    const presentedHidden = await presentedNow(page);
    await sleep(600);
    check((await presentedNow(page)) === presentedHidden, 'nothing is drawn while the tab is hidden');
    await page.evaluate(() => {
      delete document.visibilityState;
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await until('the sound to run again once shown', async () => (await audioState(page)) === 'running', 3000);
    check(true, 'the AudioContext runs again once the tab is shown');
    await sleep(500);
    const presentedPaused = await presentedNow(page);
    await sleep(1000);
    const pausedFrames = (await presentedNow(page)) - presentedPaused;
    check(pausedFrames <= 3, `the paused level rests: ${pausedFrames} frames put on screen in a second`);
    // Turned sideways in a running level: the turn screen, over the level paused.
    await tapButton(page, 'PauseGame', 'false');
    await until('the level to run again', async () => !(await probe(page, 'PauseGame', 'false')).shown, 3000);
    await page.setViewport({ ...browser.kPhone, width: 800, height: 360 });
    await until('the turn-the-phone screen in a level', () => page.evaluate(() => !document.getElementById('turn').hidden), 5000);
    check((await probe(page, 'PauseGame', 'false')).shown, 'turning the phone sideways paused the level under the turn screen');
    await setViewportAndWait(page, browser.kPhone);
    // Finished from the pause panel: the level's coins are the player's too.
    const flushesBeforeFinish = await flushCount(page);
    await tapButton(page, 'FinishLevel');
    await tapButton(page, 'GoToMenu');
    await until('the menu', async () => (await sceneOf(page)) === 'Menu', 10000);
    purse = purseOf((await object(page, 'Coins')).text);
    await until('flushes to settle', () => flushed(page, flushesBeforeFinish), 10000, 10);
    const expect = { purse, sound: silent };

    // ---- A second tab of the same browser is refused while this one plays.
    const second = await b.newPage();
    const secondLines = [];
    second.on('console', (m) => secondLines.push(m.text()));
    await second.setViewport(browser.kPhone);
    await second.goto(url, { waitUntil: 'load' });
    await until('the second tab to be refused', () => secondLines.find((l) => /^web: notice: .*already open in another tab/.test(l)), 5000);
    const noticeShown = await second.evaluate(() => !document.getElementById('notice').hidden &&
      /already open/.test(document.getElementById('notice-text').textContent));
    check(noticeShown, 'a second tab says the game is already open, and does not start it');
    check(!secondLines.some((l) => /^web: saves loaded$/.test(l)), 'the second tab never read the saves');
    await shot(second, 'second-tab');
    await second.close();

    // ---- A reload keeps everything.
    if ((await sceneOf(page)) !== 'Menu') {
      throw new Error(`expected the menu before the reload, not ${await sceneOf(page)}`);
    }
    await page.close();
    page = await openPage(b, url);
    await checkKept(page, expect, 'after a reload');
    await until('flushes to settle', () => flushed(page, 0), 10000, 10);

    // ---- Turned to landscape: the page asks for the phone to be turned upright, over the game
    // held still; turned back, the game goes on and takes taps.
    await page.setViewport({ ...browser.kPhone, width: 800, height: 360 });
    await until('the turn-the-phone screen', () => page.evaluate(() => !document.getElementById('turn').hidden), 5000);
    const landscape = await shot(page, 'landscape');
    const turnScreen = await meanColour(page, landscape, { x: 100, y: 40, w: 600, h: 280 });
    check(Math.max(...turnScreen) < 60, `landscape shows the turn-the-phone screen over the game (${turnScreen.map(Math.round)})`);
    await setViewportAndWait(page, browser.kPhone);
    check(await page.evaluate(() => document.getElementById('turn').hidden), 'upright again, the turn screen is gone');
    await tapButton(page, 'Settings');
    await until('the settings after turning back', async () => seen(await probe(page, 'CloseSettings')));
    await tapButton(page, 'CloseSettings');
    await until('the settings to close', async () => !(await probe(page, 'CloseSettings')).shown);

    // ---- A wider phone (412x915 at 2.625) is filled as well, with targets for fingers.
    await setViewportAndWait(page, browser.kWidePhone);
    await checkFilled(page, await shot(page, 'menu-412x915'), 'the menu at 412x915', 'TopBar');
    await checkTargets(page, 'the menu at 412x915');
    await setViewportAndWait(page, browser.kPhone);

    // ---- The GPU taken from the page and given back (a phone does it to pages in the
    // background): the page draws the menu again as it was.
    await page.evaluate(() => {
      window.qrLoseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
      window.qrLoseContext.loseContext();
    });
    await waitLog(/^web: the drawing context was lost$/, 5000);
    await page.evaluate(() => window.qrLoseContext.restoreContext());
    await waitLog(/^web: the drawing context is back$/, 5000);
    await sleep(500);
    const redrawn = await meanColour(page, await shot(page, 'context-restored'), box);
    check(colourDistance(redrawn, withoutRules) < 12,
          `the menu is drawn again after the context came back (${redrawn.map(Math.round)}, before ${withoutRules.map(Math.round)})`);

    // ---- So does a browser restart on the same profile.
    await b.close();
    b = await browser.launch(puppeteer, profile);
    page = await openPage(b, url);
    await checkKept(page, expect, 'after a browser restart');
    await shot(page, 'after-restart');

    // ---- Offline: the service worker's copy of the page starts the game with no network, and
    // the game hears from the browser that there is none.
    await until('the page to be under its service worker',
                () => page.evaluate(() => !!(navigator.serviceWorker && navigator.serviceWorker.controller)), 15000, 200);
    await page.setOfflineMode(true);
    lines = [];
    await page.reload({ waitUntil: 'load' });
    await waitLog(/^web: first frame \d+ ms after navigation$/, 20000);
    await until('the menu offline', async () => (await sceneOf(page)) === 'Menu', 20000);
    check(!(await page.evaluate(() => navigator.onLine)), 'the browser is offline');
    check(purseOf((await object(page, 'Coins')).text) === expect.purse, 'offline, the page started from its offline copy with the save');
    const offlineNotice = await until('the no-internet notice', async () => { const p = await probe(page, 'CloseInternetTab'); return p && p.shown ? p : null; }, 5000);
    check(offlineNotice.shown, "the game's reachability follows the browser's: the no-internet notice shows");
    await shot(page, 'offline');
    step('web play test: ok');
  } finally {
    await b.close().catch(() => null);
    server.close();
  }
}

const limit = setTimeout(() => {
  console.error(`web play test: still running after ${kRunLimitMs / 1000} s; the page said:\n${lines.join('\n')}`);
  process.exit(1);
}, kRunLimitMs);
main().then(() => {
  clearTimeout(limit);
  process.exit(0);
}, (e) => {
  console.error(`web play test: ${e.message}\nthe page said (last 60 lines):\n${lines.slice(-60).join('\n')}`);
  process.exit(1);
});
