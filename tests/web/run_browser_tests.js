// The web page in headless Chromium, against the native programs run
// headless on the same pictures.
//   node run_browser_tests.js SITE_FOLDER NATIVE_BUILD_FOLDER
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {foldersFromArguments, openSite, openPage, statusMatching, onScreen} = require('./browser.js');
const {pngChunk, pngChunks, readIndexedPng, rgbaOf, rgbaPng} = require('./png.js');
const {serve} = require('../../web/serve.js');
const {GifReader} = require('omggif');

const [siteFolder, buildFolder] = foldersFromArguments('run_browser_tests.js', ['SITE_FOLDER', 'NATIVE_BUILD_FOLDER']);
const demoFolder = path.join(buildFolder, 'demo');
const PICTURE = {rotate: "Q'Varen.Cel", torvex: 'texture.PCX'};
const ENDED = /ended: exit status/;

let session, scratch;
before(async () => {
  session = await openSite(siteFolder);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'mode13-web-'));
});
after(async () => {
  await session.close();
  fs.rmSync(scratch, {recursive: true, force: true});
});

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

for (const [program, frames] of [['rotate', 40], ['torvex', 57]]) {
  test(`${program} with frames=${frames} ends with status 0 on the native frame ${frames}`, async () => {
    const page = await openPage(session, `?program=${program}&frames=${frames}&fps=0`);
    assert.match(await statusMatching(page, ENDED), /exit status 0$/);
    assertSameFrame(await canvasPixels(page), nativeFrame(program, demoFolder, frames));
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
}

// Without a frame limit only the keys can end them.
const SCRIPTED_ENDS = [
  ['rotate', '3:press:esc,6:release:esc'],
  ['torvex', '4:type:Q,7:type:q'],
];
for (const [program, keys] of SCRIPTED_ENDS) {
  test(`${program} ends on the scripted keys ${keys}`, async () => {
    const page = await openPage(session, `?program=${program}&fps=0&keys=${keys}`);
    assert.match(await statusMatching(page, ENDED), /exit status 0$/);
    await page.close();
  });
}

// The picture's box once the page has laid it out and drawn it.
async function viewBox(page) {
  await page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  return page.$eval('#view', e => e.getBoundingClientRect().toJSON());
}

// Keys pressed in the page; an upper-case Q must not end torvex. The
// picture keeps its place when "start again" comes.
const TYPED_ENDS = [
  ['rotate', 0, async keyboard => { await keyboard.down('Escape'); await keyboard.up('Escape'); }],
  ['torvex', 0, async keyboard => { await keyboard.type('q'); }],
  ['rotate', 130, async keyboard => { await keyboard.down('Control'); await keyboard.press('c'); }],
];
for (const [program, status, end] of TYPED_ENDS) {
  test(`${program} ends with status ${status} on its keys typed in the page`, async () => {
    const page = await openPage(session, `?program=${program}`);
    await page.waitForFunction(() => window.frameCount > 3);
    await page.keyboard.type('Q');
    const after = await page.evaluate(() => window.frameCount);
    await page.waitForFunction(n => window.frameCount > n + 5, {}, after);
    assert.match(await page.$eval('#status', e => e.textContent), /is running/);
    const box = await viewBox(page);
    await end(page.keyboard);
    assert.match(await statusMatching(page, ENDED), new RegExp(`exit status ${status}$`));
    assert.ok(await page.$eval('#again', e => e.getClientRects().length > 0), 'start again');
    assert.deepStrictEqual(await viewBox(page), box);
    await page.close();
  });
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

const USER_PICTURES = [
  ['rotate', 'dropped onto the page', 'mine.cel'],
  ['torvex', 'chosen in the file input', 'mine.pcx'],
];
for (const [program, how, name] of USER_PICTURES) {
  test(`a ${program} picture ${how} is the one drawn`, async () => {
    const frames = 30;
    const own = path.join(scratch, program + '-own', PICTURE[program]);
    oppositeColours(program, own);
    const expected = nativeFrame(program, path.dirname(own), frames);
    assert.ok(!expected.equals(nativeFrame(program, demoFolder, frames)), 'the picture changes the frame');

    // Begins on the other program, so the picture alone must choose this one.
    const other = program === 'rotate' ? 'torvex' : 'rotate';
    const page = await openPage(session, `?program=${other}&frames=${frames}&fps=0`);
    await statusMatching(page, ENDED);
    await giveFile(page, how, name, fs.readFileSync(own));
    await page.waitForFunction(n => window.lastRun && window.lastRun.picture === n, {timeout: 30000}, name);
    assert.deepStrictEqual(await page.evaluate(() => window.lastRun), {program, picture: name, status: 0});
    assertSameFrame(await canvasPixels(page), expected);
    await page.close();
  });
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

// A screenshot the page offered is the desktop's file of the frame (a
// native recorder's file of it, `frameFile`, and the pixel aspect): a
// 320 x 200 indexed PNG, its pixels 5 wide to 6 tall, the same bytes the
// native writer makes but for that pHYs chunk.
function assertDesktopScreenshot(shot, frameFile) {
  const png = readIndexedPng(shot), frame = readIndexedPng(frameFile);
  assert.deepStrictEqual([png.width, png.height], [320, 200]);
  assert.deepStrictEqual(png.aspect, {x: 6, y: 5, unit: 0});
  assert.ok(png.palette.equals(frame.palette), 'the palette is the frame\'s');
  assertSameFrame(png.indices, frame.indices);
  const withoutAspect = Buffer.concat([shot.subarray(0, 8), ...pngChunks(shot).filter(c => c.type !== 'pHYs').map(c => c.bytes)]);
  assert.ok(withoutAspect.equals(frameFile), 'the native writer\'s bytes');
}

// A PNG the page offered, as the browser reads it into canvas RGBA.
async function pngPixels(page, bytes) {
  return Buffer.from(await page.evaluate(async bytes => {
    const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)]));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    canvas.getContext('2d').drawImage(bitmap, 0, 0);
    return Array.from(canvas.getContext('2d').getImageData(0, 0, 320, 200).data);
  }, Array.from(bytes)));
}

test('the screenshot button and Ctrl+F5 after a run download the desktop\'s PNG of its last frame, and start again runs it again', async () => {
  const page = await openPage(session, '?program=torvex&frames=12&fps=0');
  await statusMatching(page, ENDED);
  await noteDownloads(page);
  await page.click('#screenshot');
  const shot = await nextDownload(page, 1);
  assert.strictEqual(shot.type, 'image/png');
  assert.strictEqual(shot.name, 'torvex-0001.png');
  assertDesktopScreenshot(shot.bytes, nativeRun('torvex', demoFolder, 12).file(12));
  assertSameFrame(await pngPixels(page, shot.bytes), await canvasPixels(page));
  assert.ok(await page.$eval('#share', e => e.hidden), 'a share button where the browser cannot share');
  // Its key, as the button's title says, does the same.
  await page.keyboard.down('Control');
  await page.keyboard.press('F5');
  await page.keyboard.up('Control');
  const again = await nextDownload(page, 2);
  assert.strictEqual(again.name, 'torvex-0002.png');
  assert.ok(again.bytes.equals(shot.bytes));

  // Every value the count takes from here: starting again begins it afresh.
  await page.evaluate(() => {
    let count = window.frameCount;
    window.counted = [];
    Object.defineProperty(window, 'frameCount', {get: () => count, set: n => window.counted.push(count = n)});
  });
  await page.click('#again');
  await page.waitForFunction(() => window.frameCount === 12 && /exit status 0$/.test(document.getElementById('status').textContent));
  assert.deepStrictEqual(await page.evaluate(() => window.counted.map(n => n ?? 'none')), ['none', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
  await page.close();
});

// The capture writers are a module of their own: fetched once the first
// frame is shown, and made for a program only when it first writes a
// capture; a run that writes none, paused, stepped and ended, never makes it.
test('the capture writers come after the first frame and are made only for the first screenshot', async () => {
  const page = await session.browser.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.evaluateOnNewDocument(() => {
    // The page makes only the capture writers' module itself (the programs' by instantiate()).
    const Instance = WebAssembly.Instance;
    window.writersMade = 0;
    WebAssembly.Instance = function (...args) {
      ++window.writersMade;
      return new Instance(...args);
    };
  });
  await page.goto(session.site.url + '?program=rotate&frames=120');
  await page.waitForFunction(() => window.frameCount > 5);
  await page.keyboard.press('Pause');
  await statusMatching(page, /\(paused\)$/);
  const held = await page.evaluate(() => window.frameCount);
  await page.keyboard.press('Period');
  await page.waitForFunction(n => window.frameCount === n + 1, {}, held);
  await page.keyboard.press('Comma');
  await page.waitForFunction(n => window.frameCount === n, {}, held);
  await page.keyboard.press('Pause');
  await statusMatching(page, ENDED);
  const fetchedAt = await page.evaluate(() => performance.getEntriesByType('resource')
    .filter(entry => entry.name.endsWith('/mode13.deferred.wasm')).map(entry => entry.startTime - window.firstFrameMs));
  assert.strictEqual(fetchedAt.length, 1, 'fetched once');
  assert.ok(fetchedAt[0] >= 0, `fetched ${-fetchedAt[0]} ms before the first frame`);
  assert.strictEqual(await page.evaluate(() => window.writersMade), 0);
  await noteDownloads(page);
  await page.click('#screenshot');
  const shot = await nextDownload(page, 1);
  assertDesktopScreenshot(shot.bytes, nativeRun('rotate', demoFolder, 120).file(120));
  assert.strictEqual(await page.evaluate(() => window.writersMade), 1);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('a program whose files could not be fetched is fetched afresh when started again', async () => {
  const page = await session.browser.newPage();
  // The page's own fetches, not the service worker's cache of them.
  await page.setBypassServiceWorker(true);
  await page.setRequestInterception(true);
  let refusing = true;
  page.on('request', request => {
    const url = request.url();
    if (refusing && (url.endsWith('.wasm') || url.includes('/pictures/'))) request.abort();
    else request.continue();
  });
  await page.goto(session.site.url + '?program=rotate&frames=5&fps=0');
  await statusMatching(page, /could not be loaded/);
  refusing = false;
  await page.click('#again');
  await statusMatching(page, /exit status 0$/);
  await page.close();
});

// The button is not on screen in fullscreen; the keys leave it.
test('the fullscreen button, F11 and Alt+Enter toggle fullscreen', async () => {
  const page = await openPage(session, '?program=rotate');
  const button = () => page.click('#fullscreen');
  const f11 = () => page.keyboard.press('F11');
  const altEnter = async () => {
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
  };
  for (const [enter, leave] of [[button, altEnter], [f11, f11], [altEnter, f11]]) {
    await enter();
    await page.waitForFunction(() => document.fullscreenElement === document.getElementById('screen'));
    await leave();
    await page.waitForFunction(() => document.fullscreenElement === null);
  }
  assert.match(await page.$eval('#status', e => e.textContent), /is running/);
  await page.close();
});

// Browsers with older WebKit's prefixed Fullscreen API alone, and with none
// (a phone's): the functions are gone before the page's script runs.
const FULLSCREEN_APIS = [
  ['only the prefixed Fullscreen API', ['requestFullscreen', 'exitFullscreen', 'fullscreenElement'], 'webkitFullscreenElement'],
  ['no Fullscreen API', ['requestFullscreen', 'exitFullscreen', 'fullscreenElement', 'webkitRequestFullscreen',
                         'webkitExitFullscreen', 'webkitFullscreenElement'], null],
];
for (const [what, removed, element] of FULLSCREEN_APIS) {
  test(`with ${what}, fullscreen ${element ? 'works by its button and F11' : 'is not offered, and F11 is the browser\'s'}`, async () => {
    const page = await session.browser.newPage();
    const errors = [];
    page.on('pageerror', error => errors.push(error.message));
    await page.evaluateOnNewDocument(names => {
      for (const name of names) {
        delete Element.prototype[name];
        delete Document.prototype[name];
      }
    }, removed);
    await page.goto(session.site.url + '?program=rotate');
    await page.waitForFunction(() => window.frameCount > 3);
    const shown = () => page.$eval('#fullscreen', e => e.getClientRects().length > 0);
    // What the page left the browser of an F11.
    await page.evaluate(() => window.addEventListener('keydown', event => { window.f11Kept = event.defaultPrevented; }));
    if (element) {
      assert.strictEqual(await shown(), true);
      await page.click('#fullscreen');
      await page.waitForFunction(name => document[name] === document.getElementById('screen'), {}, element);
      await onScreen(page, '#leave-fullscreen', 'a way out');
      await page.keyboard.press('F11');
      await page.waitForFunction(name => document[name] === null, {}, element);
      assert.strictEqual(await page.evaluate(() => window.f11Kept), true);
    } else {
      assert.strictEqual(await shown(), false);
      await page.keyboard.press('F11');
      assert.strictEqual(await page.evaluate(() => window.f11Kept), false);
    }
    assert.match(await page.$eval('#status', e => e.textContent), /is running/);
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}

// As the window fills the screen: the picture centred and as large as the
// view allows, the way out over it, gone while the pointer rests.
test('fullscreen with a mouse and keyboard gives the whole screen to the picture, and keeps a way out', async () => {
  const page = await session.browser.newPage();
  await page.setViewport({width: 1280, height: 800});
  await page.goto(session.site.url + '?program=rotate');
  await page.waitForFunction(() => window.frameCount > 3);
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById('screen'));
  // The way out comes with the browser's fullscreen change event, and the
  // layout for the whole screen with it.
  await onScreen(page, '#leave-fullscreen', 'a way out');
  await page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const {box, exit} = await page.evaluate(() => ({
    box: document.getElementById('view').getBoundingClientRect().toJSON(),
    exit: document.getElementById('leave-fullscreen').getBoundingClientRect().toJSON(),
  }));
  assert.deepStrictEqual([box.top, box.bottom], [0, 800], `box ${JSON.stringify(box)}`);
  assert.ok(Math.abs(box.left - (1280 - box.right)) <= 1, `box ${JSON.stringify(box)} is not centred`);
  assert.ok(exit.width > 0 && exit.right <= 1280 && exit.bottom <= 800, `exit ${JSON.stringify(exit)}`);
  const visibility = state => page.waitForFunction(s => getComputedStyle(document.getElementById('leave-fullscreen')).visibility === s,
                                                   {timeout: 30000}, state);
  await visibility('hidden');
  await page.mouse.move(640, 400);
  await page.mouse.move(700, 420);
  await visibility('visible');
  await page.click('#leave-fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.close();
});

// The status names what was asked and which settings are wrong; the list
// says how, each by its parameter.
const MALFORMED_QUERIES = [
  ['?program=torvx', 'nothing was started: "torvx" is not a program: rotate or torvex', ['program']],
  ['?program=torvex&frames=0', 'torvex was not started: its setting frames is malformed', ['frames']],
  ['?fps=fast&tempo=2', 'rotate was not started: its setting fps is malformed, and tempo is not one of its settings', ['fps', 'tempo']],
  ['?program=spinner&frames=0&fps=fast&keys=1:hold:esc&tempo=2&constructor=1',
   'nothing was started: "spinner" is not a program: rotate or torvex; tempo, constructor, frames, keys and fps are wrong too',
   ['constructor', 'fps', 'frames', 'keys', 'program', 'tempo']],
];
for (const [query, status, parameters] of MALFORMED_QUERIES) {
  test(`${query}: each malformed value is named, and nothing starts`, async () => {
    const page = await openPage(session, query);
    await statusMatching(page, /not started|nothing was started/);
    assert.strictEqual(await page.$eval('#status', e => e.textContent), status);
    const problems = await page.$$eval('#problems li', items => items.map(i => i.textContent));
    assert.deepStrictEqual(problems.map(p => p.split(':')[0]).sort(), parameters);
    assert.strictEqual(await page.evaluate(() => window.frameCount), undefined);
    const chosen = await page.$$eval('[data-program][aria-pressed="true"]', buttons => buttons.map(b => b.dataset.program));
    assert.deepStrictEqual(chosen, parameters.includes('program') ? [] : [new URLSearchParams(query).get('program') || 'rotate']);
    await page.close();
  });
}

// ---- photos, converted in the page --------------------------------------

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
  return Buffer.from(await page.evaluate(async p => Array.from((await pictures[p]).bytes), program));
}

function awaitRunOn(page, name) {
  return page.waitForFunction(n => window.lastRun && window.lastRun.picture === n, {timeout: 60000}, name);
}

const PHOTOS = [
  ['rotate', 'dropped onto the page', 'landscape', 640, 480, 40],
  ['torvex', 'chosen in the file input', 'skin', 300, 400, 57],
];
for (const [program, how, sample, width, height, frames] of PHOTOS) {
  test(`a PNG photo ${how} becomes mode13-picture's ${PICTURE[program]}, and ${program}'s frame ${frames} the native one`, async () => {
    const photo = samplePhoto(sample, width, height);
    const folder = nativeConverted(program, photo);
    const page = await openPage(session, `?program=${program}&frames=${frames}&fps=0`);
    const fetched = [];
    page.on('request', request => fetched.push(new URL(request.url()).pathname));
    await statusMatching(page, ENDED);
    assert.deepStrictEqual(fetched.filter(p => p.includes('photo')), [], 'nothing of the converter before a photo');

    await giveFile(page, how, 'photo.png', fs.readFileSync(photo));
    await awaitRunOn(page, 'photo.png');
    assert.strictEqual(await page.evaluate(() => window.lastRun.status), 0);
    assert.ok((await pagePicture(page, program)).equals(fs.readFileSync(path.join(folder, PICTURE[program]))),
              "the page's picture differs from mode13-picture's");
    assertSameFrame(await canvasPixels(page), nativeFrame(program, folder, frames));
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
}

// The photo is the picture of both programs until ours is chosen again.
test('a photo goes with the user to the other program, converted for it, until "our picture"', async () => {
  const photo = samplePhoto('landscape', 200, 150);
  const page = await openPage(session, '?program=rotate&frames=20&fps=0');
  await statusMatching(page, ENDED);
  const oursShown = () => page.$eval('#ours', e => e.getClientRects().length > 0);
  assert.strictEqual(await oursShown(), false);
  await giveFile(page, 'chosen', 'photo.png', fs.readFileSync(photo));
  await awaitRunOn(page, 'photo.png');
  await onScreen(page, '#ours', 'our picture offered again');
  const runOn = async (button, program, name) => {
    await page.click(button);
    await page.waitForFunction((p, n) => window.lastRun && window.lastRun.program === p && window.lastRun.picture === n,
                               {timeout: 60000}, program, name);
    assert.deepStrictEqual(await page.evaluate(() => window.lastRun), {program, picture: name, status: 0});
  };
  await runOn('#program-torvex', 'torvex', 'photo.png');
  assert.ok((await pagePicture(page, 'torvex')).equals(fs.readFileSync(path.join(nativeConverted('torvex', photo), PICTURE.torvex))),
            "the page's texture differs from mode13-picture's");
  await runOn('#program-rotate', 'rotate', 'photo.png');
  await runOn('#ours', 'rotate', `${PICTURE.rotate} (ours)`);
  assert.strictEqual(await oursShown(), false);
  await runOn('#program-torvex', 'torvex', `${PICTURE.torvex} (ours)`);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// What mode13-picture makes of the photo for the program with `flags`.
function nativeWith(program, photo, flags) {
  const folder = fs.mkdtempSync(path.join(scratch, program + '-options-'));
  const made = path.join(folder, PICTURE[program]);
  execFileSync(path.join(buildFolder, 'bin', 'mode13-picture'), [photo, made, ...flags]);
  return fs.readFileSync(made);
}

// Resolves once the page's picture for the program is `bytes`.
function awaitPictureOf(page, program, bytes) {
  return page.waitForFunction(async (p, want) => {
    const pic = await pictures[p];
    return pic && pic.bytes.length === want.length && pic.bytes.every((b, i) => b === want[i]);
  }, {timeout: 60000, polling: 100}, program, Array.from(bytes));
}

// Each option of the panel beside "your picture" is mode13-picture's own:
// as one changes, the photo is converted again into the very file the
// native tool makes with that option, the program runs on it, and so does
// the other program, converted for it with the same options.
test("the photo's options convert it again into the very file mode13-picture makes with them", async () => {
  const photo = samplePhoto('landscape', 400, 300);
  const page = await openPage(session, '?program=torvex&frames=10&fps=0');
  await statusMatching(page, ENDED);
  await giveFile(page, 'chosen', 'photo.png', fs.readFileSync(photo));
  await awaitRunOn(page, 'photo.png');
  const steps = [
    ['#photo-dither', '2', ['--dither', 'ordered']],
    ['#photo-shape', '1', ['--dither', 'ordered', '--fill']],
    ['#photo-colours', '16', ['--dither', 'ordered', '--fill', '--colours', '16']],
    ['#photo-amount', '0.5', ['--dither', 'ordered', '--fill', '--colours', '16', '--dither-amount', '0.5']],
    ['#photo-scaling', '2', ['--dither', 'ordered', '--fill', '--colours', '16', '--dither-amount', '0.5', '--nearest']],
    ['#photo-dither', '0', ['--dither', 'none', '--fill', '--colours', '16', '--nearest']],
  ];
  for (const [control, value, flags] of steps) {
    await page.$eval(control, (element, v) => {
      element.value = v;
      element.dispatchEvent(new Event('change'));
    }, value);
    await awaitPictureOf(page, 'torvex', nativeWith('torvex', photo, flags));
    await page.waitForFunction(() => window.lastRun && window.lastRun.status === 0, {timeout: 60000});
  }
  await page.click('#program-rotate');
  await awaitPictureOf(page, 'rotate', nativeWith('rotate', photo, steps[steps.length - 1][2]));
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('offline with no converter fetched or kept, a photo fails at once by its name; online again the next converts', async () => {
  const photo = fs.readFileSync(samplePhoto('landscape', 160, 120));
  const page = await session.browser.newPage();
  await page.setBypassServiceWorker(true);  // a browser that kept nothing
  await page.goto(session.site.url + '?program=rotate&frames=5&fps=0');
  await statusMatching(page, ENDED);
  await page.setOfflineMode(true);
  await giveFile(page, 'dropped', 'away.png', photo);
  await page.waitForFunction(() => /^away\.png: the photo converter could not be loaded$/.test(document.getElementById('problems').textContent),
                             {timeout: 10000});
  await page.setOfflineMode(false);
  await giveFile(page, 'dropped', 'back.png', photo);
  await awaitRunOn(page, 'back.png');
  assert.strictEqual(await page.evaluate(() => window.lastRun.status), 0);
  await page.close();
});

// Every alpha over colours of every level, which the canvas the page
// reads them through keeps premultiplied.
test('a see-through PNG photo becomes the very CEL mode13-picture makes of it', async () => {
  const width = 256, height = 96;
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0, at = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x, at += 4) rgba.set([(x * 7 + y) & 255, (y * 11 + x * 3) & 255, (x * y) & 255, x], at);
  }
  const photo = path.join(scratch, 'see-through.png');
  fs.writeFileSync(photo, rgbaPng(width, height, rgba));
  const folder = nativeConverted('rotate', photo);
  const page = await openPage(session, '?program=rotate&frames=3&fps=0');
  await statusMatching(page, ENDED);
  await giveFile(page, 'dropped', 'see-through.png', fs.readFileSync(photo));
  await awaitRunOn(page, 'see-through.png');
  assert.ok((await pagePicture(page, 'rotate')).equals(fs.readFileSync(path.join(folder, PICTURE.rotate))),
            "the page's picture differs from mode13-picture's");
  await page.close();
});

test('a JPEG whose orientation tag turns it a quarter clockwise (6) comes out upright, as mode13-picture turns it', async () => {
  const page = await openPage(session, '?program=rotate&frames=3&fps=0');
  await statusMatching(page, ENDED);
  const jpeg = Buffer.from(await page.evaluate(async () => {
    // Stored 48 x 32, red above blue; shown turned, 32 x 48 with blue on
    // the left and red on the right.
    const canvas = new OffscreenCanvas(48, 32);
    const context = canvas.getContext('2d');
    context.fillStyle = '#f00';
    context.fillRect(0, 0, 48, 16);
    context.fillStyle = '#00f';
    context.fillRect(0, 16, 48, 16);
    const bytes = new Uint8Array(await (await canvas.convertToBlob({type: 'image/jpeg', quality: 0.95})).arrayBuffer());
    // An Exif segment right after the start mark: a big-endian TIFF header
    // and one entry, Orientation (0112h, a SHORT) = 6.
    const exif = [0xFF, 0xE1, 0, 34, 0x45, 0x78, 0x69, 0x66, 0, 0, 0x4D, 0x4D, 0, 42, 0, 0, 0, 8,
                  0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0];
    return [...bytes.slice(0, 2), ...exif, ...bytes.slice(2)];
  }));
  const photo = path.join(scratch, 'portrait.jpg');
  fs.writeFileSync(photo, jpeg);
  const folder = nativeConverted('rotate', photo);
  await giveFile(page, 'dropped', 'portrait.jpg', jpeg);
  await awaitRunOn(page, 'portrait.jpg');
  const cel = await pagePicture(page, 'rotate');
  const width = cel.readUInt16LE(2), height = cel.readUInt16LE(4);
  assert.ok(height > width, `${width} x ${height} is not upright`);
  // The 6-bit colour of the middle row's pixel `x`.
  const colour = x => {
    const index = cel[800 + (height >> 1) * width + x];
    return {red: cel[32 + 3 * index], blue: cel[34 + 3 * index]};
  };
  const left = colour(2), right = colour(width - 3);
  assert.ok(left.blue > 50 && left.red < 10, `left is ${JSON.stringify(left)}, not blue`);
  assert.ok(right.red > 50 && right.blue < 10, `right is ${JSON.stringify(right)}, not red`);
  // The browser's JPEG decoder and the native one agree here.
  assert.ok(cel.equals(fs.readFileSync(path.join(folder, PICTURE.rotate))), "the page's picture differs from mode13-picture's");
  await page.close();
});

// Neither a picture the browser decodes nor the program's own format: a
// HEIC holding no picture gets the reason of the desktop's reader, which
// the page decodes HEIC with where the browser cannot.
const WRONG_FILES = [
  ['rotate', 'holiday.heic', Buffer.from('\0\0\0\x18ftypheic\0\0\0\0mif1heic', 'latin1'), desktopRefusal],
  ['torvex', 'notes.txt', Buffer.from('not a picture\n'), () => 'not a picture this browser can read'],
];
for (const [program, name, bytes, refusal] of WRONG_FILES) {
  test(`${name} is refused by name, ${program} runs on, and starts again`, async () => {
    const page = await openPage(session, `?program=${program}&fps=35`);
    await page.waitForFunction(() => window.frameCount > 3);
    const status = await page.$eval('#status', e => e.textContent);
    await giveFile(page, 'dropped', name, bytes);
    await page.waitForFunction(() => !/converting|^$/.test(document.getElementById('problems').textContent), {timeout: 30000});
    assert.deepStrictEqual(await page.$$eval('#problems li', items => items.map(i => i.textContent)),
                           [`${name}: ${refusal(name, bytes)}`]);
    const count = await page.evaluate(() => window.frameCount);
    await page.waitForFunction(n => window.frameCount > n + 5, {}, count);
    assert.strictEqual(await page.$eval('#status', e => e.textContent), status);

    await page.click('#program-' + program);
    await page.waitForFunction(n => window.frameCount > 3 && window.frameCount < n, {}, count);
    assert.strictEqual(await page.$eval('#status', e => e.textContent), status);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
}

test("a CEL rotate cannot read is named, and starting again runs on our picture", async () => {
  const page = await openPage(session, '?program=rotate&frames=5&fps=0');
  await statusMatching(page, ENDED);
  await giveFile(page, 'dropped', 'broken.cel', Buffer.from('not a picture'));
  await awaitRunOn(page, 'broken.cel');
  assert.strictEqual(await page.evaluate(() => window.lastRun.status), 1);
  await page.waitForFunction(() => /^broken\.cel: rotate cannot read it/.test(document.querySelector('#problems li')?.textContent),
                             {timeout: 30000});
  await page.click('#again');
  await page.waitForFunction(() => window.lastRun.picture !== 'broken.cel');
  assert.deepStrictEqual(await page.evaluate(() => window.lastRun), {program: 'rotate', picture: "Q'Varen.Cel (ours)", status: 0});
  await page.close();
});

// A copy of the site served apart, its converter's WebAssembly missing
// until put back (a worker's requests pass by the page's interception).
test('a photo converter that could not be fetched is fetched afresh with the next photo', async () => {
  const copy = path.join(scratch, 'site-copy');
  fs.cpSync(siteFolder, copy, {recursive: true});
  const wasm = path.join(copy, 'photo_converter.wasm');
  fs.renameSync(wasm, wasm + '.away');
  const site = await serve(copy, 0);
  try {
    const page = await session.browser.newPage();
    await page.goto(site.url + '?program=torvex&frames=3&fps=0');
    await statusMatching(page, ENDED);
    const photo = fs.readFileSync(samplePhoto('edges', 90, 60));
    await giveFile(page, 'dropped', 'first.png', photo);
    await page.waitForFunction(() => /could not be loaded/.test(document.getElementById('problems').textContent), {timeout: 30000});
    assert.deepStrictEqual(await page.$$eval('#problems li', items => items.map(i => i.textContent)),
                           ['first.png: the photo converter could not be loaded']);
    fs.renameSync(wasm + '.away', wasm);
    await giveFile(page, 'dropped', 'second.png', photo);
    await awaitRunOn(page, 'second.png');
    assert.strictEqual(await page.evaluate(() => window.lastRun.status), 0);
    await page.close();
  } finally {
    site.server.close();
  }
});

// The PC's own commands: by its keys as in the window, and by the page's
// buttons.
test('Pause holds the frame count, Ctrl+F5 saves the frame the PC holds, Ctrl+Shift+F5 captures', async () => {
  const page = await openPage(session, '?program=rotate');
  await noteDownloads(page);
  await page.waitForFunction(() => window.frameCount > 3);
  await page.keyboard.press('Pause');
  await statusMatching(page, /is running.*\(paused\)$/);
  const held = await page.evaluate(() => window.frameCount);
  await new Promise(resolve => setTimeout(resolve, 400));
  assert.strictEqual(await page.evaluate(() => window.frameCount), held);
  await page.keyboard.down('Control');
  await page.keyboard.press('F5');
  await page.keyboard.up('Control');
  const shot = await nextDownload(page, 1);
  assert.strictEqual(shot.name, 'rotate-0001.png');
  assertDesktopScreenshot(shot.bytes, nativeRun('rotate', demoFolder, held).file(held));
  assertSameFrame(await pngPixels(page, shot.bytes), await canvasPixels(page));
  assert.strictEqual(await page.evaluate(() => window.frameCount), held);
  await page.click('#pause');
  await page.waitForFunction(n => window.frameCount > n + 5, {}, held);
  // Going on, the screenshot's note or, once gone, the status again.
  assert.match(await page.$eval('#status', e => e.textContent),
               /^rotate(: saved rotate-0001\.png| is running on [^(]*\(ours\): release Esc to end)$/);
  // Ctrl+Shift+F5 starts a GIF capture and stops it, as in the window.
  const captureKey = async () => {
    await page.keyboard.down('Control');
    await page.keyboard.down('Shift');
    await page.keyboard.press('F5');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Control');
  };
  await captureKey();
  await statusMatching(page, /\(capturing\)$/);
  const capturing = await page.evaluate(() => window.frameCount);
  await page.waitForFunction(n => window.frameCount > n + 5, {}, capturing);
  await captureKey();
  const gif = await nextDownload(page, 2);
  assert.strictEqual(gif.name, 'rotate-0001.gif');
  assert.ok(gifFrames(gif.bytes).length >= 2);
  await page.keyboard.press('Pause');
  await statusMatching(page, /\(paused\)$/);
  await page.keyboard.press('Pause');
  await page.waitForFunction(n => window.frameCount > n + 5, {}, held);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// Where the browser shares files (a stand-in Web Share API, which this
// browser lacks), the last file made is offered to share, whichever kind.
const SHARED = [
  ['a screenshot', async page => page.click('#screenshot'), 'rotate-0001.png', 'image/png'],
  ['a GIF capture', async page => {
    await page.click('#capture');
    await statusMatching(page, /\(capturing\)$/);
    const from = await page.evaluate(() => window.frameCount);
    await page.waitForFunction(n => window.frameCount > n + 5, {}, from);
    await page.click('#capture');
  }, 'rotate-0001.gif', 'image/gif'],
];
for (const [what, make, name, type] of SHARED) {
  test(`${what} is offered to share where the browser shares files, and is the file downloaded`, async () => {
    const page = await session.browser.newPage();
    await page.evaluateOnNewDocument(() => {
      window.shared = [];
      navigator.canShare = data => Array.isArray(data.files) && data.files.every(f => f instanceof File && f.type.startsWith('image/'));
      // Shared, or refused with the error window.refusal names.
      navigator.share = async data => {
        window.asked = (window.asked || 0) + 1;
        if (window.refusal) throw new DOMException(`refused (${window.refusal})`, window.refusal);
        const file = data.files[0];
        window.shared.push({name: file.name, type: file.type, bytes: Array.from(new Uint8Array(await file.arrayBuffer()))});
      };
    });
    await page.goto(session.site.url + '?program=rotate');
    await noteDownloads(page);
    await page.waitForFunction(() => window.frameCount > 3);
    await page.waitForSelector('#share:not([hidden])[disabled]');  // nothing to share yet
    await make(page);
    const offered = await nextDownload(page, 1);
    await page.waitForSelector('#share:not([disabled])');
    await page.click('#share');
    await page.waitForFunction(() => window.shared.length === 1);
    const shared = await page.evaluate(() => window.shared[0]);
    assert.deepStrictEqual({...shared, bytes: Buffer.from(shared.bytes)}, {name, type, bytes: offered.bytes});
    // Said beside the status, as a file saved is; a share called off is not.
    const escaped = name.replace(/\./g, '\\.');
    await noteMatching(page, new RegExp(`^rotate: shared ${escaped}$`));
    await page.evaluate(() => { window.refusal = 'NotAllowedError'; });
    await page.click('#share');
    const refused = new RegExp(`^rotate: ${escaped} not shared: refused \\(NotAllowedError\\)$`);
    await noteMatching(page, refused);
    await page.evaluate(() => { window.refusal = 'AbortError'; });
    await page.click('#share');
    await page.waitForFunction(() => window.asked === 3);
    assert.match(await page.$eval('#note', e => e.textContent), refused);
    await page.close();
  });
}

// A GIF capture holds the frames the native GIF recorder records, from the
// next frame on, however it ends: the GIF button pressed again, or its
// module dropped, when it is finished and offered first, as a window
// closing finishes its own. Then nothing captures: the same run paused, or
// the next one running.
const stillPaused = async page => assert.match(await page.$eval('#status', e => e.textContent),
                                              /^rotate(: saved rotate-0001\.gif| is running.*) \(paused\)$/);
const nextRunning = page => page.waitForFunction(() =>
  window.frameCount > 3 && !/capturing/.test(document.getElementById('status').textContent));
const CAPTURE_ENDINGS = [
  ['the GIF button pressed again', page => page.click('#capture'), stillPaused],
  ['another program chosen', page => page.click('#program-torvex'), nextRunning],
  ['a picture given', page => giveFile(page, 'dropped', 'mine.cel', fs.readFileSync(path.join(demoFolder, PICTURE.rotate))),
   nextRunning],
];
for (const [what, end, afterwards] of CAPTURE_ENDINGS) {
  test(`a GIF capture ended by ${what} holds the native recorder's frames from the next one on`, async () => {
    const page = await openPage(session, '?program=rotate');
    await noteDownloads(page);
    await page.waitForFunction(() => window.frameCount > 3);
    // Held while the capture starts and before it ends, so that its frames
    // are known.
    await page.click('#pause');
    await statusMatching(page, /\(paused\)$/);
    await page.click('#capture');
    await statusMatching(page, /\(paused\) \(capturing\)$/);
    const first = await page.evaluate(() => window.frameCount) + 1;
    await page.click('#pause');
    await page.waitForFunction(n => window.frameCount >= n + 40, {}, first);
    await page.click('#pause');
    await statusMatching(page, /\(paused\) \(capturing\)$/);
    const last = await page.evaluate(() => window.frameCount);
    await end(page);
    const gif = await nextDownload(page, 1);
    assert.strictEqual(gif.name, 'rotate-0001.gif');
    assert.strictEqual(gif.type, 'image/gif');
    const captured = gifFrames(gif.bytes);
    const native = nativeRun('rotate', demoFolder, last);
    assert.strictEqual(captured.length, Math.floor((last - first) / 2) + 1);
    captured.forEach((pixels, i) => assertSameFrame(pixels, native(first + 2 * i)));
    await afterwards(page);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
}

// The size chosen on the page is that of a screenshot after the run, and of
// the next run's screenshots and captures.
test('the capture size chosen makes the next screenshots 1600 x 1200 and 1600 x 1000', async () => {
  const page = await openPage(session, '?program=rotate&frames=40&fps=0');
  await statusMatching(page, ENDED);
  await noteDownloads(page);
  await page.select('#capture-size', '4:3');
  await page.click('#screenshot');
  const first = await nextDownload(page, 1);
  await page.select('#capture-size', 'square');
  // The next run's end: a run of 40 frames may be over before a look at
  // its frames could see it under way.
  await page.evaluate(() => { window.runBefore = window.lastRun; });
  await page.click('#again');
  await page.waitForFunction(() => window.lastRun && window.lastRun !== window.runBefore);
  await statusMatching(page, ENDED);
  await page.click('#screenshot');  // the next run's own size
  const next = await nextDownload(page, 2);
  const size = bytes => [Buffer.from(bytes).readUInt32BE(16), Buffer.from(bytes).readUInt32BE(20)];
  assert.deepStrictEqual(size(first.bytes), [1600, 1200]);
  assert.deepStrictEqual(size(next.bytes), [1600, 1000]);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// The replay button writes the last seconds kept as a GIF: with one second
// kept, the native recorder's frames of the last 70 shown.
test('the replay button offers the last second as the native recorder\'s GIF of those frames', async () => {
  const page = await openPage(session, '?program=rotate&replay_seconds=1');
  await noteDownloads(page);
  await page.waitForFunction(() => window.frameCount > 100);
  await page.click('#pause');
  await statusMatching(page, /\(paused\)$/);
  const last = await page.evaluate(() => window.frameCount);
  await page.click('#replay');
  const gif = await nextDownload(page, 1);
  assert.strictEqual(gif.name, 'rotate-0001.gif');
  assert.strictEqual(gif.type, 'image/gif');
  const captured = gifFrames(gif.bytes);
  const native = nativeRun('rotate', demoFolder, last);
  assert.strictEqual(captured.length, 35);
  captured.forEach((pixels, i) => assertSameFrame(pixels, native(last - 69 + 2 * i)));
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// The status line says for a few seconds what became of each screenshot and
// capture, as the window's title does: the file offered, by the name it was
// offered under, numbered on from one run to the next; or why there is none.
const ctrlF5 = async (page, shift) => {
  await page.keyboard.down('Control');
  if (shift) await page.keyboard.down('Shift');
  await page.keyboard.press('F5');
  if (shift) await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
};
const writable = (page, mode) => page.evaluate(m => (running || {module: shownModule}).module.FS.chmod('/', m), mode);
// Waits for the note beside the status to match, and returns it.
async function noteMatching(page, pattern, timeout = 30000) {
  await page.waitForFunction(p => new RegExp(p).test(document.getElementById('note').textContent), {timeout}, pattern.source);
  return page.$eval('#note', e => e.textContent);
}
const NOTED = [
  // [what is done, the note it shows beside the status, the file offered]
  ['the screenshot button', page => page.click('#screenshot'), /^rotate: saved rotate-0001\.png$/, 'rotate-0001.png'],
  ['Ctrl+Shift+F5', page => ctrlF5(page, true), /^rotate: capturing to rotate-0001\.gif$/],
  ['the GIF button', page => page.click('#capture'), /^rotate: saved rotate-0001\.gif$/, 'rotate-0001.gif'],
  ['Ctrl+F5 where no file can be made', async page => {
    await writable(page, 0o555);
    await ctrlF5(page, false);
  }, /^rotate: screenshot not saved: Permission denied$/],
  ['the GIF button there', page => page.click('#capture'), /^rotate: capture not started: Permission denied$/],
  ['a capture that cannot be completed', async page => {
    await writable(page, 0o755);
    await page.click('#capture');
    await noteMatching(page, /capturing to rotate-0002\.gif$/);
    await writable(page, 0o555);
    await page.click('#capture');
  }, /^rotate: capture not saved: Permission denied$/],
  ['Esc, then the screenshot button after the run', async page => {
    await writable(page, 0o755);
    await page.keyboard.press('Escape');
    await statusMatching(page, ENDED);
    await page.click('#screenshot');
  }, /^rotate: saved rotate-0002\.png$/, 'rotate-0002.png'],
  ['start again, then Ctrl+F5 in the next run', async page => {
    await page.click('#again');
    await statusMatching(page, /is running/);
    await page.waitForFunction(() => window.frameCount > 3);
    await ctrlF5(page, false);
  }, /^rotate: saved rotate-0003\.png$/, 'rotate-0003.png'],
  ['another program chosen while capturing', async page => {
    await page.click('#capture');
    await noteMatching(page, /capturing to rotate-0002\.gif/);
    await page.click('#program-torvex');
  }, /^rotate: saved rotate-0002\.gif$/, 'rotate-0002.gif'],
];
test('beside the status, a note on each screenshot and capture saved, numbered on from run to run, or why not, for a few seconds', async () => {
  const page = await openPage(session, '?program=rotate');
  await noteDownloads(page);
  await page.waitForFunction(() => window.frameCount > 3);
  let downloads = 0;
  for (const [what, act, note, file] of NOTED) {
    await act(page);
    await noteMatching(page, note).catch(async () => {
      assert.fail(`${what}: the note is "${await page.$eval('#note', e => e.textContent)}", not ${note}`);
    });
    // The state stands beside it.
    assert.match(await page.$eval('#status', e => e.textContent), /^(rotate|torvex)(: loading| is running on | ended: )/, what);
    if (file) assert.strictEqual((await nextDownload(page, ++downloads)).name, file, what);
  }
  assert.strictEqual(await page.evaluate(() => window.offered.length), downloads);
  // The note goes, and the status is what it was.
  await noteMatching(page, /^$/);
  assert.match(await statusMatching(page, /^torvex is running/), /^torvex is running on [^:]*: type q to end$/);
  assert.match(await page.evaluate(() => document.title), /^torvex is running/);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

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

// The picture's box and every control on screen, in CSS pixels.
function layoutOnScreen(page) {
  return page.evaluate(() => {
    const box = document.getElementById('view').getBoundingClientRect().toJSON();
    const controls = [...document.querySelectorAll('button, label')].filter(e => e.getClientRects().length)
        .map(e => ({name: e.textContent.trim(), ...e.getBoundingClientRect().toJSON()}));
    return {box, controls, width: innerWidth, height: innerHeight, help: document.querySelector('.help').innerText};
  });
}

for (const [position, width, height] of PHONES) {
  test(`on a phone ${position}, the picture is as large as fits and a tap on Esc ends rotate`, async () => {
    const page = await openPhone(width, height, '?program=rotate');
    await page.waitForFunction(() => window.frameCount > 3);
    const {box, controls, help, ...screen} = await layoutOnScreen(page);
    // The whole width upright, the whole height on its side.
    if (width < height) assert.ok(box.right - box.left >= width - 1, `box ${JSON.stringify(box)}`);
    else assert.ok(box.bottom - box.top >= height - 1, `box ${JSON.stringify(box)}`);
    const overlaps = c => c.left < box.right && c.right > box.left && c.top < box.bottom && c.bottom > box.top;
    for (const c of controls) {
      assert.ok(c.left >= 0 && c.top >= 0 && c.right <= screen.width && c.bottom <= screen.height, `${c.name} is off screen`);
      assert.ok(!overlaps(c), `${c.name} covers the picture`);
    }
    const esc = controls.find(c => c.name === 'Esc');
    assert.ok(esc && esc.width >= 44 && esc.height >= 44, 'an Esc key a thumb can take');
    assert.match(help, /Choose/);
    assert.doesNotMatch(help, /Drop/);
    await page.tap('[aria-label="the Esc key"]');
    assert.match(await statusMatching(page, ENDED), /exit status 0$/);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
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

// Whatever the status says, the picture keeps its box: a file name too
// long for the line, the PC's state after it, a note in its place; at a
// desktop's size and a phone's both ways. How to end the program and the
// PC's state are on screen whole.
const LAYOUTS = [['a desktop', 1280, 800], ...PHONES.map(([position, width, height]) => [`a phone ${position}`, width, height])];
const LONG_NAME = `${'our_summer_holiday_by_the_sea_'.repeat(4)}at_sunset.cel`;
for (const [what, width, height] of LAYOUTS) {
  test(`on ${what}, a long status leaves the picture where it is, and its end whole on screen`, async () => {
    const phone = what.includes('phone');
    const page = await (phone ? openPhone : openDesktop)(width, height, '?program=rotate');
    await page.waitForFunction(() => window.frameCount > 3);
    const box = await viewBox(page);
    await giveFile(page, 'dropped', LONG_NAME, fs.readFileSync(path.join(demoFolder, PICTURE.rotate)));
    await page.waitForFunction(n => document.getElementById('status').textContent.includes(n) && window.frameCount > 3,
                               {timeout: 30000}, LONG_NAME);
    assert.deepStrictEqual(await viewBox(page), box, 'with the long name');
    await page.click('#pause');
    await statusMatching(page, /: release Esc to end \(paused\)$/);
    assert.deepStrictEqual(await viewBox(page), box, 'paused');
    // Nothing of the status runs out of its box, which is on screen; and
    // its end, each piece of it, lies inside that box: none cut off.
    const end = 'release Esc to end (paused)';
    const seen = await page.evaluate(end => {
      const status = document.getElementById('status');
      const texts = [];
      for (const walk = document.createTreeWalker(status, NodeFilter.SHOW_TEXT); walk.nextNode();) texts.push(walk.currentNode);
      const range = document.createRange();
      let left = end.length, last = texts.length;
      while (left > texts[last - 1].length) left -= texts[--last].length;
      range.setStart(texts[last - 1], texts[last - 1].length - left);
      range.setEnd(texts.at(-1), texts.at(-1).length);
      const inside = (r, o) => r.left >= o.left - 0.5 && r.right <= o.right + 0.5 && r.top >= o.top - 0.5 && r.bottom <= o.bottom + 0.5;
      const box = status.getBoundingClientRect();
      return {end: range.toString(), whole: [...range.getClientRects()].every(r => inside(r, box)),
              onScreen: inside(box, {left: 0, top: 0, right: innerWidth, bottom: innerHeight}),
              overflows: status.scrollWidth > status.clientWidth};
    }, end);
    assert.deepStrictEqual(seen, {end, whole: true, onScreen: true, overflows: false});
    await page.click('#capture');
    await noteMatching(page, /^rotate: capturing to rotate-0001\.gif$/);
    assert.match(await statusMatching(page, /\(paused\) \(capturing\)$/), /^rotate is running on .*: release Esc to end \(paused\) \(capturing\)$/);
    assert.deepStrictEqual(await viewBox(page), box, 'with a note');
    // The note is on screen beside the status, clear of the picture.
    const note = await page.$eval('#note', e => e.getBoundingClientRect().toJSON());
    assert.ok(note.width > 0 && note.left >= 0 && note.right <= width && note.bottom <= height, JSON.stringify(note));
    assert.ok(note.top >= box.bottom || note.left >= box.right, `${JSON.stringify(note)} over ${JSON.stringify(box)}`);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
}

// The photo's options come with a photo and leave the picture its box: at
// a desktop's size open beside the status, on a phone behind a button of
// their own and opened where there is room. Each control has its name
// beside it, which is its accessible name too, all on screen and clear of
// the picture; on a phone each is a thumb's size.
for (const [what, width, height] of LAYOUTS) {
  test(`on ${what}, the photo's options leave the picture its box, each named on screen and clear of it`, async () => {
    const phone = what.includes('phone');
    const page = await (phone ? openPhone : openDesktop)(width, height, '?program=rotate');
    await page.waitForFunction(() => window.frameCount > 3);
    const box = await viewBox(page);
    await giveFile(page, 'chosen', 'photo.png', fs.readFileSync(samplePhoto('landscape', 200, 150)));
    await statusMatching(page, /^rotate is running on photo\.png/, 60000);
    await page.waitForFunction(() => window.frameCount > 3);
    assert.deepStrictEqual(await viewBox(page), box, 'with the options');
    const clear = (r, name) => {
      assert.ok(r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height,
                `${name} is not on screen: ${JSON.stringify(r)}`);
      assert.ok(r.left >= box.right || r.right <= box.left || r.top >= box.bottom || r.bottom <= box.top,
                `${name} covers the picture: ${JSON.stringify(r)}`);
    };
    const rect = handle => handle.evaluate(e => e.getBoundingClientRect().toJSON());
    if (phone) {
      const opener = await page.$('#photo-options > summary');
      const at = await rect(opener);
      clear(at, 'the options\' button');
      assert.ok(at.width >= 44 && at.height >= 44, `the options' button is too small for a thumb: ${JSON.stringify(at)}`);
      await page.tap('#photo-options > summary');
      await page.waitForFunction(() => document.getElementById('photo-options').open);
      assert.deepStrictEqual(await viewBox(page), box, 'with the options open');
    }
    const controls = await page.$$('#photo-options select, #photo-options input');
    assert.strictEqual(controls.length, 5);
    for (const control of controls) {
      const {id, label, labelBox, shown} = await control.evaluate(e => {
        const text = e.closest('label').querySelector('span');
        return {id: e.id, label: text.innerText.trim(), labelBox: text.getBoundingClientRect().toJSON(),
                shown: e.checkVisibility({visibilityProperty: true}) && text.checkVisibility({visibilityProperty: true})};
      });
      assert.ok(label && shown, `${id}: no label on screen`);
      clear(labelBox, `${id}'s label`);
      const at = await rect(control);
      clear(at, id);
      if (phone) assert.ok(at.width >= 44 && at.height >= 44, `${id} is too small for a thumb: ${JSON.stringify(at)}`);
      const {name} = await page.accessibility.snapshot({root: control});
      assert.ok(name && name.startsWith(label), `${id} is named "${name}", not by its label "${label}"`);
    }
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
}

test('on a phone, a tap on q ends torvex and one on Q does not', async () => {
  const page = await openPhone(390, 844, '?program=rotate');
  await page.waitForFunction(() => window.frameCount > 3);
  await page.tap('#program-torvex');
  await page.waitForFunction(() => /torvex is running/.test(document.getElementById('status').textContent) && window.frameCount > 3);
  await page.waitForFunction(() => [...document.querySelectorAll('#key-buttons button')].map(k => k.textContent).join() === 'q,Q');
  await page.tap('[aria-label="the Q key"]');
  const after = await page.evaluate(() => window.frameCount);
  await page.waitForFunction(n => window.frameCount > n + 10, {}, after);
  assert.match(await page.$eval('#status', e => e.textContent), /torvex is running/);
  await page.tap('[aria-label="the q key"]');
  assert.match(await statusMatching(page, ENDED), /torvex ended: exit status 0$/);
  await page.close();
});

test('fullscreen on a phone keeps the keys and a way out', async () => {
  const page = await openPhone(390, 844, '?program=rotate');
  await page.waitForFunction(() => window.frameCount > 3);
  await page.tap('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById('screen'));
  for (const name of ['Esc', 'exit fullscreen']) await onScreen(page, `#screen ::-p-text(${name})`, `${name} in fullscreen`);
  await page.tap('#leave-fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.close();
});

// With a keyboard the keys are not on screen until asked for.
test('with a mouse and keyboard, the keys are on screen when asked for', async () => {
  const page = await openPage(session, '?program=rotate');
  await page.waitForFunction(() => window.frameCount > 3);
  const keysShown = () => page.$eval('#key-buttons', e => e.getClientRects().length > 0);
  assert.strictEqual(await keysShown(), false);
  await page.click('#show-keys');
  await onScreen(page, '#key-buttons', 'the keys');
  // Press and release as from a keyboard: the release of Esc ends rotate.
  const esc = await page.$('[aria-label="the Esc key"]');
  const {x, y, width, height} = await esc.boundingBox();
  await page.mouse.move(x + width / 2, y + height / 2);
  await page.mouse.down();
  const held = await page.evaluate(() => window.frameCount);
  await page.waitForFunction(n => window.frameCount > n + 10, {}, held);
  assert.match(await page.$eval('#status', e => e.textContent), /is running/);
  await page.mouse.up();
  assert.match(await statusMatching(page, ENDED), /exit status 0$/);
  await page.close();
});

// Offline: a site of its own, on a server that is shut once the page has
// been loaded, and the browser offline besides.
async function ownSite(folder) {
  const site = await serve(folder, 0);
  const context = await session.browser.createBrowserContext();
  return {
    site, context,
    shut() {
      site.server.close();
      site.server.closeAllConnections();
    },
    async close() {
      await context.close();
      this.shut();
    },
  };
}

// Waits until the page's service worker has taken over its build.
async function workerActive(page) {
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration && registration.active && registration.active.state === 'activated';
  }, {polling: 100});
}

test('the page is installable, and after one load it runs both programs with the network gone', async () => {
  const own = await ownSite(siteFolder);
  try {
    const page = await own.context.newPage();
    await page.goto(own.site.url + '?program=rotate&frames=5&fps=0');
    await statusMatching(page, /exit status 0$/);
    await workerActive(page);
    // Installable: a manifest whose icons are what it says.
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    assert.strictEqual(manifest.short_name, 'mode13');
    for (const icon of manifest.icons) {
      const size = await page.evaluate(async src => {
        const bitmap = await createImageBitmap(await (await fetch(src)).blob());
        return `${bitmap.width}x${bitmap.height}`;
      }, icon.src);
      assert.strictEqual(size, icon.sizes);
    }
    own.shut();
    await page.setOfflineMode(true);
    for (const [program, frames] of [['rotate', 40], ['torvex', 57]]) {
      await page.goto(own.site.url + `?program=${program}&frames=${frames}&fps=0`);
      assert.match(await statusMatching(page, ENDED), new RegExp(`${program} ended: exit status 0$`));
      assertSameFrame(await canvasPixels(page), nativeFrame(program, demoFolder, frames));
    }
    // A photo too: the converter was kept with the rest, never fetched before.
    await giveFile(page, 'dropped', 'offline.png', fs.readFileSync(samplePhoto('landscape', 160, 120)));
    await awaitRunOn(page, 'offline.png');
    assert.strictEqual(await page.evaluate(() => window.lastRun.status), 0);
    // Both at once, as a user goes from one to the other.
    await page.goto(own.site.url);
    await page.waitForFunction(() => window.frameCount > 3);
    await page.click('#program-torvex');
    await page.waitForFunction(() => /torvex is running/.test(document.getElementById('status').textContent) && window.frameCount > 3);
  } finally {
    await own.close();
  }
});

// The files a site's service worker lists, as the build named them.
function listedFiles(folder) {
  const worker = fs.readFileSync(path.join(folder, 'offline.js'), 'utf8');
  return [...worker.matchAll(/^  '((?:[^'\\]|\\.)*)': '[0-9a-f]{64}',$/gm)].map(m => m[1].replace(/\\(.)/g, '$1'));
}

// Lists the site again for its worker, as the build does, with the files
// it listed before.
function relist(folder) {
  execFileSync('cmake', [`-DSITE=${folder}`, `-DFILES=${listedFiles(folder).join(';')}`,
                         `-DTEMPLATE=${path.join(__dirname, '../../web/offline/offline.js.in')}`,
                         '-P', path.join(__dirname, '../../web/offline/offline.cmake')]);
}

test('a new build replaces the cache of the one before, and no file of it is left', async () => {
  const folder = path.join(scratch, 'site');
  fs.cpSync(siteFolder, folder, {recursive: true});
  const own = await ownSite(folder);
  try {
    const page = await own.context.newPage();
    await page.goto(own.site.url + '?program=torvex&frames=30&fps=0');
    await statusMatching(page, ENDED);
    await workerActive(page);
    const before = await page.evaluate(() => caches.keys());

    // The next build: another texture, and its worker.
    const texture = path.join(folder, 'pictures', PICTURE.torvex);
    oppositeColours('torvex', texture);
    // A file an older build left in the folder is no file of this one.
    fs.writeFileSync(path.join(folder, 'stale.js'), 'left by an older build\n');
    relist(folder);
    assert.deepStrictEqual(listedFiles(folder).filter(name => name.startsWith('stale')), []);
    // The page still on the build before offers the new one; loaded, it runs
    // on the new files alone.
    await page.reload();
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await page.waitForSelector('#update:not([hidden])');
    await Promise.all([page.waitForNavigation(), page.click('#update')]);
    await statusMatching(page, ENDED);
    assertSameFrame(await canvasPixels(page), nativeFrame('torvex', path.dirname(texture), 30));
    const after = await page.evaluate(() => caches.keys());
    assert.strictEqual(after.length, 1);
    assert.notDeepStrictEqual(after, before);
    // Offline, the new build it is.
    own.shut();
    await page.setOfflineMode(true);
    await page.reload();
    await statusMatching(page, ENDED);
    assertSameFrame(await canvasPixels(page), nativeFrame('torvex', path.dirname(texture), 30));
  } finally {
    await own.close();
  }
});

// The view as the window draws it: each pixel repeated a whole number of
// times across and down, just enough to cover the box, then smoothed down
// (bilinear) to the box. The screenshot of the box is held against those
// two passes done on a canvas from the frame.
const VIEWS = [[1000, 800, 1], [390, 844, 3], [844, 390, 2]];
for (const [width, height, ratio] of VIEWS) {
  test(`the view at ${width} x ${height} (${ratio} device pixels a pixel) is the sharp blow-up of the frame`, async () => {
    const page = await session.browser.newPage();
    await page.setViewport({width, height, deviceScaleFactor: ratio});
    await page.goto(session.site.url + '?program=rotate&frames=150&fps=0');
    await statusMatching(page, ENDED);
    await page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const [box, area] = await page.evaluate(() => ['view', 'picture-area'].map(id => {
      const r = document.getElementById(id).getBoundingClientRect();
      return {x: r.left, y: r.top, width: r.width, height: r.height};
    }));
    const shot = await page.screenshot({clip: box, encoding: 'base64'});
    const result = await page.evaluate(async shot => {
      const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(shot), c => c.charCodeAt(0))]));
      const [w, h] = [bitmap.width, bitmap.height];
      const seen = new OffscreenCanvas(w, h).getContext('2d');
      seen.drawImage(bitmap, 0, 0);
      const [kx, ky] = [Math.ceil(w / 320), Math.ceil(h / 200)];
      const blown = new OffscreenCanvas(320 * kx, 200 * ky).getContext('2d');
      blown.imageSmoothingEnabled = false;
      blown.drawImage(document.getElementById('frame'), 0, 0, 320 * kx, 200 * ky);
      const fitted = new OffscreenCanvas(w, h).getContext('2d');
      fitted.imageSmoothingQuality = 'low';  // bilinear, as the window's GPU smooths
      fitted.drawImage(blown.canvas, 0, 0, w, h);
      const [a, b] = [seen, fitted].map(c => c.getImageData(0, 0, w, h).data);
      let worst = 0, offByMore = 0;
      for (let i = 0; i < a.length; ++i) {
        const d = Math.abs(a[i] - b[i]);
        worst = Math.max(worst, d);
        offByMore += d > 1;
      }
      return {w, h, worst, offByMore};
    }, shot);
    // The box is as large as fits: the whole width or the whole height.
    assert.ok(box.width >= area.width - 1 || box.height >= area.height - 1, `${JSON.stringify(box)} in ${JSON.stringify(area)}`);
    assert.strictEqual(result.offByMore, 0, `worst difference ${result.worst} levels`);
    await page.close();
  });
}

// ---- HEIC and AVIF, where the browser reads neither ---------------------------

// Why mode13-picture refuses these bytes under this name.
function desktopRefusal(name, bytes) {
  const file = path.join(fs.mkdtempSync(path.join(scratch, 'refused-')), name);
  fs.writeFileSync(file, bytes);
  return nativeRefusal(file);
}

// This browser reads AVIF itself and HEIC not: a HEIC goes to the page's
// own decoder, mode13-picture's reader over libheif, fetched only then.
test("a HEIC photo goes to the page's own decoder, fetched only then, and becomes mode13-picture's CEL; a damaged one is named with its reason", async () => {
  const photo = samplePhoto('landscape', 640, 480, 'heic');
  const folder = nativeConverted('rotate', photo);
  const page = await openPage(session, '?program=rotate&frames=5&fps=0');
  const fetched = [];
  page.on('request', request => fetched.push(path.basename(new URL(request.url()).pathname)));
  await statusMatching(page, ENDED);
  await giveFile(page, 'dropped', 'first.png', fs.readFileSync(samplePhoto('edges', 90, 60)));
  await awaitRunOn(page, 'first.png');
  assert.deepStrictEqual(fetched.filter(name => name.startsWith('heif')), [], 'no decoder for a photo the browser reads');

  await giveFile(page, 'dropped', 'photo.heic', fs.readFileSync(photo));
  await awaitRunOn(page, 'photo.heic');
  assert.strictEqual(await page.evaluate(() => window.lastRun.status), 0);
  assert.ok((await pagePicture(page, 'rotate')).equals(fs.readFileSync(path.join(folder, PICTURE.rotate))),
            "the page's picture differs from mode13-picture's");
  assert.deepStrictEqual(fetched.filter(name => name.startsWith('heif')).sort(), ['heif_decoder.js', 'heif_decoder.wasm']);

  // Cut short: refused by its name with the desktop's reason, and rotate
  // runs on the photo before.
  const cut = fs.readFileSync(photo).subarray(0, 2000);
  const nativeReason = desktopRefusal('cut.heic', cut);
  assert.match(nativeReason, /^not a readable HEIF file/);
  await giveFile(page, 'chosen', 'cut.heic', cut);
  await page.waitForFunction(() => /^cut\.heic: (?!converting)/.test(document.getElementById('problems').textContent), {timeout: 30000});
  assert.deepStrictEqual(await page.$$eval('#problems li', items => items.map(i => i.textContent)), [`cut.heic: ${nativeReason}`]);
  assert.strictEqual(await page.evaluate(() => window.lastRun.picture), 'photo.heic');
  assert.strictEqual(fetched.filter(name => name === 'heif_decoder.wasm').length, 1, 'the decoder is fetched once');
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// A copy of the site served apart, its decoder's WebAssembly missing until
// put back.
test('a HEIC decoder that could not be fetched is said by the photo\'s name, and fetched afresh with the next HEIC', async () => {
  const copy = path.join(scratch, 'site-without-decoder');
  fs.cpSync(siteFolder, copy, {recursive: true});
  const wasm = path.join(copy, 'heif_decoder.wasm');
  fs.renameSync(wasm, wasm + '.away');
  const site = await serve(copy, 0);
  try {
    const page = await session.browser.newPage();
    await page.goto(site.url + '?program=torvex&frames=3&fps=0');
    await statusMatching(page, ENDED);
    const photo = fs.readFileSync(samplePhoto('skin', 120, 90, 'heic'));
    await giveFile(page, 'dropped', 'first.heic', photo);
    await page.waitForFunction(() => /could not be loaded/.test(document.getElementById('problems').textContent), {timeout: 30000});
    assert.deepStrictEqual(await page.$$eval('#problems li', items => items.map(i => i.textContent)),
                           ['first.heic: the HEIC decoder could not be loaded']);
    fs.renameSync(wasm + '.away', wasm);
    await giveFile(page, 'dropped', 'second.heic', photo);
    await awaitRunOn(page, 'second.heic');
    assert.strictEqual(await page.evaluate(() => window.lastRun.status), 0);
    await page.close();
  } finally {
    site.server.close();
  }
});

// The decoder weighs more than the rest of the site: the service worker
// keeps it when first asked for, not at install, and then has it offline.
test('the service worker keeps the HEIC decoder once a HEIC has asked for it, and a HEIC then converts offline', async () => {
  const own = await ownSite(siteFolder);
  try {
    const page = await own.context.newPage();
    await page.goto(own.site.url + '?program=rotate&frames=5&fps=0');
    await statusMatching(page, ENDED);
    await workerActive(page);
    const kept = () => page.evaluate(async () => {
      const names = [];
      for (const name of await caches.keys()) {
        for (const request of await (await caches.open(name)).keys()) names.push(new URL(request.url).pathname.split('/').pop());
      }
      return names.filter(name => name.startsWith('heif')).sort();
    });
    assert.deepStrictEqual(await kept(), []);
    const photo = fs.readFileSync(samplePhoto('landscape', 160, 120, 'heic'));
    await giveFile(page, 'dropped', 'online.heic', photo);
    await awaitRunOn(page, 'online.heic');
    assert.deepStrictEqual(await kept(), ['heif_decoder.js', 'heif_decoder.wasm']);
    own.shut();
    await page.setOfflineMode(true);
    await page.reload();
    await statusMatching(page, ENDED);
    await giveFile(page, 'dropped', 'offline.heic', photo);
    await awaitRunOn(page, 'offline.heic');
    assert.strictEqual(await page.evaluate(() => window.lastRun.status), 0);
  } finally {
    await own.close();
  }
});

// ---- the screen's shape ---------------------------------------------------------

// aspect as VGA_ASPECT: the box is 4:3 (the PC's monitor) unless square
// pixels are asked for, 16:10, on a desktop and a phone both ways, as large
// as fits.
const ASPECTS = [['', 4, 3], ['&aspect=4:3', 4, 3], ['&aspect=square', 16, 10]];
for (const [what, width, height] of LAYOUTS) {
  test(`on ${what}, the picture is 4:3, or 16:10 with aspect=square`, async () => {
    for (const [query, across, down] of ASPECTS) {
      const address = `?program=rotate&frames=5&fps=0${query}`;
      const page = what.includes('phone') ? await openPhone(width, height, address) : await session.browser.newPage();
      if (!what.includes('phone')) {
        await page.setViewport({width, height});
        await page.goto(session.site.url + address);
      }
      await statusMatching(page, ENDED);
      const box = await viewBox(page);
      const area = await page.$eval('#picture-area', e => e.getBoundingClientRect().toJSON());
      // Each side is rounded to a whole device pixel.
      assert.ok(Math.abs(box.width * down - box.height * across) <= across + down, `${query}: ${box.width} x ${box.height}`);
      assert.ok(box.width >= area.width - 1 || box.height >= area.height - 1, `${query}: ${JSON.stringify(box)} in ${JSON.stringify(area)}`);
      await page.close();
    }
  });
}

test('a malformed aspect is named by the machine\'s reader, and nothing starts', async () => {
  const page = await openPage(session, '?program=torvex&aspect=wide');
  assert.strictEqual(await statusMatching(page, /not started/), 'torvex was not started: its setting aspect is malformed');
  const problems = await page.$$eval('#problems li', items => items.map(i => i.textContent));
  assert.strictEqual(problems.length, 1);
  assert.match(problems[0], /^aspect.*wide.*square or 4:3/);
  await page.close();
});

// ---- the state stands, the notes beside it -----------------------------------------

const keysVisible = page => page.$$eval('#key-buttons button', keys => keys.map(k => k.checkVisibility({visibilityProperty: true})));

test('after q the status says how torvex ended, the note on its capture beside it; its keys go with it, keeping their place', async () => {
  const page = await openPhone(390, 844, '?program=torvex');
  await page.waitForFunction(() => window.frameCount > 3);
  assert.deepStrictEqual(await keysVisible(page), [true, true]);
  const box = await viewBox(page);
  await page.tap('#capture');
  await noteMatching(page, /^torvex: capturing to torvex-0001\.gif$/);
  await page.tap('[aria-label="the q key"]');
  await page.waitForFunction(() => document.getElementById('status').textContent === 'torvex ended: exit status 0' &&
                                   document.getElementById('note').textContent === 'torvex: saved torvex-0001.gif', {timeout: 30000});
  assert.deepStrictEqual(await keysVisible(page), [false, false]);
  assert.deepStrictEqual(await viewBox(page), box, 'the keys keep their place');
  await page.tap('#again');
  await page.waitForFunction(() => /^torvex is running/.test(document.getElementById('status').textContent));
  assert.deepStrictEqual(await keysVisible(page), [true, true]);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('a note still shown when a photo starts the program again leaves the status saying what it runs on', async () => {
  const page = await openPage(session, '?program=rotate');
  const photo = fs.readFileSync(samplePhoto('skin', 120, 160));
  // The converter fetched first, so that the next photo runs well within the note's seconds.
  await giveFile(page, 'dropped', 'first.png', photo);
  await page.waitForFunction(() => /^rotate is running on first\.png/.test(document.getElementById('status').textContent) &&
                                   window.frameCount > 3, {timeout: 30000});
  await page.click('#screenshot');
  await noteMatching(page, /^rotate: saved rotate-0001\.png$/);
  await giveFile(page, 'dropped', 'phone_portrait.png', photo);
  await page.waitForFunction(() => /^rotate is running on phone_portrait\.png: release Esc to end$/.test(document.getElementById('status').textContent) &&
                                   document.getElementById('note').textContent === 'rotate: saved rotate-0001.png', {timeout: 30000});
  assert.match(await page.evaluate(() => document.title), /^rotate is running on phone_portrait\.png/);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// ---- files refused before they are read whole or decoded --------------------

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
  const maker = await session.browser.newPage();
  const made = await maker.evaluate(async () => {
    const canvas = new OffscreenCanvas(16, 16);
    const context = canvas.getContext('2d');
    context.fillStyle = '#836';
    context.fillRect(0, 0, 16, 16);
    const bytes = async (type, quality = 0.8) => Array.from(new Uint8Array(await (await canvas.convertToBlob({type, quality})).arrayBuffer()));
    return {jpeg: await bytes('image/jpeg'), webp: await bytes('image/webp'), losslessWebp: await bytes('image/webp', 1)};
  });
  await maker.close();
  const folder = fs.mkdtempSync(path.join(scratch, 'refused-'));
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
  const page = await session.browser.newPage();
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
  await page.goto(session.site.url + '?program=torvex&frames=3&fps=0');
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
    const problem = await page.evaluate(bytes => pictureProblem(new File([new Uint8Array(bytes)], 'limit.png'), null),
                                        Array.from(fs.readFileSync(file)));
    assert.strictEqual(problem, refused ? nativeRefusal(file) : null, `${width} x ${height}`);
  }
  assert.ok(await page.evaluate(() => window.mostRead) < 1 << 20, `${await page.evaluate(() => window.mostRead)} bytes read at once`);
  assert.strictEqual(await page.evaluate(() => typeof window.convertPhoto), 'undefined', 'the photo converter was loaded');
  assert.deepStrictEqual(await page.evaluate(() => window.lastRun), ran, 'a program ran on a refused file');
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});
