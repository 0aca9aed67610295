// What the page's browser tests (browser_tests/) share: one headless
// Chromium on the built site for all of them, a scratch folder, the native
// programs run on the same pictures and photos, and the page driven as a
// user drives it. Each test file runs alone or with the others
// (run_browser_tests.js):
//   node browser_tests/FILE.js SITE_FOLDER NATIVE_BUILD_FOLDER
'use strict';
const {before, after} = require('node:test');
const assert = require('node:assert');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {foldersFromArguments, openSite} = require('./browser.js');
const {readIndexedPng, rgbaOf} = require('./png.js');
const {GifReader} = require('omggif');

const [siteFolder, buildFolder] = foldersFromArguments(path.relative(process.cwd(), require.main.filename),
                                                       ['SITE_FOLDER', 'NATIVE_BUILD_FOLDER']);
const demoFolder = path.join(buildFolder, 'demo');
const PICTURE = {rotate: "Q'Varen.Cel", torvex: 'texture.PCX'};
const ENDED = /ended: exit status/;

// The browser and the scratch folder, made before the first test and gone
// after the last.
let session, scratch;
before(async () => {
  session = await openSite(siteFolder);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'mode13-web-'));
});
after(async () => {
  await session.close();
  fs.rmSync(scratch, {recursive: true, force: true});
});
const suite = {
  get session() { return session; },
  get scratch() { return scratch; },
};

// Frames 1..N of the native program run headless in `folder`: frame(n) as
// canvas RGBA, frame.file(n) the PNG the native recorder wrote of it.
function nativeRun(program, folder, frames) {
  const record = fs.mkdtempSync(path.join(scratch, program + '-'));
  execFileSync(path.join(buildFolder, 'bin', program), [], {
    cwd: folder,
    env: {...process.env, VGA_HEADLESS: '1', VGA_FRAMES: String(frames), VGA_RECORD: record + '/', VGA_KEYS: '', VGA_FPS: ''},
  });
  const file = n => fs.readFileSync(path.join(record, `frame-${String(n).padStart(6, '0')}.png`));
  return Object.assign(n => rgbaOf(readIndexedPng(file(n))), {file});
}

function nativeFrame(program, folder, frames) {
  return nativeRun(program, folder, frames)(frames);
}

// The frames a GIF recorder was shown and kept, as RGBA: a frame that only
// repeated the one before lengthened it, so each image stands for as many
// as its delay holds of the recorder's 3, 3, 3, 3, 3, 3, 2 hundredths.
function gifFrames(bytes) {
  const PATTERN = [3, 3, 3, 3, 3, 3, 2];
  const reader = new GifReader(new Uint8Array(bytes));
  const screen = Buffer.alloc(reader.width * reader.height * 4);
  const frames = [];
  for (let i = 0; i < reader.numFrames(); ++i) {
    reader.decodeAndBlitFrameRGBA(i, screen);  // each image is left in place for the next
    let delay = reader.frameInfo(i).delay;
    while (delay > 0) {
      delay -= PATTERN[frames.length % PATTERN.length];
      frames.push(Buffer.from(screen));
    }
    assert.strictEqual(delay, 0, `image ${i}: a delay the recorder does not give`);
  }
  return frames;
}

function assertSameFrame(actual, expected) {
  let differing = 0;
  for (let i = 0; i < expected.length; ++i) differing += actual[i] !== expected[i];
  assert.ok(actual.length === expected.length && differing === 0, `${differing} of ${expected.length} bytes differ`);
}

async function canvasPixels(page) {
  const bytes = await page.$eval('#frame', c => Array.from(c.getContext('2d').getImageData(0, 0, 320, 200).data));
  return Buffer.from(bytes);
}

// A picture like ours with every colour turned to its opposite: the same
// file format, a different frame.
function oppositeColours(program, file) {
  const bytes = Buffer.from(fs.readFileSync(path.join(demoFolder, PICTURE[program])));
  const palette = program === 'rotate' ? 32 : bytes.length - 768;  // CEL after its header, PCX at its end
  const top = program === 'rotate' ? 63 : 255;                     // 6-bit CEL, 8-bit PCX components
  for (let i = palette; i < palette + 768; ++i) bytes[i] = top - bytes[i];
  fs.mkdirSync(path.dirname(file), {recursive: true});
  fs.writeFileSync(file, bytes);
}

// The picture's box once the page has laid it out and drawn it.
async function viewBox(page) {
  await page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  return page.$eval('#view', e => e.getBoundingClientRect().toJSON());
}

// Gives the page a file as the user would: dropped onto it, or chosen in
// the file input.
async function giveFile(page, how, name, bytes) {
  if (how.startsWith('dropped')) {
    await page.evaluate((bytes, name) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], name));
      document.getElementById('screen').dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
    }, Array.from(bytes), name);
  } else {
    const copy = path.join(fs.mkdtempSync(path.join(scratch, 'chosen-')), name);
    fs.writeFileSync(copy, bytes);
    await (await page.$('#picture')).uploadFile(copy);
  }
}

// Notes what the page offers as downloads: the browser's part is its own,
// what it is handed is the page's (window.offered: name, type, bytes).
async function noteDownloads(page) {
  await page.evaluate(() => {
    window.offered = [];
    const blobs = new Map();
    const makeUrl = URL.createObjectURL;
    URL.createObjectURL = blob => {
      const url = makeUrl(blob);
      blobs.set(url, blob);
      return url;
    };
    HTMLAnchorElement.prototype.click = function () {
      const blob = blobs.get(this.href);
      blob.arrayBuffer().then(bytes => window.offered.push({name: this.download, type: blob.type, bytes: Array.from(new Uint8Array(bytes))}));
    };
  });
}

async function nextDownload(page, count) {
  await page.waitForFunction(n => window.offered.length >= n, {}, count);
  const offered = await page.evaluate(n => window.offered[n - 1], count);
  return {...offered, bytes: Buffer.from(offered.bytes)};
}

// `format`: png, or heic or avif through libheif's encoders.
function samplePhoto(name, width, height, format = 'png') {
  const file = path.join(scratch, `${name}-${width}x${height}.${format}`);
  execFileSync(path.join(buildFolder, 'bin', 'sample_photo'), [name, String(width), String(height), file]);
  return file;
}

// A folder holding what mode13-picture makes of the photo for the program.
function nativeConverted(program, photo) {
  const folder = fs.mkdtempSync(path.join(scratch, program + '-photo-'));
  execFileSync(path.join(buildFolder, 'bin', 'mode13-picture'), [photo, path.join(folder, PICTURE[program])]);
  return folder;
}

// The picture file the page made for the program, and now runs it on.
async function pagePicture(page, program) {
  return Buffer.from(await page.evaluate(async p => Array.from((await window.forTests.picture(p)).bytes), program));
}

function awaitRunOn(page, name) {
  return page.waitForFunction(n => window.lastRun && window.lastRun.picture === n, {timeout: 60000}, name);
}

// Waits for the note beside the status to match, and returns it.
async function noteMatching(page, pattern, timeout = 30000) {
  await page.waitForFunction(p => new RegExp(p).test(document.getElementById('note').textContent), {timeout}, pattern.source);
  return page.$eval('#note', e => e.textContent);
}

// A phone: touch alone, no keyboard. The keys are on screen beside the
// picture, a thumb's size, and work as a keyboard's: press, then release.
const PHONES = [['upright', 390, 844], ['on its side', 844, 390]];
async function openPhone(width, height, query) {
  const page = await session.browser.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.emulate({viewport: {width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 2},
                      userAgent: await session.browser.userAgent()});
  await page.goto(session.site.url + query);
  page.errors = errors;
  return page;
}

// A desktop's browser window of that size, with a mouse and keyboard.
async function openDesktop(width, height, query) {
  const page = await session.browser.newPage();
  page.errors = [];
  page.on('pageerror', error => page.errors.push(error.message));
  await page.setViewport({width, height});
  await page.goto(session.site.url + query);
  return page;
}

const LAYOUTS = [['a desktop', 1280, 800], ...PHONES.map(([position, width, height]) => [`a phone ${position}`, width, height])];

// What mode13-picture says of `file`, which it must refuse.
function nativeRefusal(file) {
  try {
    execFileSync(path.join(buildFolder, 'bin', 'mode13-picture'), [file, path.join(scratch, 'refused.cel')], {stdio: 'pipe'});
  } catch (error) {
    const prefix = `mode13-picture: ${file}: `;
    assert.strictEqual(error.status, 1, String(error.stderr));
    assert.ok(String(error.stderr).startsWith(prefix), String(error.stderr));
    return String(error.stderr).slice(prefix.length).trim();
  }
  assert.fail(`mode13-picture converted ${file}`);
}

// Why mode13-picture refuses these bytes under this name.
function desktopRefusal(name, bytes) {
  const file = path.join(fs.mkdtempSync(path.join(scratch, 'refused-')), name);
  fs.writeFileSync(file, bytes);
  return nativeRefusal(file);
}

module.exports = {
  siteFolder, buildFolder, demoFolder, PICTURE, ENDED, suite,
  nativeRun, nativeFrame, nativeConverted, nativeRefusal, desktopRefusal, samplePhoto, oppositeColours,
  gifFrames, assertSameFrame, canvasPixels, viewBox, giveFile, noteDownloads, nextDownload, pagePicture, awaitRunOn,
  noteMatching, PHONES, LAYOUTS, openPhone, openDesktop,
};
