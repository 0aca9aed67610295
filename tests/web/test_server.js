// The page's static server (web/serve.js, as ./web.sh runs it) on a small
// folder of its own: what it must refuse, what it must send, and that no
// single request, vanishing file or crowd of idle clients stops it.
//   node test_server.js
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert');
const {spawn, execFileSync} = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const SERVE = path.resolve(__dirname, '../../web/serve.js');
const HOOKS = path.resolve(__dirname, 'server_hooks.js');
const SECRET = 'the secret outside the folder';
const DATA = Buffer.from(Array.from({length: 16384}, (_, i) => (i * 7) & 255));
const PAGE = '<!doctype html>\n' + '<p>a line of the page, long enough to be worth compressing</p>\n'.repeat(40);

let scratch, site, server;

// The folder served, beside one it must never reach.
function makeFixture(root) {
  const outside = path.join(root, 'outside'), inside = path.join(root, 'site');
  fs.mkdirSync(path.join(outside, 'dir'), {recursive: true});
  fs.writeFileSync(path.join(outside, 'secret.txt'), SECRET);
  fs.writeFileSync(path.join(outside, 'dir', 'secret.txt'), SECRET);
  fs.mkdirSync(path.join(inside, 'sub', 'linked-index'), {recursive: true});
  fs.writeFileSync(path.join(inside, 'index.html'), PAGE);
  fs.writeFileSync(path.join(inside, 'data.bin'), DATA);
  fs.writeFileSync(path.join(inside, '.hidden'), SECRET);
  fs.writeFileSync(path.join(inside, 'sub', 'page.html'), PAGE);
  fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(inside, 'out.txt'));
  fs.symlinkSync(path.join(outside, 'dir'), path.join(inside, 'outdir'));
  fs.symlinkSync('../../outside/secret.txt', path.join(inside, 'sub', 'up.txt'));
  fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(inside, 'sub', 'linked-index', 'index.html'));
  fs.symlinkSync('data.bin', path.join(inside, 'inlink.bin'));
  fs.symlinkSync('nowhere', path.join(inside, 'dangling'));
  fs.symlinkSync('loop', path.join(inside, 'loop'));
  execFileSync('mkfifo', [path.join(inside, 'pipe')]);
  return inside;
}

// Starts `node web/serve.js FOLDER 0` (through `shell` when given, for a
// ulimit; with server_hooks.js preloaded when `hooked`) and resolves once
// it says where it listens.
function startServer(folder, shell, hooked = false) {
  const node = [process.execPath, ...(hooked ? ['-r', HOOKS] : []), SERVE, folder, '0'];
  const command = shell ? ['bash', ['-c', `${shell} && exec "$0" "$@"`, ...node]] : [node[0], node.slice(1)];
  const child = spawn(...command, {stdio: ['ignore', 'pipe', 'pipe']});
  let out = '', err = '';
  child.stderr.on('data', d => { err += d; });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => { child.kill(); reject(new Error('the server did not start in 10 s')); }, 10000);
    child.stdout.on('data', d => {
      out += d;
      const found = / at http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (found) {
        clearTimeout(timer);
        resolve({child, port: Number(found[1]), stderr: () => err});
      }
    });
    child.on('exit', status => {
      clearTimeout(timer);
      reject(new Error(`the server ended with status ${status}: ${err}`));
    });
  });
}

// One request on a connection of its own, the path sent as it stands.
function request(port, target, {method = 'GET', headers = {}} = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({host: '127.0.0.1', port, path: target, method, headers, agent: false}, res => {
      const chunks = [];
      res.on('data', c => chunks.push(c));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks)}));
      res.on('error', reject);
    });
    req.setTimeout(5000, () => req.destroy(new Error(`${method} ${target}: no answer in 5 s`)));
    req.on('error', reject);
    req.end();
  });
}

async function assertStillServing(s = server) {
  const answer = await request(s.port, '/data.bin');
  assert.strictEqual(answer.status, 200);
  assert.ok(answer.body.equals(DATA));
  assert.strictEqual(s.child.exitCode, null, 'the server process ended');
}

before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'mode13-serve-'));
  site = makeFixture(scratch);
  server = await startServer(site);
});
after(() => {
  server?.child.kill();
  fs.rmSync(scratch, {recursive: true, force: true});
});

test('paths that climb out of the folder or hide in it are refused', async () => {
  const paths = [
    '/../outside/secret.txt', '/sub/../../outside/secret.txt', '/%2e%2e/outside/secret.txt',
    '/..%2foutside%2fsecret.txt', '/sub/%2e%2e%2f%2e%2e%2foutside/secret.txt', '/..%5c..%5coutside%5csecret.txt',
    '//outside/secret.txt', '/.hidden', '/data.bin%00.html', '/%E0%A4%A', '/' + 'a/'.repeat(3000),
  ];
  for (const target of paths) {
    const answer = await request(server.port, target);
    assert.ok(answer.status >= 400 && answer.status < 500, `${target}: status ${answer.status}`);
    assert.ok(!answer.body.includes(SECRET), `${target}: the secret was sent`);
  }
  await assertStillServing();
});

test('links are followed only while they stay inside the folder; only files and folders are sent', async () => {
  for (const target of ['/out.txt', '/outdir/secret.txt', '/outdir/', '/sub/up.txt', '/sub/linked-index/',
                        '/dangling', '/loop', '/pipe']) {
    const answer = await request(server.port, target);
    assert.strictEqual(answer.status, 404, target);
    assert.ok(!answer.body.includes(SECRET), `${target}: the secret was sent`);
  }
  const inside = await request(server.port, '/inlink.bin');
  assert.strictEqual(inside.status, 200);
  assert.ok(inside.body.equals(DATA));
  await assertStillServing();
});

test('a link swapped in while a request is under way sends nothing from outside', async () => {
  // Another process keeps replacing a file of the folder by a link out and back.
  const file = path.join(site, 'swapped.txt');
  const swapper = spawn(process.execPath, ['-e', `
    const fs = require('fs'), [file, secret, page] = process.argv.slice(1), end = Date.now() + 1500;
    while (Date.now() < end) {
      fs.rmSync(file + '.new', {force: true});
      fs.symlinkSync(secret, file + '.new');
      fs.renameSync(file + '.new', file);
      fs.writeFileSync(file + '.new', page);
      fs.renameSync(file + '.new', file);
    }
    fs.rmSync(file + '.new', {force: true});`, file, path.join(scratch, 'outside', 'secret.txt'), PAGE], {stdio: 'ignore'});
  const swapperEnded = new Promise(resolve => swapper.on('exit', resolve));
  let served = 0;
  for (let round = 0; round < 300 && swapper.exitCode === null; ++round) {
    const answers = await Promise.allSettled(Array.from({length: 8}, () => request(server.port, '/swapped.txt')));
    for (const a of answers) {
      if (a.status !== 'fulfilled') continue;
      assert.ok(!a.value.body.includes(SECRET), 'the secret was sent');
      served += a.value.status === 200;
    }
  }
  await swapperEnded;
  assert.ok(served > 0, 'the file inside was never sent');
  await assertStillServing();
});

test('only GET and HEAD are answered; any other method gets 405 and changes nothing', async () => {
  for (const method of ['POST', 'PUT', 'DELETE', 'PATCH', 'OPTIONS', 'PROPFIND']) {
    const answer = await request(server.port, '/data.bin', {method});
    assert.strictEqual(answer.status, 405, method);
    assert.strictEqual(answer.headers.allow, 'GET, HEAD', method);
  }
  assert.ok(fs.readFileSync(path.join(site, 'data.bin')).equals(DATA));
  const head = await request(server.port, '/data.bin', {method: 'HEAD'});
  assert.strictEqual(head.status, 200);
  assert.strictEqual(head.headers['content-length'], String(DATA.length));
  assert.strictEqual(head.body.length, 0);
  await assertStillServing();
});

test('a Range is sent as the bytes on disk, with or without gzip offered', async () => {
  const size = DATA.length;
  const cases = [
    ['bytes=2-5', 2, 6], ['bytes=-10', size - 10, size], ['bytes=16380-', size - 4, size],
    ['bytes=0-0', 0, 1], ['bytes=100-99999', 100, size],
  ];
  for (const [range, from, to] of cases) {
    for (const encoding of ['identity', 'gzip']) {
      const answer = await request(server.port, '/data.bin', {headers: {range, 'accept-encoding': encoding}});
      assert.strictEqual(answer.status, 206, range);
      assert.strictEqual(answer.headers['content-range'], `bytes ${from}-${to - 1}/${size}`, range);
      assert.strictEqual(answer.headers['content-encoding'], undefined, range);
      assert.ok(answer.body.equals(DATA.subarray(from, to)), `${range} ${encoding}: other bytes`);
    }
  }
  const beyond = await request(server.port, '/data.bin', {headers: {range: `bytes=${size}-`}});
  assert.strictEqual(beyond.status, 416);
  assert.strictEqual(beyond.headers['content-range'], `bytes */${size}`);
  await assertStillServing();
});

test('whole files go in gzip to clients that take it, as they are to others', async () => {
  for (const [target, bytes] of [['/', Buffer.from(PAGE)], ['/sub/page.html', Buffer.from(PAGE)], ['/data.bin', DATA]]) {
    const zipped = await request(server.port, target, {headers: {'accept-encoding': 'gzip, deflate'}});
    assert.strictEqual(zipped.status, 200, target);
    assert.strictEqual(zipped.headers['content-encoding'], 'gzip', target);
    assert.ok(zipped.body.length < bytes.length, `${target}: ${zipped.body.length} bytes in gzip`);
    assert.ok(zlib.gunzipSync(zipped.body).equals(bytes), target);
    const plain = await request(server.port, target);
    assert.strictEqual(plain.headers['content-encoding'], undefined, target);
    assert.ok(plain.body.equals(bytes), target);
  }
  const folder = await request(server.port, '/sub');
  assert.strictEqual(folder.status, 301);
  assert.strictEqual(folder.headers.location, '/sub/');
});

test('files that vanish, change or are replaced while served stop no one', async () => {
  const file = path.join(site, 'flicker.txt');
  fs.writeFileSync(file, PAGE);
  assert.strictEqual((await request(server.port, '/flicker.txt')).status, 200);
  fs.unlinkSync(file);
  assert.strictEqual((await request(server.port, '/flicker.txt')).status, 404);
  // Another process makes, rewrites and removes the file as fast as it can
  // (as a rebuild does) while the server is asked for it.
  const flicker = spawn(process.execPath, ['-e', `
    const fs = require('fs'), end = Date.now() + 1500;
    while (Date.now() < end) {
      fs.writeFileSync(process.argv[1], process.argv[2]);
      fs.writeFileSync(process.argv[1], '');
      fs.rmSync(process.argv[1], {force: true});
      fs.mkdirSync(process.argv[1]);
      fs.rmdirSync(process.argv[1]);
    }`, file, PAGE], {stdio: 'ignore'});
  const flickerEnded = new Promise(resolve => flicker.on('exit', resolve));
  const statuses = new Set();
  for (let round = 0; round < 150 && flicker.exitCode === null; ++round) {
    const answers = await Promise.allSettled(Array.from({length: 8}, () => request(server.port, '/flicker.txt')));
    for (const a of answers) statuses.add(a.status === 'fulfilled' ? a.value.status : 'cut off');
  }
  await flickerEnded;
  for (const status of statuses) assert.ok([200, 301, 404, 500, 'cut off'].includes(status), `status ${status}`);
  await assertStillServing();
});

test('hundreds of idle clients under a low descriptor limit lock no one out', async () => {
  // 128 descriptors, 300 clients that never finish their headers.
  const crowded = await startServer(site, 'ulimit -n 128');
  const idle = [];
  let closed = 0;
  try {
    await Promise.all(Array.from({length: 300}, () => new Promise((resolve, reject) => {
      const socket = net.connect(crowded.port, '127.0.0.1', () => {
        socket.write('GET /data.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n');
        resolve();
      });
      socket.on('error', () => {});
      socket.on('close', () => { ++closed; });
      socket.setTimeout(20000, () => reject(new Error('a client waited 20 s to connect')));
      idle.push(socket);
    })));
    for (let i = 0; i < 5; ++i) await assertStillServing(crowded);
    assert.ok(closed > 0, 'no idle client was dropped');
    assert.ok(!/EMFILE/.test(crowded.stderr()), crowded.stderr());
  } finally {
    for (const socket of idle) socket.destroy();
    crowded.child.kill();
  }
});

test('a client that never finishes its headers is answered 408 and let go', async () => {
  const socket = net.connect(server.port, '127.0.0.1');
  let heard = '';
  socket.on('data', d => { heard += d; });
  socket.on('error', () => {});
  socket.write('GET /data.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ');
  const dripping = setInterval(() => socket.write('.'), 500);  // bytes keep coming, the headers never end
  try {
    await new Promise((resolve, reject) => {
      socket.on('close', resolve);
      setTimeout(() => reject(new Error('still connected after 20 s')), 20000).unref();
    });
  } finally {
    clearInterval(dripping);
    socket.destroy();
  }
  assert.match(heard, /^HTTP\/1\.1 408 /);
  await assertStillServing();
});

test('a file swapped for a FIFO just before it is opened is not found, and holds nothing up', async () => {
  // More requests at once than libuv has file threads: each one a FIFO
  // opened and waited on would leave none for anyone.
  const hooked = await startServer(site, null, true);
  try {
    const names = Array.from({length: 8}, (_, i) => `swapped-${i}.becomes-fifo`);
    for (const name of names) fs.writeFileSync(path.join(site, name), PAGE);
    const answers = await Promise.all(names.map(name => request(hooked.port, '/' + name)));
    for (const [i, answer] of answers.entries()) {
      assert.strictEqual(answer.status, 404, names[i]);
      assert.ok(fs.statSync(path.join(site, names[i])).isFIFO(), `${names[i]}: the hook swapped nothing`);
    }
    for (let i = 0; i < 3; ++i) await assertStillServing(hooked);
    assert.strictEqual((await request(hooked.port, '/')).status, 200);
  } finally {
    hooked.child.kill();
  }
});

test('error pages say their status and nothing of the machine', async () => {
  fs.writeFileSync(path.join(site, 'locked.denied'), SECRET);
  fs.writeFileSync(path.join(site, 'late.becomes-fifo'), PAGE);
  const hooked = await startServer(site, null, true);
  const cases = [
    ['/missing.txt', {}, 404], ['/pipe', {}, 404], ['/out.txt', {}, 404], ['/.hidden', {}, 404],
    ['/late.becomes-fifo', {}, 404], ['/data.bin', {method: 'POST'}, 405],
    ['/%E0%A4%A', {}, 400], ['/data.bin%00', {}, 400],
    ['/data.bin', {headers: {'if-match': '"another"'}}, 412],
    ['/data.bin', {headers: {range: 'bytes=99999-'}}, 416],
    ['/locked.denied', {}, 500],
  ];
  // The machine's names: where the files are, where the server is, what it runs on.
  const machine = [scratch, fs.realpathSync(scratch), path.dirname(SERVE), 'serve.js', 'node_modules',
                   ...(os.homedir().length > 1 ? [os.homedir()] : [])];
  try {
    for (const [target, options, status] of cases) {
      for (const encoding of ['identity', 'gzip']) {
        const what = `${options.method || 'GET'} ${target} ${JSON.stringify(options.headers || {})} ${encoding}`;
        const answer = await request(hooked.port, target, {...options, headers: {...options.headers, 'accept-encoding': encoding}});
        assert.strictEqual(answer.status, status, what);
        const body = (answer.headers['content-encoding'] === 'gzip' ? zlib.gunzipSync(answer.body) : answer.body).toString();
        assert.ok(body.toLowerCase().includes(http.STATUS_CODES[status].toLowerCase()), `${what}: ${body}`);
        for (const name of machine) assert.ok(!body.includes(name), `${what}: names ${name}: ${body}`);
        assert.doesNotMatch(body, /\bat \S.*[(:]\d+|Error:/, `${what}: a stack or an error's message: ${body}`);
        assert.ok(!body.includes(SECRET), `${what}: the secret was sent`);
      }
    }
    await assertStillServing(hooked);
  } finally {
    hooked.child.kill();
  }
});
