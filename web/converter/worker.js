// The converter runs as a worker of its own, so that the program on screen
// keeps its frames while a photo is decoded and converted. The page
// (photo_drop.js) posts {id, file, picture, options}: the user's file, the
// name of the program's picture (as programs/NAME.json names it) and the
// panel's options ({shape, scaling, dither, amount, colours}, numbers as
// photo_converter.cpp takes them); the worker posts
// back, with the same id, {bytes} (the converted file, with the photo's
// size and the milliseconds decoding and converting took), {unreadable}
// for a file the browser cannot decode, or {problem}; {broken} (alone:
// the converter could not be loaded) when the worker can convert no more.
// A HEIC or AVIF the browser cannot decode goes to the page's own decoder
// (heif_decoder.js and .wasm, fetched with the first such photo). Bundled
// with what it imports, it goes before the converter's module in the
// worker's script (--pre-js), which takes the global Module set here as it
// starts.
import {compiledWasm, once} from '../page/loading.js';

// Fails when the WebAssembly cannot be fetched or started. Once aborted,
// the module runs nothing more: the page then makes a new worker.
let aborted = false;
const converterReady = new Promise((resolve, reject) => {
  self.Module = {
    onRuntimeInitialized: resolve,
    onAbort: reason => {
      aborted = true;
      reject(reason);
    },
  };
});
converterReady.catch(() => {});

// The pixels as the file holds them: turned upright by its orientation
// tag, no colour management. The canvas keeps colours premultiplied, so a
// see-through pixel's colour may come back moved, but not the colour times
// its alpha, which is all that shows over black, the converter's
// background here: what the page converts is what the file holds.
async function decodedPixels(file) {
  let bitmap;
  try {
    bitmap = await createImageBitmap(file, {imageOrientation: 'from-image', colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
  } catch (error) {
    return null;
  }
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d', {willReadFrequently: true});
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  return context.getImageData(0, 0, canvas.width, canvas.height);
}

// The page's HEIF decoder: its script, and its WebAssembly compiled, each
// fetched once (forgotten when they could not be, so that the next photo
// tries afresh); and for each photo an instance of its own, whose memory,
// grown to hold that photo's planes, goes with it. Its script stays a
// classic one, for importScripts: node loads the same file by require in
// the decoder's check (tests/web/heif_decoder_check.js).
const heifDecoderLoaded = new Map();
function compiledHeifDecoder() {
  return once(heifDecoderLoaded, 'heif_decoder', () => new Promise(resolve => {
    if (typeof start_heif === 'undefined') importScripts('heif_decoder.js');
    resolve(compiledWasm('heif_decoder.wasm'));
  }));
}

// A module that cannot be made never starts: its failure ends the wait.
function heifDecoder(compiled) {
  return new Promise((resolve, reject) => {
    start_heif({
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(compiled, imports).then(instance => receive(instance), reject);
        return {};
      },
    }).then(resolve, reject);
  });
}

// The photo's head as mode13-picture tells formats by: "HEIC", "AVIF" or "".
async function heifFormat(file) {
  const head = new Uint8Array(await file.slice(0, 4096).arrayBuffer());
  return Module.ccall('heif_format', 'string', ['array', 'number'], [head, head.length]);
}

// The pixels of a HEIC or AVIF as mode13-picture reads them, upright, or
// {problem}.
async function heifPixels(file, format) {
  let compiled;
  try {
    compiled = await compiledHeifDecoder();
  } catch (error) {
    return {problem: `the ${format} decoder could not be loaded`};
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  try {
    const decoder = await heifDecoder(compiled);
    const at = decoder._heif_file(bytes.length);
    if (!at) return {problem: 'not enough memory to decode it'};
    decoder.HEAPU8.set(bytes, at);
    if (!decoder._heif_decode()) return {problem: decoder.UTF8ToString(decoder._heif_problem())};
    const [width, height] = [decoder._heif_width(), decoder._heif_height()];
    const from = decoder._heif_pixels();
    return {width, height, data: decoder.HEAPU8.slice(from, from + width * height * 4)};
  } catch (error) {
    return {problem: `cannot decode it: ${error.message || error}`};
  }
}

function converted(pixels, picture, options) {
  const at = Module._photo_pixels(pixels.width, pixels.height);
  if (!at) return {problem: UTF8ToString(Module._conversion_problem())};
  HEAPU8.set(pixels.data, at);
  // Named one by one: Emscripten's optimiser loses names taken apart in a declaration.
  const size = Module.ccall('convert_photo', 'number', ['number', 'number', 'string', 'number', 'number', 'number', 'number', 'number'],
                            [pixels.width, pixels.height, picture, options.shape, options.scaling, options.dither,
                             options.amount, options.colours]);
  if (!size) return {problem: UTF8ToString(Module._conversion_problem())};
  const from = Module._converted_bytes();
  return {bytes: HEAPU8.slice(from, from + size)};
}

// The last photo's pixels, kept so that a change of options converts it
// again without decoding it again.
let lastPhoto = null;  // {file, pixels}
const sameFile = (a, b) => a.name === b.name && a.size === b.size && a.lastModified === b.lastModified && a.type === b.type;

async function answer(id, file, picture, options) {
  const started = performance.now();
  const kept = lastPhoto && sameFile(lastPhoto.file, file) ? lastPhoto.pixels : null;
  lastPhoto = null;  // its memory free for the next
  let pixels = kept || await decodedPixels(file);
  try {
    await converterReady;
  } catch (error) {
    return {id, broken: true};
  }
  if (!pixels) {
    const format = await heifFormat(file);
    if (!format) return {id, unreadable: true};
    pixels = await heifPixels(file, format);
    if (pixels.problem) return {id, problem: pixels.problem};
  }
  lastPhoto = {file, pixels};
  const decodeMs = performance.now() - started;
  const convertStarted = performance.now();
  // Object.assign, not spread, for the optimiser.
  return Object.assign(converted(pixels, picture, options), {id, width: pixels.width, height: pixels.height, decodeMs,
                                                    convertMs: performance.now() - convertStarted});
}

self.onmessage = async ({data: {id, file, picture, options}}) => {
  let reply;
  try {
    reply = await answer(id, file, picture, options);
  } catch (error) {
    // A picture too large for a canvas, or for the memory left.
    reply = {id, problem: `cannot convert it: ${error.message || error}`, broken: aborted};
  }
  self.postMessage(reply, reply.bytes ? [reply.bytes.buffer] : []);
};
