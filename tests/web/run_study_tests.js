// Studying a run in the page, in headless Chromium: a start held on the
// first frame for less motion, the step and back buttons and keys against
// the native program's frames, the speeds, and the looks.
//   node run_study_tests.js SITE_FOLDER NATIVE_BUILD_FOLDER
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {foldersFromArguments, openSite, openPage, statusMatching} = require('./browser.js');
const {readIndexedPng, rgbaOf} = require('./png.js');

const [siteFolder, buildFolder] = foldersFromArguments('run_study_tests.js', ['SITE_FOLDER', 'NATIVE_BUILD_FOLDER']);

let session, scratch, native;
before(async () => {
  session = await openSite(siteFolder);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'mode13-study-'));
  // rotate's first frames, run natively on our picture.
  const record = path.join(scratch, 'frames');
  fs.mkdirSync(record);
  execFileSync(path.join(buildFolder, 'bin', 'rotate'), [], {
    cwd: path.join(buildFolder, 'demo'),
    env: {...process.env, VGA_HEADLESS: '1', VGA_FRAMES: '12', VGA_RECORD: record + '/', VGA_KEYS: '', VGA_FPS: ''},
  });
  native = n => rgbaOf(readIndexedPng(fs.readFileSync(path.join(record, `frame-${String(n).padStart(6, '0')}.png`))));
});
after(async () => {
  await session.close();
  fs.rmSync(scratch, {recursive: true, force: true});
});

async function canvasPixels(page) {
  const bytes = await page.$eval('#frame', c => Array.from(c.getContext('2d').getImageData(0, 0, 320, 200).data));
  return Buffer.from(bytes);
}

// The canvas is put at the animation frame after a present: each look at
// it waits for the next one, to a generous limit.
async function assertShowsFrame(page, n) {
  await page.waitForFunction(k => window.frameCount === k, {}, n);
  const expected = native(n);
  for (const deadline = Date.now() + 20000; !(await canvasPixels(page)).equals(expected);) {
    assert.ok(Date.now() < deadline, `the canvas is not rotate's frame ${n}`);
    await page.evaluate(() => new Promise(resolve => requestAnimationFrame(resolve)));
  }
  await page.waitForFunction(k => document.getElementById('frame-status').textContent === `frame ${k}`, {}, n);
}

async function withReducedMotion(query, run) {
  const page = await session.browser.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'reduce'}]);
  await page.goto(session.site.url + query);
  await run(page);
  assert.deepStrictEqual(errors, []);
  await page.close();
}

test('asked for less motion, the page starts paused on the first frame; step and back move one frame', async () => {
  await withReducedMotion('?program=rotate', async page => {
    await statusMatching(page, /is running.*\(paused\)$/);
    await page.waitForSelector('#motion-note:not([hidden])');
    await assertShowsFrame(page, 1);
    for (const n of [2, 3]) {
      await page.click('#step');
      await assertShowsFrame(page, n);
    }
    await page.click('#back');
    await assertShowsFrame(page, 2);
    // The keys do the same, as in the window.
    await page.keyboard.press('.');
    await assertShowsFrame(page, 3);
    await page.keyboard.press(',');
    await assertShowsFrame(page, 2);
    assert.match(await page.$eval('#status', e => e.textContent), /\(paused\)$/);
    // Play: it runs, and the choice is kept for the next visit.
    await page.click('#play');
    await page.waitForFunction(() => window.frameCount > 10);
    await page.waitForFunction(() => document.getElementById('motion-note').hidden);
    await page.reload();
    await page.waitForFunction(() => window.frameCount > 10);
    assert.doesNotMatch(await page.$eval('#status', e => e.textContent), /\(paused\)/);
    await page.evaluate(() => localStorage.clear());
  });
});

test('without a wish for less motion the page starts running, and step and back wait for a pause', async () => {
  const page = await openPage(session, '?program=rotate');
  await page.waitForFunction(() => window.frameCount > 3);
  assert.strictEqual(await page.$eval('#step', e => e.disabled), true);
  assert.strictEqual(await page.$eval('#back', e => e.disabled), true);
  assert.strictEqual(await page.$eval('#motion-note', e => e.hidden), true);
  await page.click('#pause');
  await statusMatching(page, /\(paused\)$/);
  const held = await page.evaluate(() => window.frameCount);
  await page.click('#step');
  await page.waitForFunction(k => window.frameCount === k + 1, {}, held);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('the speed from the query, by Ctrl+F11 and Ctrl+F12 and by the buttons, is said in the status line', async () => {
  const page = await openPage(session, '?program=rotate&speed=1/4');
  await page.waitForFunction(() => window.frameCount > 1);
  await page.waitForFunction(() => / at 1\/4 speed$|^at 1\/4 speed$/.test(document.getElementById('frame-status').textContent));
  const ctrl = async key => {
    await page.keyboard.down('Control');
    await page.keyboard.press(key);
    await page.keyboard.up('Control');
  };
  const steps = [[() => ctrl('F12'), 'at 1/2 speed'], [() => page.click('#faster'), ''],
                 [() => page.click('#faster'), 'at 2x speed'], [() => ctrl('F11'), ''],
                 [() => page.click('#slower'), 'at 1/2 speed']];
  for (const [act, said] of steps) {
    await act();
    await page.waitForFunction(s => document.getElementById('frame-status').textContent.replace(/^frame \d+(, )?/, '') === s,
                               {}, said);
  }
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// Sped up past two frames an animation frame, the page keeps the pace by
// its tasks: at 8 times (560 a second), far more than the two a frame
// (120 a second here) that waiting for animation frames allowed.
test('at 8 times the speed the page makes more frames than two an animation frame', async () => {
  const page = await openPage(session, '?program=rotate&speed=8');
  await page.waitForFunction(() => window.frameCount > 10);
  const [from, at] = await page.evaluate(() => [window.frameCount, performance.now()]);
  await page.waitForFunction(n => window.frameCount >= n + 400, {}, from);
  const rate = await page.evaluate(([n, t]) => (window.frameCount - n) * 1000 / (performance.now() - t), [from, at]);
  const frames = await page.evaluate(() => new Promise(resolve => {
    let count = 0;
    const start = performance.now();
    const tick = () => (++count < 30 ? requestAnimationFrame(tick) : resolve(count * 1000 / (performance.now() - start)));
    requestAnimationFrame(tick);
  }));
  assert.ok(rate > 3 * frames, `${rate.toFixed(0)} presents a second at ${frames.toFixed(0)} animation frames a second`);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// The layout of the view and the overlay over it, in device pixels.
const layout = page => page.evaluate(() => {
  const ratio = window.devicePixelRatio || 1;
  const view = document.getElementById('view');
  const overlay = document.getElementById('look-overlay');
  const box = e => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(v => Math.round(v * ratio)); };
  return {look: document.body.dataset.look, canvas: [view.width, view.height], view: box(view),
          overlay: overlay && !overlay.hidden ? box(overlay) : null};
});

test('the looks: crt from the query lays scan lines over the view, Ctrl+F8 goes to sharp and to whole pixels', async () => {
  const page = await openPage(session, '?program=rotate&look=crt');
  await page.waitForFunction(() => window.frameCount > 1 && document.body.dataset.look === 'crt');
  const crt = await layout(page);
  assert.deepStrictEqual(crt.overlay, crt.view, 'the scan lines lie over the picture');
  // The overlay's rows: dark between the scan lines, clear on them.
  const alphas = await page.$eval('#look-overlay', c => {
    const data = c.getContext('2d').getImageData(Math.floor(c.width / 2), 0, 1, c.height).data;
    const a = [];
    for (let i = 3; i < data.length; i += 4) a.push(data[i]);
    return a;
  });
  const middle = alphas.slice(Math.floor(alphas.length * 0.4), Math.floor(alphas.length * 0.6));
  assert.ok(Math.max(...middle) - Math.min(...middle) >= 48, `no scan lines: ${middle.slice(0, 16)}`);
  const ctrlF8 = async () => {
    await page.keyboard.down('Control');
    await page.keyboard.press('F8');
    await page.keyboard.up('Control');
  };
  await ctrlF8();
  await page.waitForFunction(() => document.body.dataset.look === 'sharp');
  const sharp = await layout(page);
  assert.strictEqual(sharp.overlay, null);
  assert.deepStrictEqual(sharp.view, crt.view, 'crt keeps the sharp look\'s box');
  await ctrlF8();
  await page.waitForFunction(() => document.body.dataset.look === 'pixel');
  await page.waitForFunction(() => /pixel look/.test(document.getElementById('note').textContent));
  const pixel = await layout(page);
  // Whole pixels: the canvas blown up by whole numbers, shown at its size.
  assert.strictEqual(pixel.canvas[0] % 320, 0);
  assert.strictEqual(pixel.canvas[1] % 200, 0);
  assert.deepStrictEqual(pixel.view.slice(2), pixel.canvas);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});
