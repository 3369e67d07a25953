// A first visit to the page as a phone on a slow network makes it: bytes on the wire, counted by
// a proxy between the browser and scripts/web's server (every byte of every answer, headers
// included, until the service worker has its offline copy); the time until the loading screen
// shows (the first contentful paint) and until the game's first frame, with Chromium's network
// emulated as Lighthouse's slow 4G (562.5 ms round trip, 1474.56 kbit/s down, 675 up: its 150 ms
// and 1.6 Mbit/s with DevTools' adjustment); and the same visit repeated, which should fetch
// nothing new. Fresh profile per run; N runs (default 3), median and worst.
//
// The loading screen is timed twice: on slow 4G from the arrival of the page's HTML (the
// emulated round trip alone is 562.5 ms before the first byte of it, so from navigation it can
// only show after that), and from navigation on a fresh profile with no emulation (the page and
// the browser's own work, nothing of the network's).
//
//   node bench/web/first_visit.js SITE NODE_MODULES [--runs N] [--waterfall]
//
// --waterfall also prints each file of the first run's slow visit (when it was asked for, when its
// first and last byte came, from navigation) and the start-up's steps after it (quietroom.startup:
// the script run, the wasm compiled, the saves read, the runtime up, the GL context, the renderers,
// the launch, the first frame).
'use strict';

const net = require('net');
const { serve } = require('../../src/app/web/tools/serve');
const browser = require('../../src/app/web/tools/browser');

const args = process.argv.slice(2);
const site = args[0];
const modules = args[1];
let runs = 3;
let waterfall = false;
for (let i = 2; i < args.length; i++) {
  if (args[i] === '--runs') runs = Number(args[++i]);
  else if (args[i] === '--waterfall') waterfall = true;
}
if (!site || !modules || !(runs > 0)) {
  console.error('usage: first_visit.js SITE NODE_MODULES [--runs N] [--waterfall]');
  process.exit(2);
}
const puppeteer = browser.loadPuppeteer(modules);
const { sleep } = browser;

const kSlow4G = { offline: false, latency: 562.5, downloadThroughput: (1474.56 * 1024) / 8, uploadThroughput: (675 * 1024) / 8 };

// A TCP proxy in front of the server that counts the bytes it sends back and the requests.
function countingProxy(target) {
  const counts = { bytes: 0, requests: 0, files: [] };
  const proxy = net.createServer((client) => {
    const upstream = net.connect(target, '127.0.0.1');
    client.on('data', (d) => {
      const text = d.toString('latin1');
      for (const m of text.matchAll(/^(GET|HEAD) (\S+) HTTP/gm)) {
        counts.requests++;
        counts.files.push(m[2]);
      }
      upstream.write(d);
    });
    upstream.on('data', (d) => {
      counts.bytes += d.length;
      client.write(d);
    });
    const end = () => { client.destroy(); upstream.destroy(); };
    client.on('error', end);
    upstream.on('error', end);
    client.on('close', end);
    upstream.on('close', end);
  });
  return new Promise((resolve) => proxy.listen(0, '127.0.0.1', () => resolve({ proxy, counts })));
}

// Each request of a visit, from the DevTools protocol's network events: [{ url, asked, first,
// last, bytes }] in ms from the navigation's request.
function recordRequests(cdp, base) {
  const requests = new Map();
  let t0 = null;
  const ms = (t) => (t0 === null || t === undefined ? null : (t - t0) * 1000);
  cdp.on('Network.requestWillBeSent', (e) => {
    if (t0 === null) t0 = e.timestamp;
    requests.set(e.requestId, { url: e.request.url.replace(base, '/'), asked: ms(e.timestamp) });
  });
  cdp.on('Network.responseReceived', (e) => {
    const r = requests.get(e.requestId);
    if (r) r.first = ms(e.timestamp);
  });
  cdp.on('Network.loadingFinished', (e) => {
    const r = requests.get(e.requestId);
    if (r) {
      r.last = ms(e.timestamp);
      r.bytes = e.encodedDataLength;
    }
  });
  return () => [...requests.values()].sort((a, b) => a.asked - b.asked);
}

// One visit; `slow` emulates slow 4G. The service worker's install is waited for only with
// `offline` (its bytes are part of a first visit's).
async function visit(b, url, counts, { slow = true, offline = true } = {}) {
  const page = await b.newPage();
  await page.setViewport(browser.kPhone);
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  const network = recordRequests(cdp, url);
  if (slow) {
    await cdp.send('Network.emulateNetworkConditions', kSlow4G);
  }
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  await page.waitForFunction(() => window.quietroom && window.quietroom.firstFrameMs !== null, { timeout: 120000 });
  const times = await page.evaluate(() => {
    const paint = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
    const nav = performance.getEntriesByType('navigation')[0];
    return { loading: paint ? paint.startTime : null, afterPage: paint && nav ? paint.startTime - nav.responseEnd : null,
             firstFrame: window.quietroom.firstFrameMs, startup: { ...window.quietroom.startup } };
  });
  if (!offline) {
    await page.close();
    return times;
  }
  // The offline copy: the service worker is registered after the first frame; its install is part
  // of the first visit's bytes.
  await page.evaluate(() => Promise.race([navigator.serviceWorker.ready.then((r) => new Promise((done) => {
    const w = r.active;
    if (!w || w.state === 'activated') done();
    else w.addEventListener('statechange', () => { if (w.state === 'activated') done(); });
  })), new Promise((done) => setTimeout(done, 60000))]));
  await sleep(1000);
  const bytes = counts.bytes;
  const requests = counts.requests;
  const files = network();
  await page.close();
  return { ...times, bytes, requests, files };
}

async function main() {
  const server = await serve(site, '127.0.0.1', 0);
  const { proxy, counts } = await countingProxy(server.address().port);
  // 'localhost' (not 127.0.0.1): a secure context for the service worker, through the proxy.
  const url = `http://localhost:${proxy.address().port}/`;
  const first = [];
  const unthrottled = [];
  let repeat = null;
  try {
    for (let i = 0; i < runs; i++) {
      await browser.withFreshBrowser(puppeteer, 'qr-visit-', async (b) => {
        counts.bytes = 0;
        counts.requests = 0;
        counts.files = [];
        first.push(await visit(b, url, counts));
        if (i === 0) {
          console.log(`bench: first visit fetched ${counts.files.join(' ')}`);
          counts.bytes = 0;
          counts.requests = 0;
          counts.files = [];
          repeat = await visit(b, url, counts);
          console.log(`bench: repeat visit fetched ${counts.files.join(' ') || 'nothing'}`);
        }
      });
      await browser.withFreshBrowser(puppeteer, 'qr-visit-', async (b) => {
        unthrottled.push(await visit(b, url, counts, { slow: false, offline: false }));
      });
    }
  } finally {
    proxy.close();
    server.close();
  }
  const stat = (key, of = first) => {
    const v = of.map((r) => r[key]).sort((a, b) => a - b);
    return { median: v[Math.floor(v.length / 2)], worst: v[v.length - 1] };
  };
  const ms = (s) => `median ${s.median.toFixed(0)} ms, worst ${s.worst.toFixed(0)} ms`;
  console.log(`bench: first visit, slow 4G, ${runs} fresh profiles:`);
  console.log(`bench:   bytes on the wire ${stat('bytes').median} (worst ${stat('bytes').worst}) in ${stat('requests').median} requests`);
  console.log(`bench:   loading screen shown: ${ms(stat('afterPage'))} after the page's HTML arrived (${ms(stat('loading'))} after navigation)`);
  console.log(`bench:   first game frame:     ${ms(stat('firstFrame'))}`);
  console.log(`bench:   no network emulation: loading screen ${ms(stat('loading', unthrottled))} after navigation; first game frame ${ms(stat('firstFrame', unthrottled))}`);
  console.log(`bench: repeat visit: ${repeat.bytes} bytes in ${repeat.requests} requests, first frame ${repeat.firstFrame.toFixed(0)} ms`);
  if (waterfall) {
    const t = (v) => (v === null || v === undefined ? '-' : v.toFixed(0)).padStart(5);
    console.log('bench: the first slow visit, ms from navigation (asked, first byte, last byte; bytes as DevTools counts them):');
    for (const f of first[0].files) {
      console.log(`bench:   ${f.url.padEnd(24)} ${t(f.asked)} ${t(f.first)} ${t(f.last)}  ${f.bytes}`);
    }
    const steps = Object.entries(first[0].startup).sort((a, b) => a[1] - b[1]);
    console.log(`bench:   start-up: ${steps.map(([k, v]) => `${k} ${v.toFixed(0)}`).join(', ')}`);
  }
}

main().catch((e) => {
  console.error(`first_visit: ${e.stack || e}`);
  process.exit(1);
});
