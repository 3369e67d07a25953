// A small static file server for the page: the right types (application/wasm among them, which
// WebAssembly's streaming compile insists on), nothing outside the folder served. The build's
// precompressed copies (FILE.br, FILE.gz, from finish_site.js) go out with Content-Encoding to a
// browser that takes them; every answer carries an ETag (a hash of the file), so the browser
// keeps what it fetched and asks again only "has it changed?" (304 when not): a repeat visit,
// and the service worker's copy of what the first visit fetched, download nothing twice.
//
//   node src/app/web/tools/serve.js DIR [--host ADDR] [--port N]
//
// Also a module: require('./serve').serve(dir, host, port) resolves to the listening server.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');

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

// The ETag of a file, kept while its size and time stay the same.
const etags = new Map();
function etagOf(file, st) {
  const key = `${file}:${st.size}:${st.mtimeMs}`;
  let tag = etags.get(key);
  if (tag === undefined) {
    tag = '"' + crypto.createHash('sha256').update(fs.readFileSync(file)).digest('base64url').slice(0, 22) + '"';
    etags.set(key, tag);
  }
  return tag;
}

// The precompressed copy of FILE the request's Accept-Encoding takes, brotli first.
function encodedCopy(file, accepted) {
  const taken = new Set();
  for (const part of accepted.split(',')) {
    const [name, ...params] = part.split(';').map((w) => w.trim().toLowerCase());
    const q = params.find((p) => p.startsWith('q='));
    if (name && (q === undefined || Number(q.slice(2)) > 0)) {
      taken.add(name);
    }
  }
  const takes = (name) => taken.has(name);
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (takes(encoding) && fs.existsSync(file + suffix)) {
      return { encoding, file: file + suffix };
    }
  }
  return null;
}

function handler(root) {
  return (req, res) => {
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405).end();
      return;
    }
    if (pathname.endsWith('/')) {
      pathname += 'index.html';
    }
    const file = path.resolve(root, '.' + path.posix.normalize(pathname));
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      const etag = etagOf(file, st);
      const headers = {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        // Kept, but asked about again before use: a new build is seen at the next visit.
        'Cache-Control': 'no-cache',
        ETag: etag,
        Vary: 'Accept-Encoding',
      };
      const asked = req.headers['if-none-match'];
      if (asked !== undefined && asked.split(',').map((t) => t.trim().replace(/^W\//, '')).includes(etag)) {
        res.writeHead(304, headers).end();
        return;
      }
      const copy = encodedCopy(file, String(req.headers['accept-encoding'] || ''));
      const sent = copy !== null ? copy.file : file;
      if (copy !== null) {
        headers['Content-Encoding'] = copy.encoding;
      }
      headers['Content-Length'] = copy !== null ? fs.statSync(sent).size : st.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      fs.createReadStream(sent).pipe(res);
    });
  };
}

function serve(dir, host, port) {
  const root = path.resolve(dir);
  const server = http.createServer(handler(root));
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = { serve };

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
