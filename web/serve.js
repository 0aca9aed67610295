// The static server for the built site, on 127.0.0.1 only:
//   node web/serve.js FOLDER [PORT]     (PORT 0: any free one)
// send answers for the files (Range, conditional GET, index.html, folder
// redirects, errors as statuses) and compression sends gzip to clients that
// take it. Ours is only the policy around them: GET and HEAD alone, nothing
// whose real path is outside the folder and only regular files opened,
// error pages that name no file, slow clients timed out and idle ones
// dropped before the process runs out of descriptors.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const compressible = require('compressible');
const compression = require('compression');
const finalhandler = require('finalhandler');
const parseurl = require('parseurl');
const send = require('send');

const METHODS = 'GET, HEAD';

// The descriptors this process may hold (the soft limit), for the cap on
// connections: node offers no getrlimit.
function descriptorLimit() {
  try {
    const line = fs.readFileSync('/proc/self/limits', 'utf8').split('\n').find(l => l.startsWith('Max open files'));
    const soft = Number(line.split(/\s+/)[3]);
    if (soft > 0) return soft;
  } catch {
    // not Linux: assume the usual limit
  }
  return 1024;
}

// Each connection may hold a second descriptor for the file it is sent;
// some 64 stay for node itself.
const connectionCap = limit => Math.max(8, Math.min(512, Math.floor((limit - 64) / 2)));

// Whether the file send would open for this request is, links resolved,
// a file or folder inside the folder: a clear 404 before anything is opened.
// It mirrors send's own mapping of a path to a file; a path send refuses by
// itself (bad escapes, NUL) passes untouched.
async function opensInside(request, root, inside) {
  let name;
  try {
    name = decodeURIComponent(parseurl(request).pathname);
  } catch {
    return true;
  }
  if (name.includes('\0')) return true;
  let file = path.normalize(path.join(root, name));
  if (file.endsWith(path.sep)) file = path.join(file, 'index.html');
  try {
    const real = await fs.promises.realpath(file);
    if (!inside(real)) return false;
    // A FIFO or a device would hold one of libuv's few file threads for as
    // long as it blocks: plain files and folders only.
    const stat = await fs.promises.stat(real);
    return stat.isFile() || stat.isDirectory();
  } catch {
    return false;  // missing, a loop, unreadable: not found either way
  }
}

// Counts the bytes of bodies as they leave, compressed or not: it must sit
// below compression, which writes through the functions it found.
function countBodies(response, add) {
  const {write, end} = response;
  const size = (chunk, encoding) =>
    chunk == null || typeof chunk === 'function' ? 0
      : Buffer.isBuffer(chunk) || chunk instanceof Uint8Array ? chunk.length
      : Buffer.byteLength(chunk, typeof encoding === 'string' ? encoding : 'utf8');
  response.write = function (chunk, encoding, ...rest) {
    add(size(chunk, encoding));
    return write.call(this, chunk, encoding, ...rest);
  };
  response.end = function (chunk, encoding, ...rest) {
    add(size(chunk, encoding));
    return end.call(this, chunk, encoding, ...rest);
  };
}

// Idle connections (no request in progress) go first, oldest first, when a
// new one would pass the cap; with none idle the new one is refused.
function capConnections(server, cap) {
  const open = new Set();
  const busy = new WeakMap();
  server.on('connection', socket => {
    if (open.size >= cap) {
      let idle;
      for (const s of open) if (!busy.get(s)) { idle = s; break; }
      if (!idle) { socket.destroy(); return; }
      idle.destroy();
      open.delete(idle);
    }
    open.add(socket);
    socket.on('close', () => open.delete(socket));
  });
  server.on('request', (request, response) => {
    const socket = request.socket;
    busy.set(socket, (busy.get(socket) || 0) + 1);
    response.on('close', () => busy.set(socket, busy.get(socket) - 1));
  });
}

// Resolves with {server, url, sent()}: sent() is the bytes of bodies sent so far.
function serve(folder, port) {
  const root = path.resolve(folder);
  const realRoot = fs.realpathSync(root);
  let sent = 0;
  const inside = real => real === realRoot || real.startsWith(realRoot + path.sep);
  // send opens what it sends through this: without waiting, so that a FIFO
  // or a device swapped in after the checks above cannot hold one of
  // libuv's few file threads (with all of them held, no request is ever
  // answered again), and what was opened is checked again by its
  // descriptor before a byte is read: a regular file, inside the folder
  // (a link swapped in after the first check is caught there). Anything
  // else is not found, as it would have been at the first check.
  const notFound = () => Object.assign(new Error('not found'), {code: 'ENOENT'});
  const openChecked = (file, flags, mode, callback) =>
    fs.open(file, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK, (error, fd) => {
      if (error) return callback(error);
      const refuse = reason => fs.close(fd, () => callback(reason));
      fs.fstat(fd, (error, stat) => {
        if (error) return refuse(error);
        if (!stat.isFile()) return refuse(notFound());
        fs.readlink(`/proc/self/fd/${fd}`, (error, real) => {
          // Without /proc the first check stands alone.
          if (!error && !inside(real.replace(/ \(deleted\)$/, ''))) return refuse(notFound());
          callback(null, fd);
        });
      });
    });
  const fileSystem = {open: openChecked, read: fs.read, close: fs.close};
  const files = (request, response, done) =>
    send(request, parseurl(request).pathname, {root, index: ['index.html'], fs: fileSystem})
      .on('error', done)
      .pipe(response);
  // A part of a file goes as it lies on disk, so that Content-Range counts
  // its bytes; whatever is not known to be compressed already (the
  // pictures go as octet-stream or an unlisted image type) is sent in gzip.
  const compress = compression({
    threshold: 0,
    filter: (request, response) =>
      !request.headers.range && compressible(String(response.getHeader('Content-Type') || '')) !== false,
  });
  const handle = async (request, response) => {
    countBodies(response, n => { sent += n; });
    // An error page says its status alone: in its default (development)
    // mode finalhandler would show the error's message and stack, which
    // name the folder, this file and its lines.
    const done = finalhandler(request, response, {
      env: 'production',
      onerror(error) {
        if (!(error.status < 500)) console.error(`serve.js: ${request.method} ${request.url}: ${error.message}`);
      },
    });
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, {'Allow': METHODS, 'Content-Type': 'text/plain; charset=utf-8'});
      response.end('method not allowed\n');
      return;
    }
    try {
      if (!(await opensInside(request, root, inside))) {
        response.writeHead(404, {'Content-Type': 'text/plain; charset=utf-8'});
        response.end('not found\n');
        return;
      }
      compress(request, response, error => (error ? done(error) : files(request, response, done)));
    } catch (error) {
      done(error);
    }
  };
  const server = http.createServer({
    headersTimeout: 10000,           // a client's request line and headers
    requestTimeout: 30000,           // its whole request
    connectionsCheckingInterval: 1000,
  }, handle);
  server.timeout = 60000;            // a connection that neither sends nor takes anything
  server.keepAliveTimeout = 5000;
  capConnections(server, connectionCap(descriptorLimit()));
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', reject);
      // Past the start, a failed accept (out of descriptors) costs that client only.
      server.on('error', error => console.error(`serve.js: ${error.message}`));
      resolve({server, url: `http://127.0.0.1:${server.address().port}/`, sent: () => sent});
    });
  });
}

if (require.main === module) {
  const words = process.argv.slice(2);
  const [folder, port = '8013'] = words;
  if (words.includes('--help') || words.includes('-h')) {
    console.log('usage: node serve.js FOLDER [PORT]\nServes FOLDER on 127.0.0.1:PORT (8013 unless given), GET and HEAD only.');
    process.exit(0);
  }
  const option = words.find(word => word.startsWith('-'));
  if (option || !folder || words.length > 2 || !/^\d+$/.test(port) || Number(port) > 65535) {
    console.error(`${option ? `serve.js: unknown option ${option}\n` : ''}usage: node serve.js FOLDER [PORT]`);
    process.exit(2);
  }
  let stat;
  try {
    stat = fs.statSync(folder);
  } catch {
    // said below
  }
  if (!stat?.isDirectory()) {
    console.error(`serve.js: ${folder}: not a folder`);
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
