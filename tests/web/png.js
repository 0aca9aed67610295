// Reads the 8-bit indexed PNG frames and screenshots the machine writes (the
// palette, the index of every pixel and the pixel aspect), and writes RGBA
// pictures for the page to read.
'use strict';
const zlib = require('zlib');

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The chunks of a PNG file, in order: {type, body, bytes (the whole chunk)}.
function pngChunks(bytes) {
  const chunks = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    chunks.push({type: bytes.toString('latin1', at + 4, at + 8), body: bytes.subarray(at + 8, at + 8 + length),
                 bytes: bytes.subarray(at, at + 12 + length)});
    at += 12 + length;
  }
  return chunks;
}

// aspect: pHYs's pixels a unit across and down, and its unit; null without one.
function readIndexedPng(bytes) {
  let width = 0, height = 0, palette = null, aspect = null;
  const data = [];
  for (const {type, body} of pngChunks(bytes)) {
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3) throw new Error('not an 8-bit indexed PNG');
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'pHYs') {
      aspect = {x: body.readUInt32BE(0), y: body.readUInt32BE(4), unit: body[8]};
    } else if (type === 'IDAT') {
      data.push(body);
    }
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const indices = Buffer.alloc(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)], row = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    for (let x = 0; x < width; ++x) {
      const left = x ? indices[y * width + x - 1] : 0, up = y ? indices[(y - 1) * width + x] : 0;
      const upLeft = x && y ? indices[(y - 1) * width + x - 1] : 0;
      const predicted = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter];
      indices[y * width + x] = (row[x] + predicted) & 0xFF;
    }
  }
  return {width, height, palette, aspect, indices};
}

// The RGBA bytes a canvas holds for the picture: each index through the palette.
function rgbaOf({palette, indices}) {
  const out = Buffer.alloc(indices.length * 4);
  indices.forEach((index, i) => {
    palette.copy(out, i * 4, index * 3, index * 3 + 3);
    out[i * 4 + 3] = 255;
  });
  return out;
}

// One chunk: its length, type, body and CRC.
function chunk(type, body) {
  const length = Buffer.alloc(4), crc = Buffer.alloc(4);
  length.writeUInt32BE(body.length);
  const named = Buffer.concat([Buffer.from(type, 'latin1'), body]);
  crc.writeUInt32BE(zlib.crc32(named));
  return Buffer.concat([length, named, crc]);
}

// An 8-bit RGBA PNG (colour type 6) of `rgba`, rows unfiltered.
function rgbaPng(width, height, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const raw = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; ++y) rgba.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

module.exports = {pngChunk: chunk, pngChunks, readIndexedPng, rgbaOf, rgbaPng};
