// The PC's commands and what they make: screenshots, GIF captures and replays,
// as the native writers make them, downloaded and shared. Run by
// run_browser_tests.js, or alone:
//   node tests/web/browser_tests/captures.js SITE_FOLDER NATIVE_BUILD_FOLDER
'use strict';
const {test} = require('node:test');
const {execFileSync} = require('child_process');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const {openPage, statusMatching} = require('../browser.js');
const {demoFolder, PICTURE, ENDED, suite, nativeRun, nativeReplay, gifFrames, assertSameFrame, canvasPixels, giveFile,
       noteDownloads, nextDownload, noteMatching} = require('../page_suite.js');
const {pngChunks, readIndexedPng, rgbaOf} = require('../png.js');

// A screenshot the page offered is the desktop's file of the frame (a
// native recorder's file of it, `frameFile`, and the pixel aspect): a
// 320 x 200 indexed PNG, its pixels 5 wide to 6 tall, the same bytes the
// native writer makes but for that pHYs chunk, its recipe included.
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
// Starts a capture and lets the PC run `frames` frames into it, held (paused)
// while the capture starts and before it ends, so that its frames are known:
// the first frame captured and the last shown, the capture still on.
async function captureWhileRunning(page, frames) {
  await page.waitForFunction(() => window.frameCount > 3);
  await page.click('#pause');
  await statusMatching(page, /\(paused\)$/);
  await page.click('#capture');
  await statusMatching(page, /\(paused\) \(capturing\)$/);
  const first = await page.evaluate(() => window.frameCount) + 1;
  await page.click('#pause');
  await page.waitForFunction((n, more) => window.frameCount >= n + more, {}, first, frames);
  await page.click('#pause');
  await statusMatching(page, /\(paused\) \(capturing\)$/);
  return {first, last: await page.evaluate(() => window.frameCount)};
}

async function pngPixels(page, bytes) {
  return Buffer.from(await page.evaluate(async bytes => {
    const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)]));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    canvas.getContext('2d').drawImage(bitmap, 0, 0);
    return Array.from(canvas.getContext('2d').getImageData(0, 0, 320, 200).data);
  }, Array.from(bytes)));
}

test('the screenshot button and Ctrl+F5 after a run download the desktop\'s PNG of its last frame, and start again runs it again', async () => {
  const page = await openPage(suite.session, '?program=torvex&frames=12&fps=0');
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

// The PC's own commands: by its keys as in the window, and by the page's
// buttons.
// The capture writers are a module of their own: fetched once the first
// frame is shown, and made for a program only when it first writes a
// capture; a run that writes none, paused, stepped and ended, never makes it.
test('the capture writers come after the first frame and are made only for the first screenshot', async () => {
  const page = await suite.session.browser.newPage();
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
  await page.goto(suite.session.site.url + '?program=rotate&frames=120');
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

test('Pause holds the frame count, Ctrl+F5 saves the frame the PC holds, Ctrl+Shift+F5 captures', async () => {
  const page = await openPage(suite.session, '?program=rotate');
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
    const page = await suite.session.browser.newPage();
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
    await page.goto(suite.session.site.url + '?program=rotate');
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
    const page = await openPage(suite.session, '?program=rotate');
    await noteDownloads(page);
    const {first, last} = await captureWhileRunning(page, 40);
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
test('the capture size, named on screen, chosen makes the next screenshots 1600 x 1200 and 1600 x 1000', async () => {
  const page = await openPage(suite.session, '?program=rotate&frames=40&fps=0');
  await statusMatching(page, ENDED);
  // Its name beside it is its accessible name too.
  assert.strictEqual(await page.$eval('label[for="capture-size"]', e => e.checkVisibility() && e.textContent), 'capture size');
  assert.strictEqual((await page.accessibility.snapshot({root: await page.$('#capture-size')})).name, 'capture size');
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
  const page = await openPage(suite.session, '?program=rotate&replay_seconds=1');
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

// The page's files carry their recipe as the desktop's do: `mode13 FILE`
// runs a GIF capture and a screenshot of the page's again natively, with
// the keys that reached the program on the way (torvex takes Q and goes on),
// into the same frames.
test('mode13 runs a capture and a screenshot the page made into the same frames, with the keys typed', async () => {
  const page = await openPage(suite.session, '?program=torvex');
  await noteDownloads(page);
  await page.waitForFunction(() => window.frameCount > 3);
  await page.click('#pause');
  await statusMatching(page, /\(paused\)$/);
  await page.click('#capture');
  await statusMatching(page, /\(paused\) \(capturing\)$/);
  const first = await page.evaluate(() => window.frameCount) + 1;
  await page.click('#pause');
  await page.waitForFunction(n => window.frameCount >= n + 10, {}, first);
  await page.keyboard.down('Shift');
  await page.keyboard.press('KeyQ');
  await page.keyboard.up('Shift');
  const typed = await page.evaluate(() => window.frameCount);
  await page.waitForFunction(n => window.frameCount >= n + 20, {}, typed);
  await page.click('#pause');
  await statusMatching(page, /\(paused\) \(capturing\)$/);
  const last = await page.evaluate(() => window.frameCount);
  await page.click('#capture');
  const gif = await nextDownload(page, 1);
  await page.click('#screenshot');
  const shot = await nextDownload(page, 2);
  assert.deepStrictEqual([gif.name, shot.name], ['torvex-0001.gif', 'torvex-0001.png']);
  assert.match(gif.bytes.toString('latin1'), /\nkey \d+ \S+ 51\n/, 'the capture\'s recipe holds the Q typed');

  const again = nativeReplay(gif.name, gif.bytes, 'again.gif', last - first + 1);
  const captured = gifFrames(gif.bytes);
  const replayed = gifFrames(fs.readFileSync(again));
  assert.strictEqual(replayed.length, captured.length);
  captured.forEach((pixels, i) => assertSameFrame(replayed[i], pixels));

  const frames = nativeReplay(shot.name, shot.bytes, 'again/', 1);
  const still = readIndexedPng(shot.bytes);
  const replayedStill = readIndexedPng(fs.readFileSync(path.join(frames, `frame-${String(last).padStart(6, '0')}.png`)));
  assert.ok(replayedStill.palette.equals(still.palette), 'the palette is the screenshot\'s');
  assertSameFrame(replayedStill.indices, still.indices);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// Every frame of an APNG, one per present at 70.086 a second, as RGBA (FFmpeg's
// decoder, asked for a frame each 500/35043 s).
function apngFrames(file) {
  const raw = execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-vsync', 'cfr', '-r', '35043/500', '-f', 'rawvideo',
                                      '-pix_fmt', 'rgba', '-'], {maxBuffer: 1 << 30});
  const size = 320 * 200 * 4;
  return Array.from({length: raw.length / size}, (_, i) => raw.subarray(i * size, (i + 1) * size));
}

// The capture format chosen makes the next run's captures APNGs: every
// frame the native program shows, named as the desktop names them, read by
// Chromium, and run again natively from its recipe.
test('the capture format chosen makes the next captures APNGs of every native frame, which mode13 runs again', async () => {
  const page = await openPage(suite.session, '?program=rotate');
  await noteDownloads(page);
  await page.select('#capture-format', 'apng');
  assert.strictEqual(await page.$eval('#capture', e => e.textContent), 'APNG');
  await page.waitForFunction(() => window.frameCount > 20);
  const before = await page.evaluate(() => window.frameCount);
  await page.click('#program-rotate');  // the next run, which counts its frames afresh
  await page.waitForFunction(n => window.frameCount > 3 && window.frameCount < n, {}, before);
  const {first, last} = await captureWhileRunning(page, 30);
  await page.click('#capture');
  const apng = await nextDownload(page, 1);
  assert.deepStrictEqual([apng.name, apng.type], ['rotate-0001.apng', 'image/apng']);
  await noteMatching(page, /^rotate: saved rotate-0001\.apng$/);

  const file = path.join(suite.scratch, 'page.apng');
  fs.writeFileSync(file, apng.bytes);
  const captured = apngFrames(file);
  const native = nativeRun('rotate', demoFolder, last);
  assert.strictEqual(captured.length, last - first + 1);
  captured.forEach((pixels, i) => assertSameFrame(pixels, native(first + i)));
  const decoded = await page.evaluate(async bytes => {
    const decoder = new ImageDecoder({data: new Uint8Array(bytes), type: 'image/png'});
    await decoder.tracks.ready;
    return {animated: decoder.tracks.selectedTrack.animated, frames: decoder.tracks.selectedTrack.frameCount};
  }, Array.from(apng.bytes));
  assert.deepStrictEqual(decoded, {animated: true, frames: last - first + 1});

  // Run again into a folder of frames, each the frame memory as it was.
  const again = nativeReplay(apng.name, apng.bytes, 'again/', last - first + 1);
  captured.forEach((pixels, i) => {
    const frame = path.join(again, `frame-${String(first + i).padStart(6, '0')}.png`);
    assertSameFrame(rgbaOf(readIndexedPng(fs.readFileSync(frame))), pixels);
  });
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});
