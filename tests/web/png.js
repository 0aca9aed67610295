// Reads the 8-bit indexed PNG frames the machine records: the palette and
// the index of every pixel.
'use strict';
const zlib = require('zlib');

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

function readIndexedPng(bytes) {
  let width = 0, height = 0, palette = null;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3) throw new Error('not an 8-bit indexed PNG');
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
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
  return {width, height, palette, indices};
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

module.exports = {readIndexedPng, rgbaOf};
