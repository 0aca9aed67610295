// A file given to the page is refused before it is read whole or decoded
// when mode13-picture would refuse it before decoding: longer than any
// picture it takes needs, empty, or with a header that claims more pixels
// than it takes (a PNG of a few hundred KB may claim 20000 x 20000, which
// the browser would decode into gigabytes before anyone looked). Only the
// file's size and the bytes of its header are read, through Blob.slice.
// PICTURE_LIMITS, beside this in the page, holds the converter's own limits
// and words, written by the build (page_picture_limits).
'use strict';

// Reads a file's bytes where asked, a window at a time, so that walking a
// header's segments costs a read a window and never the whole file.
function headerReader(file) {
  const WINDOW = 65536;
  let start = 0, window = new Uint8Array(0);
  return async (at, length) => {
    if (at < start || at + length > start + window.length) {
      start = at;
      window = new Uint8Array(await file.slice(at, at + Math.max(length, WINDOW)).arrayBuffer());
    }
    return window.subarray(at - start, at - start + length);  // shorter at the end of the file
  };
}

const le16 = (b, at) => b[at] | b[at + 1] << 8;
const be16 = (b, at) => b[at] << 8 | b[at + 1];
const le24 = (b, at) => le16(b, at) + b[at + 2] * 65536;
const le32s = (b, at) => le16(b, at) + (le16(b, at + 2) << 16);  // signed
const be32 = (b, at) => be16(b, at) * 65536 + be16(b, at + 2);
const startsWith = (b, at, mark) => b.length >= at + mark.length && [...mark].every((c, i) => b[at + i] === c.charCodeAt(0));

// Each reads {width, height}, the picture's size as its reader in the
// converter takes it from the header, or null where the header does not
// say (the browser then finds the file broken on its own).
const SIZES = {
  async png(read) {
    const b = await read(16, 8);  // IHDR, the first chunk
    return b.length < 8 ? null : {width: be32(b, 0), height: be32(b, 4)};
  },
  // The first frame, and the screen as a frame reaching past it grows it.
  async gif(read) {
    const screen = await read(6, 5);
    if (screen.length < 5) return null;
    let at = 13 + (screen[4] & 0x80 ? 3 << ((screen[4] & 7) + 1) : 0);
    for (;;) {
      const [block] = await read(at, 1);
      if (block === 0x2C) {
        const frame = await read(at + 1, 8);
        if (frame.length < 8) return null;
        const [left, top, width, height] = [0, 2, 4, 6].map(i => le16(frame, i));
        return [{width, height}, {width: Math.max(le16(screen, 0), left + width), height: Math.max(le16(screen, 2), top + height)}];
      }
      if (block !== 0x21) return null;
      for (at += 2; ;) {  // an extension's sub-blocks, to the empty one
        const [length] = await read(at, 1);
        if (length === undefined) return null;
        at += 1 + length;
        if (length === 0) break;
      }
    }
  },
  // The frame's size from its SOF segment, found past the segments before it.
  async jpeg(read) {
    for (let at = 2; ;) {
      const b = await read(at, 9);
      if (b.length < 2 || b[0] !== 0xFF) return null;
      const marker = b[1];
      if (marker === 0xFF) { ++at; continue; }  // fill
      if (marker === 0xD9 || marker === 0xDA) return null;  // the end, or the scan with no frame before it
      if (marker === 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { at += 2; continue; }  // no length
      if (b.length < 4) return null;
      if (marker >= 0xC0 && marker <= 0xCF && ![0xC4, 0xC8, 0xCC].includes(marker)) {
        return b.length < 9 ? null : {width: be16(b, 7), height: be16(b, 5)};
      }
      at += 2 + be16(b, 2);
    }
  },
  // The canvas of an extended file, else the first frame's own size.
  async webp(read) {
    const b = await read(12, 18);
    if (b.length < 18) return null;
    if (startsWith(b, 0, 'VP8X')) return {width: le24(b, 12) + 1, height: le24(b, 15) + 1};
    if (startsWith(b, 0, 'VP8L')) {
      const bits = le16(b, 9) + b[11] * 65536 + b[12] * 16777216;
      return {width: (bits & 0x3FFF) + 1, height: ((bits >>> 14) & 0x3FFF) + 1};
    }
    if (startsWith(b, 0, 'VP8 ')) return {width: le16(b, 14) & 0x3FFF, height: le16(b, 16) & 0x3FFF};
    return null;
  },
  async bmp(read) {
    const b = await read(14, 12);
    if (b.length < 12) return null;
    if (le32s(b, 0) === 12) return {width: le16(b, 4), height: le16(b, 6)};  // the old OS/2 header
    return {width: le32s(b, 4), height: Math.abs(le32s(b, 8))};
  },
  // The program's own formats, as the converter reads them.
  async cel(read, size) {
    const b = await read(2, 4);
    return size < 800 ? null : {width: le16(b, 0), height: le16(b, 2)};
  },
  async pcx(read, size) {
    const b = await read(4, 8);
    return size < 128 ? null : {width: le16(b, 4) - le16(b, 0) + 1, height: le16(b, 6) - le16(b, 2) + 1};
  },
};

// The format by the marks the converter knows photos by; else, for a file
// that goes to a program as it is, the program's.
function formatOf(head, picture) {
  if (startsWith(head, 0, '\x89PNG\r\n\x1a\n')) return 'png';
  if (startsWith(head, 0, '\xFF\xD8\xFF')) return 'jpeg';
  if (startsWith(head, 0, 'GIF87a') || startsWith(head, 0, 'GIF89a')) return 'gif';
  if (startsWith(head, 0, 'RIFF') && startsWith(head, 8, 'WEBP')) return 'webp';
  if (startsWith(head, 0, 'BM')) return 'bmp';
  if (picture) return /\.cel$/i.test(picture) ? 'cel' : 'pcx';
  return null;
}

// Resolves to the line that refuses `file`, or null for a file to read on.
// `picture` names the program's picture file ("Q'Varen.Cel", "texture.PCX")
// when the file goes to the program as it is, and is null for a photo.
// A file that cannot be read is left for its reader to say so.
async function pictureProblem(file, picture) {
  const limits = PICTURE_LIMITS;
  if (file.size > limits.mostFileBytes) return limits.holdsMoreThan;
  if (file.size === 0) return limits.emptyFile;
  try {
    const read = headerReader(file);
    const format = formatOf(await read(0, 12), picture);
    const found = format && await SIZES[format](read, file.size);
    for (const {width, height} of [].concat(found || [])) {
      // No pixels at all is the reader's to say, each in its own words.
      if (width >= 1 && height >= 1 && width * height > limits.mostPixels) {
        return limits.tooManyPixels.replace('{width}', width).replace('{height}', height);
      }
    }
  } catch {
    // unreadable: said by whatever reads it next
  }
  return null;
}
