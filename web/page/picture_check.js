// A file given to the page is refused before it is read whole or decoded
// when mode13-picture would refuse it before decoding: longer than any
// picture it takes needs, empty, or with a header that claims more pixels
// than it takes (a PNG of a few hundred KB may claim 20000 x 20000, which
// the browser would decode into gigabytes before anyone looked). Only the
// file's size and the bytes of its header are read, through Blob.slice.
// PICTURE_LIMITS holds the converter's own limits and words, as the native
// build's page_picture_limits writes them: the build puts them in (the
// bundler's define).
/* global PICTURE_LIMITS */

// The bytes of `file` from `at`, `length` of them or fewer at its end.
const bytesOf = async (file, at, length) => new Uint8Array(await file.slice(at, at + length).arrayBuffer());

// Walks a header of blocks from `at`, a window of the file at a time, so
// that it never holds the whole file and a file of millions of tiny blocks
// is walked without waiting on each. The first window holds a photo's
// header; each one after is twice as long, up to 4 MiB, so that a long
// walk takes few reads.
// step(bytes, i, last) gives the index of the next block (past the window
// too), MORE when the block at i goes on past the window, or the walk's
// answer; `last` says the window holds the rest of the file.
const MORE = Symbol('more');
async function walk(file, at, step) {
  for (let span = 65536; ; span = Math.min(2 * span, 4 << 20)) {
    const bytes = await bytesOf(file, at, span);
    const last = bytes.length < span;
    let i = 0;
    for (;;) {
      if (i >= bytes.length) {
        if (last) return null;
        break;
      }
      const next = step(bytes, i, last);
      if (next === MORE) break;
      if (typeof next !== 'number') return next;
      i = next;
    }
    at += i;
  }
}
// What a step answers when it needs `length` bytes from i.
const short = (bytes, i, length, last) => (i + length <= bytes.length ? false : last ? null : MORE);

const le16 = (b, at) => b[at] | b[at + 1] << 8;
const be16 = (b, at) => b[at] << 8 | b[at + 1];
const le24 = (b, at) => le16(b, at) + b[at + 2] * 65536;
const le32s = (b, at) => le16(b, at) + (le16(b, at + 2) << 16);  // signed
const be32 = (b, at) => be16(b, at) * 65536 + be16(b, at + 2);
const startsWith = (b, at, mark) =>
  b.length >= at + mark.length && [...mark].every((c, i) => b[at + i] === c.charCodeAt(0));

// Each reads {width, height}, the picture's size as its reader in the
// converter takes it from the header (or a list of sizes it checks), or
// null where the header does not say (the browser then finds the file
// broken on its own).
const SIZES = {
  async png(file) {
    const b = await bytesOf(file, 16, 8);  // IHDR, the first chunk
    return b.length < 8 ? null : {width: be32(b, 0), height: be32(b, 4)};
  },
  // The first frame, and the screen as a frame reaching past it grows it.
  async gif(file) {
    const screen = await bytesOf(file, 6, 5);
    if (screen.length < 5) return null;
    let inExtension = false;  // among an extension's sub-blocks, up to the empty one
    return walk(file, 13 + (screen[4] & 0x80 ? 3 << ((screen[4] & 7) + 1) : 0), (b, i, last) => {
      if (inExtension) {
        inExtension = b[i] !== 0;
        return i + 1 + b[i];
      }
      if (b[i] === 0x21) {
        const needed = short(b, i, 2, last);
        if (needed !== false) return needed;
        inExtension = true;
        return i + 2;
      }
      if (b[i] !== 0x2C) return null;
      const more = short(b, i, 9, last);
      if (more !== false) return more;
      const [left, top, width, height] = [1, 3, 5, 7].map(k => le16(b, i + k));
      const grown = {width: Math.max(le16(screen, 0), left + width), height: Math.max(le16(screen, 2), top + height)};
      return [{width, height}, grown];
    });
  },
  // The frame's size from its SOF segment, found past the segments before
  // it as libjpeg finds it, which reads on past what a file should not
  // hold (a warning, not a failure, to the browser too): bytes between
  // segments, a stuffed FF 00 there, a segment too short to hold its own
  // length.
  async jpeg(file) {
    return walk(file, 2, (b, i, last) => {
      if (b[i] !== 0xFF) return i + 1;
      let more = short(b, i, 2, last);
      if (more !== false) return more;
      const marker = b[i + 1];
      if (marker === 0xFF) return i + 1;  // fill
      if (marker === 0x00) return i + 2;  // stuffed
      if (marker === 0xD9 || marker === 0xDA) return null;  // the end, or the scan with no frame before it
      if (marker === 0x01 || (marker >= 0xD0 && marker <= 0xD7)) return i + 2;  // no length
      const frame = marker >= 0xC0 && marker <= 0xCF && ![0xC4, 0xC8, 0xCC].includes(marker);  // not DHT, JPG, DAC
      more = short(b, i, frame ? 9 : 4, last);
      if (more !== false) return more;
      if (frame) return {width: be16(b, i + 7), height: be16(b, i + 5)};
      return i + 2 + Math.max(2, be16(b, i + 2));
    });
  },
  // The canvas of an extended file, else the first frame's own size.
  async webp(file) {
    const b = await bytesOf(file, 12, 18);
    if (b.length < 18) return null;
    if (startsWith(b, 0, 'VP8X')) return {width: le24(b, 12) + 1, height: le24(b, 15) + 1};
    if (startsWith(b, 0, 'VP8L')) {
      const bits = le16(b, 9) + b[11] * 65536 + b[12] * 16777216;
      return {width: (bits & 0x3FFF) + 1, height: ((bits >>> 14) & 0x3FFF) + 1};
    }
    if (startsWith(b, 0, 'VP8 ')) return {width: le16(b, 14) & 0x3FFF, height: le16(b, 16) & 0x3FFF};
    return null;
  },
  async bmp(file) {
    const b = await bytesOf(file, 14, 12);
    if (b.length < 12) return null;
    if (le32s(b, 0) === 12) return {width: le16(b, 4), height: le16(b, 6)};  // the old OS/2 header
    return {width: le32s(b, 4), height: Math.abs(le32s(b, 8))};
  },
  // The programs' own formats, as the converter reads them.
  async cel(file) {
    const b = await bytesOf(file, 2, 4);
    return file.size < 800 ? null : {width: le16(b, 0), height: le16(b, 2)};
  },
  async pcx(file) {
    const b = await bytesOf(file, 4, 8);
    return file.size < 128 ? null : {width: le16(b, 4) - le16(b, 0) + 1, height: le16(b, 6) - le16(b, 2) + 1};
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
// `picture` names the program's picture file (programs/NAME.json's)
// when the file goes to the program as it is, and is null for a photo.
// A file that cannot be read is left for its reader to say so.
export async function pictureProblem(file, picture) {
  const limits = PICTURE_LIMITS;
  if (file.size > limits.mostFileBytes) return limits.holdsMoreThan;
  if (file.size === 0) return limits.emptyFile;
  try {
    const format = formatOf(await bytesOf(file, 0, 12), picture);
    const found = format && await SIZES[format](file);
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
