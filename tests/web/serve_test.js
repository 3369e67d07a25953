// The page's server (src/app/web/tools/serve.js) run as a player's machine runs it (its own
// process, as scripts/web starts it), on a small site made here, asked over raw HTTP:
//
// - Hostile targets: NUL bytes, `..` plain and escaped, backslashes, bad %-escapes, a 10 KB and a
//   100 KB path, a link out of the folder, methods it does not serve: each answered with its
//   status, nothing outside the folder ever sent, and a good request answered after each one by
//   the same process.
// - Compressed copies: the bytes a browser ends up with (the body unpacked as its
//   Content-Encoding says) are the file's as it is now, whichever copies lie beside it: fresh, made
//   from another file, from the file before it was rewritten, cut short, not brotli at all.
// - ETags: one tag is never given to two different bodies (the plain file and its .br copy, two
//   builds' copies of one file), the same body keeps its tag (304 when asked with it), and a body
//   kept under another tag is sent whole.
// - Builds swapped in under the running server (finish_site.js's swapIn, as scripts/web does),
//   the first over the plain folder an older scripts/web left: the next request is answered from
//   the new build, the old folder is gone.
//
//   node tests/web/serve_test.js WORK_DIR
'use strict';

const childProcess = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const net = require('net');
const path = require('path');
const zlib = require('zlib');
const { swapIn } = require('../../src/app/web/tools/finish_site');

const [workArg] = process.argv.slice(2);
if (!workArg) {
  console.error('usage: serve_test.js WORK_DIR');
  process.exit(2);
}
const work = path.resolve(workArg);
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });

function check(ok, what) {
  if (!ok) {
    throw new Error(`check failed: ${what}`);
  }
  console.log(`ok: ${what}`);
}

// ---- The site: two builds' folders beside the link the server is given, a secret beside them.
const secret = 'the secret beside the site\n';
fs.writeFileSync(path.join(work, 'secret.txt'), secret);
const siteLink = path.join(work, 'site');
const buildA = `${siteLink}-20270101-000000-aaaaaa`;
const buildB = `${siteLink}-20270101-000100-bbbbbb`;
const text = (what, n) => Array.from({ length: n }, (_, i) => `${what} line ${i}: the room is quiet\n`).join('');
const br = (b, quality = 11) => zlib.brotliCompressSync(b, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: quality } });
const gz = (b) => zlib.gzipSync(b, { level: 9 });

function makeBuild(dir, which, quality) {
  fs.mkdirSync(path.join(dir, 'sub'), { recursive: true });
  const files = {
    'index.html': Buffer.from(`<!doctype html><p>build ${which}</p>\n` + text(`page ${which}`, 40)),
    'a.js': Buffer.from(text('script', 200)),
    'stale.js': Buffer.from(text(`stale ${which}`, 100)),
    'older.js': Buffer.from(text('older, rewritten', 100)),
    'cut.js': Buffer.from(text('cut', 100)),
    'garbage.js': Buffer.from(text('garbage', 100)),
    'longer.js': Buffer.from(text('longer', 100)),
  };
  for (const [name, body] of Object.entries(files)) {
    fs.writeFileSync(path.join(dir, name), body);
  }
  // The same a.js in both builds, its copies made at different qualities: the same file, other bodies.
  fs.writeFileSync(path.join(dir, 'a.js.br'), br(files['a.js'], quality));
  fs.writeFileSync(path.join(dir, 'a.js.gz'), gz(files['a.js']));
  fs.writeFileSync(path.join(dir, 'index.html.br'), br(files['index.html'], quality));
  // Copies that were not made from the file as it is now.
  fs.writeFileSync(path.join(dir, 'stale.js.br'), br(Buffer.from(text('another build', 100))));
  fs.writeFileSync(path.join(dir, 'stale.js.gz'), gz(files['stale.js']));
  fs.writeFileSync(path.join(dir, 'older.js.br'), br(Buffer.from(text('older', 100))));
  const whole = br(files['cut.js']);
  fs.writeFileSync(path.join(dir, 'cut.js.br'), whole.subarray(0, whole.length - 8));
  fs.writeFileSync(path.join(dir, 'garbage.js.br'), crypto.randomBytes(300));
  fs.writeFileSync(path.join(dir, 'longer.js.br'), br(Buffer.concat([files['longer.js'], Buffer.from('and more')])));
  fs.symlinkSync(path.join(work, 'secret.txt'), path.join(dir, 'link-out.txt'));
  return files;
}

// The site as scripts/web left it before builds were swapped in: a plain folder.
fs.mkdirSync(siteLink);
const oldLayout = Buffer.from('<!doctype html><p>a site from before the swaps</p>\n');
fs.writeFileSync(path.join(siteLink, 'index.html'), oldLayout);
const filesA = makeBuild(buildA, 'A', 11);

// ---- A raw HTTP/1.1 exchange: the request as written, the answer parsed (body as sent).
function exchange(port, { method = 'GET', target, headers = {} }) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    socket.setTimeout(10000, () => socket.destroy(new Error(`no answer to ${method} ${target.slice(0, 80)}`)));
    socket.on('data', (d) => chunks.push(d));
    socket.on('error', reject);
    socket.on('close', () => {
      const raw = Buffer.concat(chunks);
      const split = raw.indexOf('\r\n\r\n');
      if (split < 0) {
        reject(new Error(`no answer to ${method} ${target.slice(0, 80)} (${raw.length} bytes)`));
        return;
      }
      const head = raw.subarray(0, split).toString('latin1').split('\r\n');
      const status = Number(head[0].split(' ')[1]);
      const h = {};
      for (const line of head.slice(1)) {
        const i = line.indexOf(':');
        h[line.slice(0, i).trim().toLowerCase()] = line.slice(i + 1).trim();
      }
      resolve({ status, headers: h, body: raw.subarray(split + 4) });
    });
    const lines = [`${method} ${target} HTTP/1.1`, 'Host: 127.0.0.1', 'Connection: close'];
    for (const [k, v] of Object.entries(headers)) {
      lines.push(`${k}: ${v}`);
    }
    socket.write(Buffer.from(lines.join('\r\n') + '\r\n\r\n', 'latin1'));
  });
}

// What a browser ends up with: the body unpacked as its Content-Encoding says.
function unpacked(answer) {
  const enc = answer.headers['content-encoding'];
  if (enc === 'br') {
    return zlib.brotliDecompressSync(answer.body);
  }
  if (enc === 'gzip') {
    return zlib.gunzipSync(answer.body);
  }
  return answer.body;
}

function startServer(dir) {
  const child = childProcess.spawn(process.execPath, [path.join(__dirname, '../../src/app/web/tools/serve.js'), dir, '--port', '0'],
                                   { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { out += d; });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the server did not start: ${out}`)), 10000);
    child.on('exit', (code) => reject(new Error(`the server exited (${code}): ${out}`)));
    child.stdout.on('data', () => {
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) {
        clearTimeout(timer);
        resolve({ child, port: Number(m[1]), said: () => out });
      }
    });
  });
}

async function main() {
  const server = await startServer(siteLink);
  const { port } = server;
  const ask = (req) => exchange(port, req);
  try {
    // ---- The first swap, over the plain folder the server was started on.
    const before = await ask({ target: '/' });
    check(before.status === 200 && before.body.equals(oldLayout), 'the server serves the plain folder it was started on');
    swapIn(siteLink, buildA);
    const swapped = await ask({ target: '/' });
    check(swapped.status === 200 && swapped.body.equals(filesA['index.html']) && fs.lstatSync(siteLink).isSymbolicLink() &&
          fs.readdirSync(work).sort().join(' ') === ['secret.txt', 'site', path.basename(buildA)].join(' '),
          'build A swapped in over the plain folder: served at the next request, the plain folder gone');

    // ---- Hostile requests, each followed by a good one to the same process.
    const kHostile = [
      { what: 'a NUL byte, escaped, in a name', target: '/index.html%00.png', status: 400 },
      { what: 'a NUL byte, escaped, alone', target: '/%00', status: 400 },
      { what: 'a NUL byte as it is', target: '/index.html\0.png', status: 400 },
      { what: '.. plain', target: '/../secret.txt', status: 400 },
      { what: '.. plain, deeper', target: '/sub/../../secret.txt', status: 400 },
      { what: '.. escaped', target: '/%2e%2e/secret.txt', status: 400 },
      { what: '.. and the slash escaped', target: '/%2E%2E%2Fsecret.txt', status: 400 },
      { what: '.. with an escaped slash', target: '/..%2fsecret.txt', status: 400 },
      { what: '.. with escaped backslashes', target: '/sub/..%5c..%5csecret.txt', status: 400 },
      { what: 'a bad escape', target: '/%zz', status: 400 },
      { what: 'a lone %', target: '/index%', status: 400 },
      { what: 'an escape of half a character', target: '/%E0%A4%A', status: 400 },
      { what: 'an escape of no character (an overlong NUL)', target: '/%C0%80', status: 400 },
      { what: 'a target that is not a path', target: 'http://127.0.0.1/index.html', status: 400 },
      { what: 'a 10 KB path', target: '/' + 'a'.repeat(10 * 1024), status: 414 },
      { what: 'a 100 KB path', target: '/' + 'a'.repeat(100 * 1024), status: 431 },
      { what: 'a link out of the folder', target: '/link-out.txt', status: 403 },
      { what: 'a file that is not there', target: '/nothing.js', status: 404 },
      { what: 'a folder', target: '/sub', status: 404 },
      { what: 'a folder with no page', target: '/sub/', status: 404 },
      { what: 'a method it does not serve', method: 'POST', target: '/index.html', status: 405 },
      { what: 'OPTIONS *', method: 'OPTIONS', target: '*', status: 405 },
    ];
    for (const row of kHostile) {
      const a = await ask(row);
      check(a.status === row.status && !a.body.toString('latin1').includes('secret beside'),
            `${row.what}: ${row.status} (${a.status})`);
      const good = await ask({ target: '/' });
      check(good.status === 200 && good.body.equals(filesA['index.html']) && server.child.exitCode === null,
            `${row.what}: the server still serves the page after it`);
    }

    // ---- Compressed copies: the bytes a browser ends up with are the file's as it is now.
    // The file in older.js was rewritten after its copy was made (the copy is older than it).
    const olderAt = fs.statSync(path.join(buildA, 'older.js')).mtime;
    fs.utimesSync(path.join(buildA, 'older.js.br'), new Date(olderAt - 60000), new Date(olderAt - 60000));
    const kCopies = [
      { file: 'a.js', accept: 'br', encoding: 'br' },
      { file: 'a.js', accept: 'gzip, deflate, br', encoding: 'br' },
      { file: 'a.js', accept: 'br;q=0, gzip', encoding: 'gzip' },
      { file: 'a.js', accept: 'identity', encoding: undefined },
      { file: 'stale.js', accept: 'br, gzip', encoding: 'gzip', why: 'its .br made from another file' },
      { file: 'older.js', accept: 'br', encoding: undefined, why: 'its .br made before the file was rewritten' },
      { file: 'cut.js', accept: 'br', encoding: undefined, why: 'its .br cut short' },
      { file: 'garbage.js', accept: 'br', encoding: undefined, why: 'its .br not brotli' },
      { file: 'longer.js', accept: 'br', encoding: undefined, why: 'its .br unpacking to more than the file' },
    ];
    for (const row of kCopies) {
      const a = await ask({ target: `/${row.file}`, headers: { 'Accept-Encoding': row.accept } });
      check(a.status === 200 && a.headers['content-encoding'] === row.encoding && unpacked(a).equals(filesA[row.file]) &&
            Number(a.headers['content-length']) === a.body.length,
            `${row.file} to "${row.accept}": ${row.encoding || 'the file itself'}${row.why ? ` (${row.why})` : ''}, ` +
            `unpacking to the file (sent ${a.headers['content-encoding'] || 'plain'})`);
    }

    // ---- One tag, one body: the plain file and its copies, and (below) the other build's.
    const seen = new Map();  // tag -> body as sent
    const sameTagTwoBodies = [];
    const note = (a, what) => {
      const tag = a.headers.etag;
      check(typeof tag === 'string' && tag.length > 2, `${what} carries an ETag`);
      if (seen.has(tag) && !seen.get(tag).equals(a.body)) {
        sameTagTwoBodies.push(what);
      }
      seen.set(tag, a.body);
      return tag;
    };
    const asA = {};
    for (const [file, accept] of [['a.js', 'br'], ['a.js', 'gzip'], ['a.js', 'identity'], ['index.html', 'br'], ['index.html', 'identity']]) {
      const a = await ask({ target: `/${file}`, headers: { 'Accept-Encoding': accept } });
      asA[`${file} ${accept}`] = { tag: note(a, `build A's ${file} to ${accept}`), accept, file };
      const again = await ask({ target: `/${file}`, headers: { 'Accept-Encoding': accept, 'If-None-Match': a.headers.etag } });
      check(again.status === 304 && again.body.length === 0 && again.headers.etag === a.headers.etag,
            `build A's ${file} to ${accept}, asked again with its tag: 304`);
    }
    // A browser that kept the plain body and now takes brotli, or the other way round, gets the
    // body for the tag it did not keep, whole.
    for (const [kept, asks] of [['a.js identity', 'br'], ['a.js br', 'identity'], ['a.js gzip', 'br']]) {
      const a = await ask({ target: '/a.js', headers: { 'Accept-Encoding': asks, 'If-None-Match': asA[kept].tag } });
      check(a.status === 200 && unpacked(a).equals(filesA['a.js']), `a.js kept as "${kept}", asked to ${asks}: sent whole (${a.status})`);
    }

    // ---- A build swapped in under the running server: answered from it at the next request.
    const filesB = makeBuild(buildB, 'B', 5);
    swapIn(siteLink, buildB);
    check(!fs.existsSync(buildA) && fs.readlinkSync(siteLink) === path.basename(buildB), "the swap left build B named and build A's folder gone");
    for (const [file, accept] of [['index.html', 'identity'], ['index.html', 'br'], ['a.js', 'br'], ['a.js', 'identity']]) {
      const a = await ask({ target: `/${file}`, headers: { 'Accept-Encoding': accept } });
      check(a.status === 200 && unpacked(a).equals(filesB[file]), `after the swap, ${file} to ${accept} is build B's`);
      note(a, `build B's ${file} to ${accept}`);
      const before = asA[`${file} ${accept}`];
      if (!a.body.equals(seen.get(before.tag))) {
        const asked = await ask({ target: `/${file}`, headers: { 'Accept-Encoding': accept, 'If-None-Match': before.tag } });
        check(asked.status === 200 && unpacked(asked).equals(filesB[file]),
              `after the swap, ${file} to ${accept} asked with build A's tag: build B's body, whole`);
      }
    }

    // ---- The file rewritten in place under the running server: its old copy is not sent for it.
    const rewritten = Buffer.from(text('rewritten in place', 150));
    fs.writeFileSync(path.join(buildB, 'a.js'), rewritten);
    const a = await ask({ target: '/a.js', headers: { 'Accept-Encoding': 'br, gzip' } });
    check(a.status === 200 && a.headers['content-encoding'] === undefined && a.body.equals(rewritten),
          'a.js rewritten in place: the new file is sent, not its old copies');
    note(a, 'a.js rewritten, to br and gzip');
    check(sameTagTwoBodies.length === 0, `no tag was given to two different bodies${sameTagTwoBodies.length ? ` (${sameTagTwoBodies.join('; ')})` : ''}`);
    check(server.child.exitCode === null, 'the server ran through it all');
    console.log('web server test: ok');
  } finally {
    server.child.kill();
  }
}

main().catch((e) => {
  console.error(`web server test: ${e.stack || e}`);
  process.exitCode = 1;
});
