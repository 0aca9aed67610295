// A static server for the built site, on 127.0.0.1 only, sending gzip to
// clients that take it, as an ordinary static server does.
//   node web/serve.js FOLDER [PORT]     (PORT 0: any free one)
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png',
};

// Resolves with {server, url, sent()}: sent() is the bytes of bodies sent so far.
function serve(folder, port) {
  const root = path.resolve(folder);
  let sent = 0;
  // Each file is compressed once while it stays the same, as static servers
  // keep their compressed copies.
  const gzipped = new Map();
  const compressed = (file, body) => {
    const stamp = fs.statSync(file).mtimeMs;
    const kept = gzipped.get(file);
    if (kept && kept.stamp === stamp) return kept.body;
    const fresh = {stamp, body: zlib.gzipSync(body)};
    gzipped.set(file, fresh);
    return fresh.body;
  };
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch {
      name = '';
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404, {'Content-Type': 'text/plain'});
      response.end('not found\n');
      return;
    }
    let body = fs.readFileSync(file);
    const headers = {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache'};
    if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      body = compressed(file, body);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    sent += body.length;
    response.writeHead(200, headers);
    response.end(body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({server, url: `http://127.0.0.1:${server.address().port}/`, sent: () => sent});
    });
  });
}

if (require.main === module) {
  const [folder, port = '8013'] = process.argv.slice(2);
  if (!folder || !/^\d+$/.test(port) || Number(port) > 65535) {
    console.error('usage: node serve.js FOLDER [PORT]');
    process.exit(2);
  }
  serve(folder, Number(port)).then(
    ({url}) => console.log(`serving ${folder} at ${url} (Ctrl-C to stop)`),
    error => {
      console.error(`serve.js: cannot listen on 127.0.0.1:${port}: ${error.message}`);
      process.exit(1);
    });
}

module.exports = {serve};
