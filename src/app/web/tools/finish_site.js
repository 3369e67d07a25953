// Finishes the page from what the emscripten build made (quietroom.js, .wasm and .data in BUILT)
// and swaps it in as the site the server serves:
//
//   node src/app/web/tools/finish_site.js BUILT SITE [NODE_MODULES]
//
// The finished page goes into a new folder beside SITE (SITE-<date>-<time>-<random>), never into
// the one being served; once it is whole, SITE (a link) is made to name it in one rename, so a
// request is answered from the old build or the new one, never from a folder half rewritten. The
// folders of earlier builds are removed then (a SITE that is still a plain folder, from before
// the builds were swapped in, goes with them).
//
// In the new folder:
// - The game's files under names made from their contents: quietroom.<hash>.wasm, .data and .js.
//   The script names its wasm and data by those names (the literals emscripten writes for them
//   are rewritten before the script's own hash is taken), and index.html names the script, the
//   wasm and the data (its preloads and its script), so each file names only files of its own
//   build, and a browser that holds a name holds the one body that ever had it.
// - index.html, the manifest and the icons keep their names: the page is the address players open,
//   and an installed app finds its manifest and icons by name.
// - sw.js, the service worker: the list of exactly this build's files and a cache named after all
//   of their contents (sw.js.in says how it keeps one build whole).
// - FILE.gz and FILE.br beside each file the page loads (Node's zlib and brotli), for the server
//   to send with Content-Encoding (it checks that a copy unpacks to its file before sending it).
// - files.json: the build's name for each file (its "names"), the service worker's list and
//   its cache's version, for scripts/web's sizes and for the tests.
//
// The icons: an emblem drawn for small sizes (a sleeping moon and its "z" on the game's own warm
// colour, nothing finer than a 48-pixel icon can show), drawn on a canvas in headless Chromium
// (puppeteer-core from NODE_MODULES) at 512 and 192 pixels. Without puppeteer-core or Chromium
// the icons are left out (the page still works; it only installs without a picture) and a line
// says so.
//
// Also a module: finishSite(built, folder, modules) makes the folder, swapIn(site, folder) swaps it
// in, publish(built, site, modules) does both as the command does.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const browser = require('./browser');

const pageDir = path.join(__dirname, '..', 'page');
const kGameFiles = ['quietroom.js', 'quietroom.wasm', 'quietroom.data'];

const contentHash = (bytes, n) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, n);

// FILE with its content's hash before the extension: quietroom.wasm -> quietroom.3f09c1a2b4d5.wasm.
function hashedName(name, bytes) {
  const ext = path.extname(name);
  return `${name.slice(0, -ext.length)}.${contentHash(bytes, 12)}${ext}`;
}

// Each quoted 'NAME' or "NAME" in text becomes the build's name for it; `needed` names the ones
// that must be there (a text that no longer names them would load nothing of this build).
function renameIn(text, names, needed, what) {
  let out = text;
  for (const [plain, hashed] of Object.entries(names)) {
    const quoted = new RegExp(`(["'])${plain.replace(/\./g, '\\.')}\\1`, 'g');
    let found = 0;
    out = out.replace(quoted, (m, q) => {
      ++found;
      return q + hashed + q;
    });
    if (found === 0 && needed.includes(plain)) {
      throw new Error(`${what} no longer names '${plain}' in quotes: the file names cannot be given to it`);
    }
  }
  return out;
}

async function makeIcons(folder, modules) {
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
      fs.writeFileSync(path.join(folder, `icon-${size}.png`), Buffer.from(png.split(',')[1], 'base64'));
    }
    return true;
  });
}

// FILE.gz and FILE.br beside each file the page loads; a copy that saves nothing is left out.
function writeCompressedCopies(folder, files) {
  for (const f of files) {
    const raw = fs.readFileSync(path.join(folder, f));
    const copies = {
      '.gz': zlib.gzipSync(raw, { level: 9 }),
      '.br': zlib.brotliCompressSync(raw, {
        params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: raw.length },
      }),
    };
    for (const [suffix, data] of Object.entries(copies)) {
      if (data.length < raw.length) {
        fs.writeFileSync(path.join(folder, f + suffix), data);
      }
    }
  }
}

// The finished page in `folder` (made here; it must not exist yet) from the build in `built`.
// Resolves to what files.json holds.
async function finishSite(built, folder, modules) {
  for (const f of kGameFiles) {
    if (!fs.existsSync(path.join(built, f))) {
      throw new Error(`${f} missing in ${built}: build the web host first`);
    }
  }
  fs.mkdirSync(folder);
  const names = {};
  const write = (name, bytes) => fs.writeFileSync(path.join(folder, name), bytes);
  for (const f of ['quietroom.wasm', 'quietroom.data']) {
    const bytes = fs.readFileSync(path.join(built, f));
    names[f] = hashedName(f, bytes);
    write(names[f], bytes);
  }
  const script = renameIn(fs.readFileSync(path.join(built, 'quietroom.js'), 'utf8'), names,
                          ['quietroom.wasm', 'quietroom.data'], "emscripten's quietroom.js");
  names['quietroom.js'] = hashedName('quietroom.js', Buffer.from(script));
  write(names['quietroom.js'], script);
  write('index.html', renameIn(fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8'), names, ['quietroom.js'], 'index.html'));
  fs.copyFileSync(path.join(pageDir, 'manifest.webmanifest'), path.join(folder, 'manifest.webmanifest'));

  const icons = await makeIcons(folder, modules);
  const files = ['index.html', 'manifest.webmanifest', ...kGameFiles.map((f) => names[f])];
  if (icons) {
    files.push('icon-192.png', 'icon-512.png');
  }
  const hash = crypto.createHash('sha256');
  for (const f of files) {
    hash.update(f);
    hash.update(fs.readFileSync(path.join(folder, f)));
  }
  const version = hash.digest('hex').slice(0, 16);
  // The page itself is kept as './', the address it is opened at.
  const cached = ['./', ...files.filter((f) => f !== 'index.html')];
  write('sw.js', fs.readFileSync(path.join(pageDir, 'sw.js.in'), 'utf8')
    .replace('@VERSION@', version).replace('@FILES@', JSON.stringify(cached)));
  writeCompressedCopies(folder, ['index.html', 'manifest.webmanifest', 'sw.js', ...kGameFiles.map((f) => names[f])]);
  const made = { version, names, cached, icons };
  write('files.json', JSON.stringify(made, null, 2) + '\n');
  return made;
}

// A folder for the next build beside `site`: SITE-20270105-044213-3fa9c1.
function newFolderFor(site) {
  const stamp = new Date().toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 15);
  return `${site}-${stamp}-${crypto.randomBytes(3).toString('hex')}`;
}

function isBuildFolder(site, name) {
  const prefix = path.basename(site) + '-';
  return name.startsWith(prefix) && /^\d{8}-\d{6}-[0-9a-f]{6}$/.test(name.slice(prefix.length));
}

// Makes `site` a link to `folder` (a build folder beside it) in one rename, then removes the
// older build folders beside it.
function swapIn(site, folder) {
  const dir = path.dirname(site);
  if (path.dirname(path.resolve(folder)) !== path.resolve(dir) || !isBuildFolder(site, path.basename(folder))) {
    throw new Error(`swapIn: ${folder} is not a build folder beside ${site}`);
  }
  // Relative, so the whole build folder can be moved.
  const link = path.join(dir, `.${path.basename(site)}.${process.pid}.${crypto.randomBytes(3).toString('hex')}`);
  fs.symlinkSync(path.basename(folder), link);
  let before = null;
  try {
    before = fs.lstatSync(site);
  } catch (e) {
    if (e.code !== 'ENOENT') {
      throw e;
    }
  }
  if (before !== null && !before.isSymbolicLink()) {
    // A site from before builds were swapped in: set aside as the oldest of the old builds.
    fs.renameSync(site, `${site}-00000000-000000-${crypto.randomBytes(3).toString('hex')}`);
  }
  fs.renameSync(link, site);
  // Only the folders made before this one: a build started later (another scripts/web running
  // into the same folder) is still being finished in its own.
  for (const name of fs.readdirSync(dir)) {
    if (name < path.basename(folder) && isBuildFolder(site, name)) {
      fs.rmSync(path.join(dir, name), { recursive: true, force: true });
    }
  }
}

// The build in `built` finished into a new folder and swapped in as `site`; a build that fails
// to finish leaves the site as it was.
async function publish(built, site, modules) {
  const folder = newFolderFor(path.resolve(site));
  let made;
  try {
    made = await finishSite(path.resolve(built), folder, modules);
  } catch (e) {
    fs.rmSync(folder, { recursive: true, force: true });
    throw e;
  }
  swapIn(path.resolve(site), folder);
  return { ...made, folder };
}

module.exports = { finishSite, swapIn, publish };

if (require.main === module) {
  const [built, site, modules = ''] = process.argv.slice(2);
  if (!built || !site) {
    console.error('usage: finish_site.js BUILT SITE [NODE_MODULES]');
    process.exit(2);
  }
  publish(built, site, modules).then((made) => {
    console.log(`finish_site: ${site} -> ${path.basename(made.folder)} (offline copy ${made.version}` +
                `${made.icons ? ', icons made' : ', no icons'})`);
  }, (e) => {
    console.error(`finish_site: ${e.stack || e}`);
    process.exit(1);
  });
}
