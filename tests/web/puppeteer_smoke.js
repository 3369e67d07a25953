// Proves that the pieces the web host's browser tests will stand on work on this machine: the
// system's Chromium, headless and driven over the DevTools protocol by puppeteer-core (which never
// downloads a browser), loading a page from a local HTTP server, with a phone-sized touch
// viewport, a tap by a touch event, the page's console and a screenshot.
//
//   bash -c 'source scripts/common.sh && qr_install_puppeteer'   # into build-web/node_modules
//   node tests/web/puppeteer_smoke.js build-web/node_modules
//
// The browser is /usr/bin/chromium (Debian's chromium), or $QR_CHROMIUM. It runs with
// --no-sandbox, which Chromium needs when it runs as root (CI does), and a profile folder of its
// own that is removed afterwards. Exit status 0 and a last line "puppeteer smoke: ok ..." when
// everything held.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const modules = path.resolve(process.argv[2] || 'build-web/node_modules');
const chromium = process.env.QR_CHROMIUM || '/usr/bin/chromium';

function fail(message) {
  console.error(`puppeteer smoke: ${message}`);
  process.exit(1);
}

let puppeteer;
try {
  puppeteer = require(path.join(modules, 'puppeteer-core'));
} catch (e) {
  fail(`cannot load puppeteer-core from ${modules} (${e.message}); see the command at the top of this file`);
}
if (!fs.existsSync(chromium)) {
  fail(`no browser at ${chromium} (Debian package chromium)`);
}

// A page that counts taps that arrive as touch events, and says on its console when it is ready.
const page = `<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<title>smoke</title>
<style>html,body{margin:0;height:100%;touch-action:none}canvas{display:block;width:100%;height:100%}</style>
</head><body><canvas id="c"></canvas><script>
  const canvas = document.getElementById('c');
  canvas.width = innerWidth * devicePixelRatio;
  canvas.height = innerHeight * devicePixelRatio;
  const gl = canvas.getContext('webgl2');
  window.touches = 0;
  canvas.addEventListener('touchstart', (e) => { e.preventDefault(); window.touches++; console.log('touch ' + window.touches); });
  const ctx2d = gl ? null : canvas.getContext('2d');
  if (gl) { gl.clearColor(0.2, 0.45, 0.9, 1); gl.clear(gl.COLOR_BUFFER_BIT); }
  else { ctx2d.fillStyle = '#3373e6'; ctx2d.fillRect(0, 0, canvas.width, canvas.height); }
  console.log('ready ' + (gl ? 'webgl2' : '2d') + ' ' + canvas.width + 'x' + canvas.height);
</script></body></html>`;

async function main() {
  const server = http.createServer((req, res) => {
    if (req.url === '/' || req.url === '/index.html') {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(page);
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qr-chromium-'));
  const started = Date.now();
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--no-first-run', '--no-default-browser-check'],
  });
  try {
    const launchedMs = Date.now() - started;
    const tab = await browser.newPage();
    const lines = [];
    tab.on('console', (m) => lines.push(m.text()));
    await tab.setViewport({ width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const navigated = Date.now();
    await tab.goto(url, { waitUntil: 'load' });
    await tab.waitForFunction(() => document.title === 'smoke');
    const loadedMs = Date.now() - navigated;

    await tab.touchscreen.tap(180, 320);
    await tab.waitForFunction(() => window.touches === 1, { timeout: 5000 });
    const shot = await tab.screenshot({ type: 'png' });
    // A PNG of the whole 1080x1920 viewport: its signature and its size in the header.
    const png = Buffer.from(shot);
    if (png.readUInt32BE(0) !== 0x89504e47 || png.readUInt32BE(16) !== 1080 || png.readUInt32BE(20) !== 1920) {
      throw new Error(`unexpected screenshot: ${png.length} bytes, ${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`);
    }
    const ready = lines.find((l) => l.startsWith('ready '));
    if (!ready || !lines.includes('touch 1')) {
      throw new Error(`the page's console said: ${JSON.stringify(lines)}`);
    }
    const version = await browser.version();
    console.log(`puppeteer smoke: ok, ${version}, ${ready.slice(6)}, browser up in ${launchedMs} ms, page loaded in ${loadedMs} ms, one touch, screenshot ${png.length} bytes`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => fail(e.stack || String(e)));
