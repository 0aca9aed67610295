// node heif_decoder_check.js HEIF_DECODER.js PHOTO OUT: what the page's HEIC
// and AVIF decoder makes of PHOTO, in the form heif_pixels writes of
// mode13-picture's reader ("WIDTHxHEIGHT" and a line end, then the RGBA;
// or "problem: " and its one line), for the two to be compared byte for byte.
'use strict';
const fs = require('fs');

const [decoderScript, photo, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node heif_decoder_check.js HEIF_DECODER.js PHOTO OUT');
  process.exit(2);
}
// Its WebAssembly given, not fetched: this Emscripten would fetch() it by
// path in a node that has fetch.
const wasmBinary = fs.readFileSync(decoderScript.replace(/\.js$/, '.wasm'));
require(fs.realpathSync(decoderScript))({wasmBinary}).then(decoder => {
  const file = fs.readFileSync(photo);
  decoder.HEAPU8.set(file, decoder._heif_file(file.length));
  let result;
  if (decoder._heif_decode()) {
    const [width, height] = [decoder._heif_width(), decoder._heif_height()];
    const at = decoder._heif_pixels();
    result = Buffer.concat([Buffer.from(`${width}x${height}\n`), decoder.HEAPU8.subarray(at, at + width * height * 4)]);
  } else {
    result = Buffer.from(`problem: ${decoder.UTF8ToString(decoder._heif_problem())}\n`);
  }
  fs.writeFileSync(out, result);
});
