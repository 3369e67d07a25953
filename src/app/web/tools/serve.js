// A small static file server for the page: the right types (application/wasm among them, which
// WebAssembly's streaming compile insists on), nothing outside the folder served.
//
// DIR may be a link (scripts/web's DIR/build/site names the newest finished build, and a build
// swaps it in at once): it is followed anew for every request, so each answer comes whole from
// the build the link names at that moment, and a build swapped in under a running server is served
// from its next request on.
//
// The build's precompressed copies (FILE.br, FILE.gz, from finish_site.js) go out with
// Content-Encoding to a browser that takes them, but only a copy that unpacks to the very bytes
// of FILE as it is now: a copy left from another build, or cut short, is never sent, FILE goes
// out instead. Every answer carries an ETag made from the bytes it sends (the copy's or the
// file's), so a browser that kept a body asks "has it changed?" (304 when not) and never keeps
// one body under another's tag.
//
// Every request is answered, and none can stop the server: a target it cannot map to a file of
// the folder (a NUL byte, a bad %-escape, a `..` segment plain or escaped, a backslash, a target
// longer than any of the page's) is a 400 (414 for the long one, 431 from Node's parser for one
// beyond its header limit), a file that is not there a 404, and anything unforeseen while
// answering a 500, after which the server goes on.
//
//   node src/app/web/tools/serve.js DIR [--host ADDR] [--port N]
//
// Also a module: require('./serve').serve(dir, host, port) resolves to the listening server.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

// No file of the page has a name anywhere near this long.
const kMaxTarget = 2048;
// Node's own limit for a request's head (its default, said here so a larger one given to node on
// the command line does not change what this server takes).
const kMaxHeader = 16384;

// Where a request's target leads inside the folder: { rel } (a path of plain segments, '/'
// between them), or { status } when it leads nowhere the server will go. The target is taken as
// the client sent it (no URL parser's tidying first), so `..` is refused wherever it stands.
function mapTarget(target) {
  if (typeof target !== 'string' || !target.startsWith('/')) {
    return { status: 400 };
  }
  const raw = target.split(/[?#]/, 1)[0];
  if (raw.length > kMaxTarget) {
    return { status: 414 };
  }
  let decoded;
  try {
    decoded = decodeURIComponent(raw);
  } catch (e) {
    return { status: 400 };
  }
  if (/[\0\\]/.test(decoded)) {
    return { status: 400 };
  }
  const segments = decoded.split('/').slice(1);
  if (segments.some((s) => s === '.' || s === '..')) {
    return { status: 400 };
  }
  if (segments[segments.length - 1] === '') {
    segments[segments.length - 1] = 'index.html';
  }
  return { rel: segments.filter((s) => s !== '').join('/') };
}

const tagOf = (body) => '"' + crypto.createHash('sha256').update(body).digest('base64url').slice(0, 22) + '"';

// The bodies read lately, each with its tag, kept while the file's identity, size and times stay
// the same. The tag always comes from the bytes kept beside it: a file changed between its stat
// and its read is read again at the next request, whose stat differs.
const kKeptBytes = 64 * 1024 * 1024;
const bodies = new Map();
let keptBytes = 0;

async function readBody(file) {
  let st;
  try {
    st = await fs.promises.stat(file);
  } catch (e) {
    return null;
  }
  if (!st.isFile()) {
    return null;
  }
  const key = `${st.dev}:${st.ino}:${st.size}:${st.mtimeMs}:${st.ctimeMs}`;
  const kept = bodies.get(file);
  if (kept !== undefined && kept.key === key) {
    return kept;
  }
  let body;
  try {
    body = await fs.promises.readFile(file);
  } catch (e) {
    return null;
  }
  const entry = { key, body, tag: tagOf(body) };
  if (kept !== undefined) {
    keptBytes -= kept.body.length;
    bodies.delete(file);
  }
  // The oldest go first (a Map keeps its insertion order): the builds swapped out long ago.
  for (const [name, old] of bodies) {
    if (keptBytes + body.length <= kKeptBytes) {
      break;
    }
    keptBytes -= old.body.length;
    bodies.delete(name);
  }
  bodies.set(file, entry);
  keptBytes += body.length;
  return entry;
}

// Whether a compressed copy unpacks to exactly the file's bytes, remembered by the two tags.
const kKeptVerdicts = 1024;
const verdicts = new Map();
function unpacksTo(copy, encoding, file) {
  const key = `${encoding}:${copy.tag}:${file.tag}`;
  let same = verdicts.get(key);
  if (same === undefined) {
    try {
      const unpack = encoding === 'br' ? zlib.brotliDecompressSync : zlib.gunzipSync;
      // One byte more than the file holds is already a different file: no need to unpack further.
      const bytes = unpack(copy.body, { maxOutputLength: file.body.length + 1 });
      same = bytes.length === file.body.length && bytes.equals(file.body);
    } catch (e) {
      same = false;
    }
    if (verdicts.size >= kKeptVerdicts) {
      verdicts.clear();
    }
    verdicts.set(key, same);
  }
  return same;
}

function encodingsTaken(accepted) {
  const taken = new Set();
  for (const part of String(accepted || '').split(',')) {
    const [name, ...params] = part.split(';').map((w) => w.trim().toLowerCase());
    const q = params.find((p) => p.startsWith('q='));
    if (name && (q === undefined || Number(q.slice(2)) > 0)) {
      taken.add(name);
    }
  }
  return taken;
}

const inside = (root, p) => p === root || p.startsWith(root + path.sep);

// The precompressed copy of FILE the request's Accept-Encoding takes, brotli first, if one was
// made from FILE as it is now.
async function encodedCopy(base, real, file, accepted) {
  const taken = encodingsTaken(accepted);
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!taken.has(encoding)) {
      continue;
    }
    const where = await fs.promises.realpath(real + suffix).catch(() => null);
    const copy = where !== null && inside(base, where) ? await readBody(where) : null;
    if (copy !== null && unpacksTo(copy, encoding, file)) {
      return { encoding, body: copy.body, tag: copy.tag };
    }
  }
  return null;
}

function plainAnswer(res, status, extra) {
  const text = `${http.STATUS_CODES[status] || 'error'}\n`;
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(text), ...extra });
  res.end(text);
}

async function answer(root, req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    plainAnswer(res, 405, { Allow: 'GET, HEAD' });
    return;
  }
  const target = mapTarget(req.url);
  if (target.status !== undefined) {
    plainAnswer(res, target.status);
    return;
  }
  // The folder the link names now (the link itself when DIR is a plain folder).
  let base;
  try {
    base = await fs.promises.realpath(root);
  } catch (e) {
    plainAnswer(res, 503);
    return;
  }
  let real;
  try {
    real = await fs.promises.realpath(path.join(base, target.rel));
  } catch (e) {
    plainAnswer(res, 404);
    return;
  }
  if (!inside(base, real)) {
    plainAnswer(res, 403);
    return;
  }
  const file = await readBody(real);
  if (file === null) {
    plainAnswer(res, 404);
    return;
  }
  const copy = await encodedCopy(base, real, file, req.headers['accept-encoding']);
  const sent = copy !== null ? copy : file;
  const headers = {
    'Content-Type': kTypes[path.extname(real)] || 'application/octet-stream',
    // Kept, but asked about again before use: a new build is seen at the next visit.
    'Cache-Control': 'no-cache',
    ETag: sent.tag,
    Vary: 'Accept-Encoding',
  };
  if (copy !== null) {
    headers['Content-Encoding'] = copy.encoding;
  }
  const asked = req.headers['if-none-match'];
  if (asked !== undefined && asked.split(',').map((t) => t.trim().replace(/^W\//, '')).some((t) => t === sent.tag || t === '*')) {
    res.writeHead(304, headers).end();
    return;
  }
  headers['Content-Length'] = sent.body.length;
  res.writeHead(200, headers);
  res.end(req.method === 'HEAD' ? undefined : sent.body);
}

function handler(root) {
  return (req, res) => {
    answer(root, req, res).catch((e) => {
      console.error(`serve: ${req.method} ${String(req.url).slice(0, 200)}: ${e && e.stack ? e.stack : e}`);
      try {
        if (!res.headersSent) {
          plainAnswer(res, 500);
        } else {
          res.destroy();
        }
      } catch (ignored) {
        res.destroy();
      }
    });
  };
}

function serve(dir, host, port) {
  const root = path.resolve(dir);
  const server = http.createServer({ maxHeaderSize: kMaxHeader }, handler(root));
  // A request Node's parser refuses (a head beyond the limit, a malformed line) is answered and
  // its connection closed; the server goes on.
  server.on('clientError', (err, socket) => {
    if (err.code === 'ECONNRESET' || !socket.writable) {
      socket.destroy();
      return;
    }
    const status = err.code === 'HPE_HEADER_OVERFLOW' ? 431 : 400;
    socket.end(`HTTP/1.1 ${status} ${http.STATUS_CODES[status]}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      // Once listening, a failed accept (too many open files, say) is said and the server goes on.
      server.on('error', (e) => console.error(`serve: ${e.message}`));
      resolve(server);
    });
  });
}

module.exports = { serve, mapTarget };

if (require.main === module) {
  const args = process.argv.slice(2);
  let dir = null;
  let host = '127.0.0.1';
  let port = 8080;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--host' && i + 1 < args.length) {
      host = args[++i];
    } else if (args[i] === '--port' && i + 1 < args.length) {
      port = Number(args[++i]);
    } else if (dir === null && !args[i].startsWith('--')) {
      dir = args[i];
    } else {
      console.error(`serve: unexpected argument ${args[i]}`);
      process.exit(2);
    }
  }
  if (dir === null || !fs.existsSync(path.join(dir, 'index.html'))) {
    console.error('usage: serve.js DIR [--host ADDR] [--port N]  (DIR holds index.html)');
    process.exit(2);
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve: not a port: ${port}`);
    process.exit(2);
  }
  serve(dir, host, port).then((server) => {
    const a = server.address();
    const shown = a.family === 'IPv6' ? `[${a.address}]` : a.address;
    console.log(`Quiet Room: http://${shown}:${a.port}/`);
  }, (e) => {
    console.error(`serve: cannot listen on ${host}:${port}: ${e.message}`);
    process.exit(1);
  });
}
