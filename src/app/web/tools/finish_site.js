// Finishes the page in SITE (where the build put quietroom.js, .wasm and .data): copies the page,
// its manifest and the service worker in, draws the icons, names the service worker's cache
// after the files' contents, so every new build is a new offline copy, and writes each file's
// precompressed copies beside it (FILE.gz, and FILE.br with Node's own brotli) for the server to
// send with Content-Encoding.
//
//   node src/app/web/tools/finish_site.js SITE [NODE_MODULES]
//
// The icons: an emblem drawn for small sizes (a sleeping moon and its "z" on the game's own warm
// colour, nothing finer than a 48-pixel icon can show), drawn on a canvas in headless Chromium
// (puppeteer-core from NODE_MODULES) at 512 and 192 pixels. Without puppeteer-core or Chromium
// the icons are left out (the page still works; it only installs without a picture) and a line
// says so.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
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
  return browser.withFreshBrowser(puppeteer, 'qr-icons-', async (b) => {
    const page = await b.newPage();
    await page.setViewport({ width: 512, height: 512, deviceScaleFactor: 1 });
    await page.setContent('<body style="margin:0"><canvas id="c" width="512" height="512"></canvas></body>');
    for (const size of [512, 192]) {
      const png = await page.evaluate((s) => {
        const c = document.getElementById('c');
        c.width = s;
        c.height = s;
        const g = c.getContext('2d');
        const u = s / 512;
        // The whole square is the emblem's colour: a maskable icon may be cut to any shape, so the
        // moon stays inside the middle 80 %.
        g.fillStyle = '#2f4d5a';
        g.fillRect(0, 0, s, s);
        // The moon: a warm disc with a bite of the background out of it.
        g.fillStyle = '#f2c14e';
        g.beginPath();
        g.arc(236 * u, 276 * u, 150 * u, 0, Math.PI * 2);
        g.fill();
        g.fillStyle = '#2f4d5a';
        g.beginPath();
        g.arc(306 * u, 226 * u, 128 * u, 0, Math.PI * 2);
        g.fill();
        // One "z", bold enough to read at 48 pixels.
        g.fillStyle = '#f4efe6';
        g.font = `bold ${Math.round(120 * u)}px sans-serif`;
        g.textAlign = 'center';
        g.textBaseline = 'middle';
        g.fillText('z', 356 * u, 190 * u);
        return c.toDataURL('image/png');
      }, size);
      fs.writeFileSync(path.join(site, `icon-${size}.png`), Buffer.from(png.split(',')[1], 'base64'));
    }
    return true;
  });
}

// FILE.gz and FILE.br beside each file the page loads; a copy that saves nothing is left out.
function writeCompressedCopies(files) {
  for (const f of files) {
    const raw = fs.readFileSync(path.join(site, f));
    const copies = {
      '.gz': zlib.gzipSync(raw, { level: 9 }),
      '.br': zlib.brotliCompressSync(raw, {
        params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: raw.length },
      }),
    };
    for (const [suffix, data] of Object.entries(copies)) {
      const out = path.join(site, f + suffix);
      if (data.length < raw.length) {
        fs.writeFileSync(out, data);
      } else if (fs.existsSync(out)) {
        fs.rmSync(out);
      }
    }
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
  // The page itself is kept as './', the address it is opened at (and fetched at by this visit).
  const list = JSON.stringify(['./', ...files.filter((f) => f !== 'index.html')]);
  const text = fs.readFileSync(path.join(pageDir, 'sw.js.in'), 'utf8').replace('@VERSION@', version).replace('@FILES@', list);
  fs.writeFileSync(path.join(site, 'sw.js'), text);
  return version;
}

const kPageFiles = ['index.html', 'manifest.webmanifest', 'sw.js', 'quietroom.js', 'quietroom.wasm', 'quietroom.data'];

makeIcons().then((icons) => {
  const version = writeServiceWorker(icons);
  writeCompressedCopies(kPageFiles);
  console.log(`finish_site: ${site} ready (offline copy ${version}${icons ? ', icons made' : ', no icons'})`);
}, (e) => {
  console.error(`finish_site: the icons could not be made: ${e.stack || e}`);
  writeServiceWorker(false);
  writeCompressedCopies(kPageFiles);
  process.exit(1);
});
