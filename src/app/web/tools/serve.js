// A small static file server for the page: the right types (application/wasm among them, which
// WebAssembly's streaming compile insists on), no caching by the browser (the service worker
// keeps the offline copy), nothing outside the folder served.
//
//   node src/app/web/tools/serve.js DIR [--host ADDR] [--port N]
//
// Also a module: require('./serve').serve(dir, host, port) resolves to the listening server.
'use strict';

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
      res.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-cache',
      });
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      fs.createReadStream(file).pipe(res);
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
