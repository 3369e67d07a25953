// The system's Chromium, headless, through puppeteer-core (which never downloads a browser), for
// the build's icons, the browser test and the frame benchmark. Chromium needs --no-sandbox as
// root (CI runs as root); the profile folder is the caller's, so a test can restart the browser
// on the same profile.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');

function loadPuppeteer(modules) {
  return require(path.join(path.resolve(modules), 'puppeteer-core'));
}

function chromiumPath() {
  const p = process.env.QR_CHROMIUM || '/usr/bin/chromium';
  if (!fs.existsSync(p)) {
    throw new Error(`no browser at ${p} (Debian package chromium)`);
  }
  return p;
}

async function launch(puppeteer, profile) {
  return puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    userDataDir: profile,
    protocolTimeout: 60000,
    // Chromium's own choice of GL, SwiftShader where there is no GPU (CI has none): allowed in so
    // many words, as Chromium is dropping the silent fallback. Forcing ANGLE's SwiftShader instead
    // costs some 300 ms for every new WebGL context here.
    args: ['--no-sandbox', '--no-first-run', '--no-default-browser-check', '--enable-unsafe-swiftshader'],
  });
}

// fn(browser) on a browser of a fresh profile (a first visit: nothing cached), made under the
// system's temporary folder with `prefix`; the browser is closed and the profile removed after.
async function withFreshBrowser(puppeteer, prefix, fn) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const b = await launch(puppeteer, profile);
  try {
    return await fn(b);
  } finally {
    await b.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Asks fn() every `everyMs` until it gives something true, and returns that; throws "timed out
// waiting for WHAT" after `timeoutMs`.
async function until(what, fn, timeoutMs = 10000, everyMs = 50) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) {
      return v;
    }
    if (Date.now() > end) {
      throw new Error(`timed out waiting for ${what}`);
    }
    await sleep(everyMs);
  }
}

// A phone's viewport: a tall 360x800 CSS pixels (9:20) at three device pixels each, with touch;
// a wider one at 2.625; and the narrowest shape the game is laid out for (16:9).
const kPhone = { width: 360, height: 800, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const kWidePhone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const kShortPhone = { width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

module.exports = { loadPuppeteer, chromiumPath, launch, withFreshBrowser, sleep, until, kPhone, kWidePhone, kShortPhone };
