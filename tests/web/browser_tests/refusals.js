// Files refused before they are read whole or decoded, in mode13-picture's
// words. Run by run_browser_tests.js, or alone:
//   node tests/web/browser_tests/refusals.js SITE_FOLDER NATIVE_BUILD_FOLDER
'use strict';
const {test} = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {statusMatching} = require('../browser.js');
const {ENDED, suite, nativeRefusal} = require('../page_suite.js');
const {pngChunk} = require('../png.js');

const be16 = (bytes, at, value) => bytes.writeUInt16BE(value, at);
const le16 = (bytes, at, value) => bytes.writeUInt16LE(value, at);

// The files, each claiming more pixels than any picture taken in its own
// header. JPEG and WebP come from the browser's encoders, their sizes then
// changed; the JPEG's frame lies past two long comments, as a photo's lies
// past its metadata.
function claimingFiles(made) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(20000, 0);
  ihdr.writeUInt32BE(20000, 4);
  ihdr.set([8, 2], 8);
  const png = Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), pngChunk('IHDR', ihdr),
                             pngChunk('IDAT', zlib.deflateSync(Buffer.alloc(60001 * 4))), pngChunk('IEND', Buffer.alloc(0))]);

  // `before` goes just before the frame: what libjpeg, the browser's too,
  // reads on past with a warning.
  const tallJpeg = before => {
    const jpeg = Buffer.from(made.jpeg);
    const segments = [jpeg.subarray(0, 2)];
    for (let at = 2; ;) {
      const length = jpeg.readUInt16BE(at + 2);
      if (jpeg[at + 1] === 0xC0) {
        const sof = Buffer.from(jpeg.subarray(at));
        be16(sof, 5, 12000);  // height
        be16(sof, 7, 9000);   // width
        segments.push(before, sof);
        return Buffer.concat(segments);
      }
      segments.push(jpeg.subarray(at, at + 2 + length));
      at += 2 + length;
    }
  };
  const comment = Buffer.concat([Buffer.from([0xFF, 0xFE, 0xEA, 0x62]), Buffer.alloc(60000, 'c')]);
  const jpegs = [['tall.jpg', Buffer.concat([comment, comment])], ['stray-bytes.jpg', Buffer.from([0x12, 0x34, 0])],
                 ['stuffed.jpg', Buffer.from([0xFF, 0x00])], ['short-segment.jpg', Buffer.from([0xFF, 0xE5, 0, 0])]]
    .map(([name, before]) => [name, tallJpeg(before)]);

  // Extended WebP (the browser's, with its colour profile): the canvas and
  // the frame; simple lossy and lossless ones, the frame alone, wrapped
  // from the browser's frames.
  const chunkAt = (bytes, name) => {
    for (let at = 12; at + 8 <= bytes.length; at += 8 + bytes.readUInt32LE(at + 4) + (bytes.readUInt32LE(at + 4) & 1)) {
      if (bytes.toString('latin1', at, at + 4) === name) return at;
    }
    assert.fail(`no ${name} chunk`);
  };
  const simple = frame => Buffer.concat([Buffer.from('RIFF\0\0\0\0WEBP', 'latin1'), frame]);
  const extended = Buffer.from(made.webp);
  const vp8 = chunkAt(extended, 'VP8 ');
  extended.writeUIntLE(15999, chunkAt(extended, 'VP8X') + 12, 3);
  extended.writeUIntLE(15999, chunkAt(extended, 'VP8X') + 15, 3);
  le16(extended, vp8 + 14, 16000);
  le16(extended, vp8 + 16, 16000);
  const lossy = simple(extended.subarray(vp8, vp8 + 8 + extended.readUInt32LE(vp8 + 4)));
  const lossless = Buffer.from(made.losslessWebp);
  const vp8l = chunkAt(lossless, 'VP8L');
  lossless.writeUInt32LE((lossless.readUInt32LE(vp8l + 9) & ~0xFFFFFFF | 9999 | 9999 << 14) >>> 0, vp8l + 9);
  const simpleLossless = simple(lossless.subarray(vp8l, vp8l + 8 + lossless.readUInt32LE(vp8l + 4)));
  for (const file of [lossy, simpleLossless]) file.writeUInt32LE(file.length - 8, 4);

  // A screen of 8192 x 8192 that its first frame, a row one pixel in,
  // grows past the limit; the frame comes after a colour table and an
  // extension.
  const gif = Buffer.concat([Buffer.from('GIF89a', 'latin1'), Buffer.from([0, 0x20, 0, 0x20, 0x80, 0, 0]), Buffer.alloc(6),
                             Buffer.from([0x21, 0xF9, 4, 0, 0, 0, 0, 0]), Buffer.from([0x2C, 1, 0, 0, 0, 0, 0x20, 1, 0, 0]),
                             Buffer.from([2, 2, 0x4C, 0x01, 0, 0x3B])]);

  const bmp = Buffer.alloc(54);
  bmp.write('BM', 0, 'latin1');
  bmp.writeUInt32LE(54, 10);
  bmp.writeUInt32LE(40, 14);
  bmp.writeInt32LE(10000, 18);
  bmp.writeInt32LE(-10000, 22);  // top row first
  bmp.writeUInt16LE(1, 26);
  bmp.writeUInt16LE(24, 28);

  // The programs' own formats, given to them as they are.
  const cel = Buffer.alloc(800 + 64);
  le16(cel, 0, 0x9119);
  le16(cel, 2, 9000);
  le16(cel, 4, 9000);
  const pcx = Buffer.alloc(128 + 769);
  pcx.set([10, 5, 1, 8], 0);
  le16(pcx, 8, 9999);
  le16(pcx, 10, 9999);

  return [['huge.png', png], ...jpegs, ['lossy.webp', lossy], ['extended.webp', extended],
          ['lossless.webp', simpleLossless], ['grown.gif', gif], ['wide.bmp', bmp], ['huge.cel', cel], ['huge.pcx', pcx],
          ['photo-named.cel', png], ['empty.png', Buffer.alloc(0)], ['empty.pcx', Buffer.alloc(0)]];
}

test('files mode13-picture refuses by their size or their header are refused so, unread and undecoded', async () => {
  const maker = await suite.session.browser.newPage();
  const made = await maker.evaluate(async () => {
    const canvas = new OffscreenCanvas(16, 16);
    const context = canvas.getContext('2d');
    context.fillStyle = '#836';
    context.fillRect(0, 0, 16, 16);
    const bytes = async (type, quality = 0.8) => Array.from(new Uint8Array(await (await canvas.convertToBlob({type, quality})).arrayBuffer()));
    return {jpeg: await bytes('image/jpeg'), webp: await bytes('image/webp'), losslessWebp: await bytes('image/webp', 1)};
  });
  await maker.close();
  const folder = fs.mkdtempSync(path.join(suite.scratch, 'refused-'));
  const files = claimingFiles(made).map(([name, bytes]) => {
    fs.writeFileSync(path.join(folder, name), bytes);
    return name;
  });
  // Longer than any picture taken: 1.5 GiB, of which the disk holds nothing.
  for (const name of ['long.pcx', 'long.jpg']) {
    fs.writeFileSync(path.join(folder, name), '');
    fs.truncateSync(path.join(folder, name), 1536 << 20);
    files.push(name);
  }

  // The most the page reads of a file at once.
  const page = await suite.session.browser.newPage();
  page.errors = [];
  page.on('pageerror', error => page.errors.push(error.message));
  await page.evaluateOnNewDocument(() => {
    window.mostRead = 0;
    for (const method of ['arrayBuffer', 'text', 'stream', 'bytes']) {
      const read = Blob.prototype[method];
      if (!read) continue;
      Blob.prototype[method] = function (...rest) {
        window.mostRead = Math.max(window.mostRead, this.size);
        return read.apply(this, rest);
      };
    }
  });
  const fetched = [];
  page.on('request', request => fetched.push(path.basename(new URL(request.url()).pathname)));
  await page.goto(suite.session.site.url + '?program=torvex&frames=3&fps=0');
  await statusMatching(page, ENDED);
  const ran = await page.evaluate(() => window.lastRun);
  for (const name of files) {
    const expected = `${name}: ${nativeRefusal(path.join(folder, name))}`;
    await (await page.$('#picture')).uploadFile(path.join(folder, name));
    await page.waitForFunction(prefix => {
      const line = document.getElementById('problems').textContent;
      return line.startsWith(prefix) && !line.startsWith(prefix + 'converting');
    }, {timeout: 30000}, name + ': ');
    assert.deepStrictEqual(await page.$$eval('#problems li', items => items.map(i => i.textContent)), [expected]);
  }
  // At the limit and just past it, by the check alone: a picture within it
  // goes on to be decoded.
  const limitCases = [[8192, 8192, false], [65536, 1024, false], [1, 67108864, false], [8193, 8192, true], [1, 67108865, true]];
  for (const [width, height, refused] of limitCases) {
    const ihdr = Buffer.alloc(13);
    ihdr.writeUInt32BE(width, 0);
    ihdr.writeUInt32BE(height, 4);
    ihdr.set([8, 2], 8);
    const file = path.join(folder, `limit-${width}x${height}.png`);
    fs.writeFileSync(file, Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), pngChunk('IHDR', ihdr),
                                        pngChunk('IDAT', zlib.deflateSync(Buffer.alloc(64))), pngChunk('IEND', Buffer.alloc(0))]));
    const problem = await page.evaluate(bytes => window.forTests.pictureProblem(new File([new Uint8Array(bytes)], 'limit.png'), null),
                                        Array.from(fs.readFileSync(file)));
    assert.strictEqual(problem, refused ? nativeRefusal(file) : null, `${width} x ${height}`);
  }
  assert.ok(await page.evaluate(() => window.mostRead) < 1 << 20, `${await page.evaluate(() => window.mostRead)} bytes read at once`);
  assert.deepStrictEqual(fetched.filter(name => name.startsWith('photo')), [], 'the photo converter was loaded');
  assert.deepStrictEqual(await page.evaluate(() => window.lastRun), ran, 'a program ran on a refused file');
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});
