// Lighthouse's mobile audit of the page, served as scripts/web serves it, with Debian's Chromium:
// the category scores and every scored audit that is not passed. Optional, and no part of the
// tests: Lighthouse is not one of the project's packages. Install it outside the project first:
//
//   mkdir -p /tmp/lh && (cd /tmp/lh && npm install lighthouse@12.2.3)
//   node bench/web/lighthouse.js build-web/build/site [/tmp/lh] [--out REPORT_PREFIX]
//
// (Lighthouse 12 has no PWA category any more; the browser test checks the page's installability
// with Chromium itself.)
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('../../src/app/web/tools/serve');
const browser = require('../../src/app/web/tools/browser');

const args = process.argv.slice(2);
let out = null;
const rest = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--out') out = args[++i];
  else rest.push(args[i]);
}
const [site, lhDir = '/tmp/lh'] = rest;
if (!site) {
  console.error('usage: lighthouse.js SITE [LIGHTHOUSE_DIR] [--out REPORT_PREFIX]');
  process.exit(2);
}
const cli = path.join(path.resolve(lhDir), 'node_modules', '.bin', 'lighthouse');
if (!fs.existsSync(cli)) {
  console.error(`lighthouse: not installed in ${lhDir}; install it there (outside the project) with\n` +
                `  mkdir -p ${lhDir} && (cd ${lhDir} && npm install lighthouse@12.2.3)`);
  process.exit(2);
}

async function main() {
  const server = await serve(site, '127.0.0.1', 0);
  const prefix = out ? path.resolve(out) : path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'qr-lh-')), 'report');
  try {
    // 'localhost': a secure context, as a phone's https would be (the service worker registers).
    const url = `http://localhost:${server.address().port}/`;
    // Run beside the server (not spawnSync, which would stop this process from answering).
    const status = await new Promise((resolve, reject) => {
      const run = spawn(cli, [url, '--quiet', '--output=json', '--output=html', `--output-path=${prefix}`,
        '--chrome-flags=--headless=new --no-sandbox --enable-unsafe-swiftshader'],
      { stdio: 'inherit', env: { ...process.env, CHROME_PATH: browser.chromiumPath() } });
      run.on('error', reject);
      run.on('exit', resolve);
    });
    if (status !== 0) {
      throw new Error(`lighthouse ended with ${status}`);
    }
  } finally {
    server.close();
  }
  const report = JSON.parse(fs.readFileSync(`${prefix}.report.json`, 'utf8'));
  for (const [id, category] of Object.entries(report.categories)) {
    console.log(`lighthouse: ${id} ${Math.round(category.score * 100)}`);
    for (const ref of category.auditRefs) {
      const a = report.audits[ref.id];
      if (ref.weight > 0 && a.score !== null && a.score < 1) {
        console.log(`lighthouse:   ${ref.id}: ${a.title}${a.displayValue ? ` (${a.displayValue})` : ''}`);
      }
    }
  }
  console.log(`lighthouse: the whole report: ${prefix}.report.html`);
}

main().catch((e) => {
  console.error(`lighthouse: ${e.stack || e}`);
  process.exit(1);
});
